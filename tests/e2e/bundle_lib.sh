# Helpers of the program folder's tests, sourced by them (bash), beside the real-window ones.
source "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"

# The arguments every one of them begins with: <program folder> <example delivery> <screenshot
# folder>; sets bundle, example and shots.
bundle_args() {
    bundle="$(realpath "$1")"
    example="$(realpath "$2")"
    shots="$3"
}

# A delivery as a publisher makes it: the example's files with the program folder's contents.
compose_delivery() {
    local example="$1" bundle="$2" delivery="$3"
    mkdir -p "$delivery"
    cp -r "$example/." "$delivery/"
    cp -a "$bundle/." "$delivery/"
}

# Every shared object in a recorded memory map comes from the program folder (as it was mapped,
# at <folder>) or is one of the C library's own; every library and plugin of the program folder
# <bundle> is mapped (nothing shipped in vain).
check_maps() {
    local maps="$1" folder="$2" bundle="$3" foreign missing shipped file
    for _ in $(seq 100); do
        [[ -e "$maps" ]] && break
        sleep 0.1
    done
    [[ -s "$maps" ]] || fail "no memory map of Setup was recorded"
    foreign="$(grep -o '/[^ ]*\.so[.0-9]*$' "$maps" | sort -u | grep -vF "$folder/.setup/" |
        grep -vE '/(ld-linux-x86-64\.so\.2|libc\.so\.6|libm\.so\.6)$|/gconv/' || true)"
    [[ -z "$foreign" ]] || fail "Setup loaded libraries from outside its folder: $foreign"
    shipped="$(cd "$bundle/.setup" && find lib plugins -type f)" || fail "no program folder at $bundle"
    [[ -n "$shipped" ]] || fail "no libraries in $bundle"
    missing=""
    for file in $shipped; do
        grep -qF "$folder/.setup/$file" "$maps" || missing+=" $file"
    done
    [[ -z "$missing" ]] || fail "shipped but never loaded:$missing"
}
