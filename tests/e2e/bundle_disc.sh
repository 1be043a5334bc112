#!/usr/bin/env bash
# The book's disc: an ISO 9660 image with Rock Ridge and Joliet made with xorriso from the
# example delivery and the program folder, with autorun.sh at its root, is read through fuseiso,
# keeps the run bits and the names' case, and Setup installs from it when autorun.sh is started,
# driven by key presses. A plain ISO 9660 image of the same tree loses both, which is why the
# guide asks for Rock Ridge.
#
#   bundle_disc.sh <program folder> <example delivery> <screenshot folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/bundle_lib.sh"
bundle_args "$@"

command -v xorriso >/dev/null || skip "xorriso is not installed"
command -v fuseiso >/dev/null || skip "fuseiso is not installed"
command -v fusermount >/dev/null || skip "fusermount (package fuse) is not installed"
[[ -r /dev/fuse && -w /dev/fuse ]] || skip "/dev/fuse is not usable here"

work="$(mktemp -d -t setup-disc-XXXXXX)"
mounted=()
cleanup() {
    for m in "${mounted[@]}"; do
        fusermount -u "$m" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

mount_image() {
    mkdir -p "$2"
    fuseiso "$1" "$2" 2>"$work/fuseiso.log" || skip "fuseiso cannot mount here: $(cat "$work/fuseiso.log")"
    mounted+=("$2")
}

compose_delivery "$example" "$bundle" "$work/tree"
xorriso -as mkisofs -r -J -V SMALLMACHINES -o "$work/disc.iso" "$work/tree" 2>"$work/xorriso.log" ||
    fail "xorriso: $(cat "$work/xorriso.log")"
xorriso -as mkisofs --norock -V PLAIN -o "$work/plain.iso" "$work/tree" 2>"$work/xorriso.log" ||
    fail "xorriso: $(cat "$work/xorriso.log")"
echo "disc image: $(du -h "$work/disc.iso" | cut -f1)"

mount_image "$work/plain.iso" "$work/plain"
if [[ -x "$work/plain/Setup" && -f "$work/plain/SETUP.INI" ]]; then
    fail "a plain ISO 9660 image kept the run bit and the names' case; the guide says it does not"
fi
echo "plain ISO 9660 holds: $(cd "$work/plain" && ls -A | tr '\n' ' ')"

# Where a desktop mounts it: /media/<reader>/<label>, often with blanks.
disc="$work/Small Machines"
mount_image "$work/disc.iso" "$disc"
for name in Setup autorun.sh .setup/bin/Setup; do
    [[ -x "$disc/$name" ]] || fail "$name on the disc is not executable"
done
for name in SETUP.INI SETUP.TXT Code .setup/lib/libQt6Core.so.6; do
    [[ -e "$disc/$name" ]] || fail "$name is not on the disc under that name"
done
diff -r "$work/tree" "$disc" >"$work/diff.log" || fail "the disc differs from its tree: $(cat "$work/diff.log")"

# autorun.sh is what the desktop's autorun prompt starts; the disc itself is read-only.
"$here/install_example.sh" "$disc/autorun.sh" "$disc" "$shots" ||
    fail "the installation from the disc failed"
