# Helpers of the shipped file's tests (bash, sourced): the delivery a publisher makes with the
# one file, the minimal Debian systems it is tried in, and the checks of its memory map; the
# shared opening of e2e_lib.sh comes with it.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

mirror="${SETUP_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
# The host's own python, which has the at-spi bindings (a python of the user's may not).
system_python=/usr/bin/python3

# The arguments every one of them begins with: <ship folder> <example delivery> <screenshot
# folder>; sets ship (the folder with Setup, autorun.sh and the licences), example and shots.
# Skips where the shipped file was not built (its fixture skipped: no root or no mirror).
ship_args() {
    [[ -x "$1/Setup" ]] || skip "no shipped file at $1/Setup (e2e_ship_make did not build it)"
    ship="$(realpath "$1")"
    example="$(realpath "$2")"
    shots="$3"
}

# A delivery as a publisher makes it: the example's files beside the shipped file, autorun.sh
# and the licences.
compose_delivery() {
    local example="$1" ship="$2" delivery="$3"
    mkdir -p "$delivery"
    cp -r "$example/." "$delivery/"
    cp -a "$ship/." "$delivery/"
}

# Skips where <what> (a minimal system, the build root) cannot be entered.
needs_root_and_namespaces() {
    local what="${1:-making and entering a minimal system}"
    [[ "$(id -u)" -eq 0 ]] || skip "$what needs root (chroot, mounts)"
    command -v debootstrap >/dev/null || skip "debootstrap is not installed"
    command -v unshare >/dev/null || skip "unshare is not installed"
    unshare --mount true 2>/dev/null || skip "no mount name spaces here"
}

# Prints the root of a minimal Debian system of the suite (debootstrap minbase, plus the given
# packages), made once and kept in ${XDG_CACHE_HOME:-~/.cache}/setup-tests: one maker per
# system at a time, and a half-made system never takes the cache's name. Skips where the
# mirror cannot be reached.
#   minimal_system <suite> [<name> <package>...]
minimal_system() {
    local suite="$1" name="${2:-}" cache root include=""
    shift 2 || shift $#
    cache="${XDG_CACHE_HOME:-$HOME/.cache}/setup-tests"
    root="$cache/debian-$suite-minbase${name:+-$name}"
    [[ $# -eq 0 ]] || include="--include=$(
        IFS=,
        echo "$*"
    )"
    mkdir -p "$cache"
    (
        flock 9
        [[ -f "$root/.complete" ]] && exit 0
        wget -q -T 20 -t 1 --spider "$mirror/dists/$suite/Release" || exit 77
        rm -rf "$root" "$root.partial"
        echo "making the minimal system $root (debootstrap, a few minutes)" >&2
        # shellcheck disable=SC2086
        debootstrap --variant=minbase $include "$suite" "$root.partial" "$mirror" \
            >"$root.log" 2>&1 || { tail -n 20 "$root.log" >&2; exit 1; }
        touch "$root.partial/.complete"
        mv "$root.partial" "$root"
    ) 9>"$root.lock" || {
        [[ $? -eq 77 ]] && skip "the Debian mirror $mirror is not reachable, so no $suite system can be made"
        fail "debootstrap of $suite failed (its log is $root.log)"
    }
    echo "$root"
}

# Fails where the system has any of Qt, the X libraries or a font (but the given exceptions).
#   check_minimal <root> [<find arguments that exempt>...]
check_minimal() {
    local root="$1" lacking
    shift
    lacking="$(find "$root/usr" \( -name 'libQt*' -o -name 'libxcb.so*' -o -name 'libX11.so*' \
        -o -name 'libxkbcommon*' -o -name 'libfontconfig.so*' -o -name 'libfreetype.so*' \
        -o -name '*.ttf' -o -name '*.ttc' -o -name '*.otf' \) "$@" -print -quit)"
    [[ -z "$lacking" ]] || fail "the minimal system $root is not minimal: it has $lacking"
}

# The file names (as a memory map shows them) of the shared objects that libdbus-1 brings, itself
# and what it needs, on the system at <root> (/ for the host), which the screen reader's bridge
# may open; none where it has none.
dbus_closure() {
    local root="${1%/}" lib path
    lib="$(find "$root/usr/lib" "$root/lib" -name 'libdbus-1.so.3' -print -quit 2>/dev/null || true)"
    [[ -n "$lib" ]] || return 0
    basename "$(readlink -f "$lib")"
    if [[ -z "$root" ]]; then
        ldd "$lib"
    else
        chroot "$root" /usr/bin/ldd "${lib#"$root"}"
    fi | sed -n 's/^\s*[^ ]* => \(\/[^ ]*\) .*/\1/p' | while IFS= read -r path; do
        basename "$(readlink -f "$root$path")"
    done
}

# Every shared object in a recorded memory map (record_maps.sh) is one of the C library's own or
# of libdbus-1's (the names given); the program itself is mapped from a path that matches
# <program> (an extended expression for the whole path).
#   check_maps <maps> <program> [<allowed name>...]
check_maps() {
    local maps="$1" program="$2" foreign allowed
    shift 2
    for _ in $(seq 100); do
        [[ -e "$maps" ]] && break
        sleep 0.1
    done
    [[ -s "$maps" ]] || fail "no memory map of Setup was recorded"
    grep -qxE "$program" "$maps" || fail "the program was not mapped from $program: $(head -n 5 "$maps")"
    allowed="$(printf '%s\n' "$@" ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libdl.so.2 \
        libpthread.so.0 librt.so.1 libresolv.so.2 | sed 's/[.]/\\./g; s/.*/\/&$/')"
    # Older C libraries name their files by version (libc-2.31.so).
    foreign="$(grep -E '\.so[.0-9]*$' "$maps" | grep -vE -e '/gconv/' -e '/libnss_[a-z]+\.so\.2$' \
        -e '/(ld|libc|libdl|libm|libpthread|librt|libresolv|libnss_[a-z]+)-2\.[0-9]+\.so$' |
        grep -vE -f <(echo "$allowed") || true)"
    [[ -z "$foreign" ]] || fail "Setup loaded libraries of the system: $(echo $foreign)"
    echo "mapped: $(grep -cE '\.so[.0-9]*$' "$maps") shared objects, all the C library's or libdbus-1's"
}

