#!/usr/bin/env bash
# The program folder on a system that has nothing of Qt, X or fonts: a minimal Debian made
# with debootstrap (minbase), kept in ~/.cache/setup-tests between runs. Inside it ldd finds
# every library of the folder, and Setup, started there against an Xvfb display of the host,
# installs the example driven by key presses (files, shortcut and exit status checked by
# install_example.sh), loading only the folder's libraries, the C library and the folder's fonts.
#
#   bundle_minimal_system.sh <program folder> <example delivery> <screenshot folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/bundle_lib.sh"
bundle_args "$@"
suite=bookworm
mirror=http://deb.debian.org/debian

[[ "$(id -u)" -eq 0 ]] || skip "making and entering a minimal system needs root (chroot, mounts)"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
command -v unshare >/dev/null || skip "unshare is not installed"
unshare --mount true 2>/dev/null || skip "no mount name spaces here"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/setup-tests"
root="$cache/debian-$suite-minbase"
mkdir -p "$cache"
# One maker at a time; a half-made system never takes the cache's name.
exec 9>"$cache/.lock"
flock 9
if [[ ! -f "$root/.complete" ]]; then
    wget -q -T 20 -t 1 --spider "$mirror/dists/$suite/Release" ||
        skip "the Debian mirror $mirror is not reachable, so no minimal system can be made"
    rm -rf "$root" "$root.partial"
    echo "making the minimal system in $root (debootstrap, a few minutes)"
    debootstrap --variant=minbase "$suite" "$root.partial" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        fail "debootstrap failed: $(tail -n 20 "$cache/debootstrap.log")"
    touch "$root.partial/.complete"
    mv "$root.partial" "$root"
fi
exec 9>&-

# The system really lacks what the folder brings.
lacking="$(find "$root/usr" \( -name 'libQt6*' -o -name 'libxcb.so*' -o -name 'libX11.so*' \
    -o -name 'libfontconfig.so*' -o -name 'libfreetype.so*' -o -name '*.ttf' -o -name '*.otf' \) \
    -print -quit)"
[[ -z "$lacking" ]] || fail "the minimal system is not minimal: it has $lacking"

# Everything the inside sees is under /tmp, which the system borrows from the host.
export TMPDIR=/tmp
work="$(mktemp -d -t setup-minimal-XXXXXX)"
trap 'rm -rf "$work"' EXIT
compose_delivery "$example" "$bundle" "$work/delivery"

# ldd inside the system: no library missing from the program, its libraries and its plugins.
unshare --mount --propagation private /bin/sh -ec '
    mount --rbind /tmp "$1/tmp"
    mount -t proc proc "$1/proc"
    for f in $(find "$2/.setup" -type f \( -name "*.so*" -o -path "*/bin/Setup" \)); do
        echo "== $f"
        chroot "$1" /usr/bin/ldd "$f"
    done' ldd_inside "$root" "$work/delivery" >"$work/ldd.log" 2>&1 ||
    fail "ldd inside the minimal system failed: $(tail -n 20 "$work/ldd.log")"
grep -q '^== ' "$work/ldd.log" || fail "ldd saw no files"
if grep -q 'not found' "$work/ldd.log"; then
    fail "missing inside the minimal system: $(grep -B100 'not found' "$work/ldd.log" | grep '^==\|not found')"
fi
echo "ldd inside: $(grep -c '^== ' "$work/ldd.log") files, no library missing"

cp "$here/record_maps.sh" "$work/record_maps.sh"
cat >"$work/inside.sh" <<INSIDE
#!/bin/sh
echo "\$PWD" >"\$SETUP_MAPS.folder"
"$work/record_maps.sh" \$\$ "\$PWD" "\$SETUP_MAPS" fonts/LiberationSans-Regular.ttf \
    fonts/LiberationSans-Italic.ttf &
exec "\$PWD/Setup"
INSIDE
chmod +x "$work/inside.sh"
export SETUP_CHROOT="$root" SETUP_INSIDE="$work/inside.sh" SETUP_MAPS="$work/maps"
"$here/install_example.sh" "$here/chroot_setup.sh" "$work/delivery" "$shots" ||
    fail "the installation inside the minimal system failed"
folder="$(cat "$SETUP_MAPS.folder")"
check_maps "$SETUP_MAPS" "$folder" "$bundle"
# The dialogs' font and the backdrop title's italic one.
for font in LiberationSans-Regular.ttf LiberationSans-Italic.ttf; do
    grep -qF "$folder/.setup/fonts/$font" "$SETUP_MAPS" || fail "$font of the folder was not used"
done
echo "inside the minimal system: only the folder's libraries, the C library and its fonts"
