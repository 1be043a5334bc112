#!/usr/bin/env bash
# The program folder made by scripts/bundle.sh: nothing of the build machine inside, run paths
# relative to the folder, every needed library shipped, the font and its licence; the launcher
# refuses with a clear message where Setup cannot run (old or missing glibc, no X display); and
# Setup installs the example from it, driven by key presses, in a hostile environment (a decoy
# Qt first on the library path, a broken plugin path, Wayland asked for), loading nothing but
# the folder's own libraries and the C library.
#
#   bundle_check.sh <program folder> <example delivery> <screenshot folder> <path>...
# The paths (build and source trees) must not occur inside the folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/bundle_lib.sh"
bundle_args "$@"
shift 3
dot="$bundle/.setup"

work="$(mktemp -d -t setup-bundle-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# ---- the folder itself
for path in "$@"; do
    hits="$(grep -rlF "$(realpath "$path")" "$bundle" || true)"
    [[ -z "$hits" ]] || fail "the build machine's path $path is inside: $hits"
done
mapfile -t elves < <(find "$dot" -type f \( -name '*.so*' -o -path '*/bin/Setup' \))
[[ ${#elves[@]} -gt 10 ]] || fail "only ${#elves[@]} programs and libraries in the folder"
for f in "${elves[@]}"; do
    dynamic="$(readelf --dynamic "$f")"
    grep -q '(RUNPATH)' <<<"$dynamic" && fail "$f has a RUNPATH, which LD_LIBRARY_PATH overrides"
    rpath="$(sed -n 's/.*(RPATH).*\[\(.*\)\]$/\1/p' <<<"$dynamic")"
    [[ "$rpath" == '$ORIGIN'* && "$rpath" != *:* ]] || fail "$f has the run path '$rpath'"
    # Every library it needs is in the folder, or is the C library's own.
    while read -r needed; do
        [[ -f "$dot/lib/$needed" ]] && continue
        [[ "$needed" =~ ^(libc\.so\.6|libm\.so\.6|ld-linux-x86-64\.so\.2)$ ]] && continue
        fail "$f needs $needed, which the folder lacks"
    done < <(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$dynamic")
    readelf --sections --wide "$f" | grep -qF ' .symtab ' && fail "$f is not stripped"
done
[[ "$(sed -n 's/^Prefix *= *//p' "$dot/bin/qt.conf")" == ".." ]] || fail "qt.conf's prefix is not relative"
grep -q 'prefix="relative">../fonts<' "$dot/fontconfig/fonts.conf" || fail "fonts.conf lacks the folder's fonts"
fc-scan --format '%{family}\n' "$dot/fonts/LiberationSans-Regular.ttf" | grep -qx 'Liberation Sans' ||
    fail "no Liberation Sans in the folder"
grep -q 'SIL Open Font License' "$dot/fonts/LICENSE-LiberationSans.txt" || fail "no font licence"
[[ -x "$bundle/Setup" && -x "$bundle/autorun.sh" ]] || fail "launcher or autorun.sh not executable"
echo "folder: ${#elves[@]} programs and libraries, $(du -sh "$bundle" | cut -f1)"

# ---- refusals: the launcher's message, status 2, and Qt never started
mkdir -p "$work/bin"
expect_refusal() {
    local what="$1" pattern="$2"
    shift 2
    local status=0
    env "$@" "$bundle/Setup" >"$work/out.log" 2>&1 </dev/null || status=$?
    [[ "$status" -eq 2 ]] || fail "$what: status $status, expected 2 ($(cat "$work/out.log"))"
    grep -qE "^Setup: .*$pattern" "$work/out.log" || fail "$what: message '$(cat "$work/out.log")'"
    grep -q 'qt\.qpa\|Qt' "$work/out.log" && fail "$what: Qt was started ($(cat "$work/out.log"))"
    echo "refused, $what: $(cat "$work/out.log")"
}
# A getconf of our own plays the C library of another system.
fake_getconf() {
    printf '#!/bin/sh\n%s\n' "$1" >"$work/bin/getconf"
    chmod +x "$work/bin/getconf"
}
fake_getconf 'echo "glibc 2.17"'
expect_refusal "old glibc" "needs glibc 2\.[0-9]+ or newer; this system has glibc 2\.17" \
    -u DISPLAY PATH="$work/bin:$PATH"
fake_getconf 'echo "glibc 2.9"'
expect_refusal "old glibc, one-digit minor" "this system has glibc 2\.9" -u DISPLAY PATH="$work/bin:$PATH"
fake_getconf 'exit 1'
expect_refusal "no glibc" "GNU C library" -u DISPLAY PATH="$work/bin:$PATH"
expect_refusal "no display" "no X display" -u DISPLAY -u WAYLAND_DISPLAY
expect_refusal "Wayland without XWayland" "Wayland" -u DISPLAY WAYLAND_DISPLAY=wayland-0
expect_refusal "unreachable display" "cannot reach the X display :4242" DISPLAY=:4242
expect_refusal "unreachable display, screen given" "cannot reach" DISPLAY=unix:4243.0

cp -a "$bundle" "$work/unzipped"
chmod -x "$work/unzipped/.setup/bin/Setup"
status=0
(cd "$work/unzipped" && env -u DISPLAY sh ./Setup) >"$work/out.log" 2>&1 </dev/null || status=$?
[[ "$status" -eq 2 ]] && grep -q "^Setup: .*not executable" "$work/out.log" ||
    fail "a program without its run bit: status $status, '$(cat "$work/out.log")'"
echo "refused, no run bit: $(cat "$work/out.log")"

# ---- an installation in a hostile environment
mkdir -p "$work/decoys/lib" "$work/decoys/plugins/platforms"
for lib in "$dot"/lib/*; do
    echo "not a library" >"$work/decoys/lib/$(basename "$lib")"
done
echo "not a plugin" >"$work/decoys/plugins/platforms/libqxcb.so"
echo "not a font configuration" >"$work/decoys/fonts.conf"
compose_delivery "$example" "$bundle" "$work/delivery"
export SETUP_MAPS="$work/maps" SETUP_DECOYS="$work/decoys"
"$here/install_example.sh" "$here/hostile_setup.sh" "$work/delivery" "$shots" ||
    fail "the installation from the program folder failed"
check_maps "$SETUP_MAPS" "$(cat "$SETUP_MAPS.folder")" "$bundle"
echo "loaded only the folder's libraries and the C library"