# Runs the calling script ("$0" "$@") again in a network name space of its own, where there can
# be one: nothing but its loopback, brought up for the stand-in mirror below.
on_own_network() {
    if [[ -n "${SETUP_OWN_NETWORK:-}" ]]; then
        ip link set lo up || fail "the loopback of the network name space did not come up"
        return 0
    fi
    unshare --net true 2>/dev/null && command -v ip >/dev/null || return 0
    export SETUP_OWN_NETWORK=1
    exec unshare --net "$@"
}

# A mirror that cannot be reached and keeps count: a proxy on the loopback that answers every
# request with 502 and writes its first line to <log>. Sets mirror_pid (the caller's cleanup
# ends it) and offline, the command that runs what follows it with the proxies pointed there.
start_stand_in_mirror() {  # <log>
    local log="$1" _
    : >"$log"
    "$system_python" - "$log" "$log.port" <<'PY' &
import os, socket, sys
log, port_file = sys.argv[1:]
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(16)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
while True:
    client, _ = server.accept()
    client.settimeout(5)
    try:
        request = client.recv(4096)
    except OSError:
        request = b""
    with open(log, "ab") as f:
        f.write((request.split(b"\r\n")[0] or b"(a connection, no request)") + b"\n")
    try:
        client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    except OSError:
        pass
    client.close()
PY
    mirror_pid=$!
    for _ in $(seq 50); do
        [[ -s "$log.port" ]] && break
        sleep 0.1
    done
    [[ -s "$log.port" ]] || fail "the stand-in mirror did not start"
    local proxy="http://127.0.0.1:$(cat "$log.port")"
    offline=(env -u no_proxy -u NO_PROXY "http_proxy=$proxy" "https_proxy=$proxy"
        "HTTP_PROXY=$proxy" "HTTPS_PROXY=$proxy")
}
