#!/usr/bin/env bash
# The book's disc: an ISO 9660 image with Rock Ridge and Joliet of the example delivery beside
# the shipped file, read through fuseiso at a path with blanks and letters beyond ASCII, keeps
# the run bits and the names' case; Setup installs from it, driven by key presses, when
# autorun.sh is started and when Setup itself is, each from another folder (as a desktop's
# autorun prompt and a file manager start it). A plain ISO 9660 image of the same tree loses
# both, which is why the guide asks for Rock Ridge.
#
#   ship_disc.sh <ship folder> <example delivery> <screenshot folder>
source "$(dirname "$0")/ship_lib.sh"
ship_args "$@"

if command -v xorriso >/dev/null; then
    mkisofs=(xorriso -as mkisofs)
    plain=(--norock)  # its emulation writes Rock Ridge unless told not to
elif command -v genisoimage >/dev/null; then
    mkisofs=(genisoimage)
    plain=()
else
    skip "neither xorriso nor genisoimage is installed"
fi
command -v fuseiso >/dev/null || skip "fuseiso is not installed"
command -v fusermount >/dev/null || skip "fusermount (package fuse) is not installed"
[[ -r /dev/fuse && -w /dev/fuse ]] || skip "/dev/fuse is not usable here"

make_work disc
mounted=()
cleanup() {
    for m in "${mounted[@]}"; do
        fusermount -u "$m" 2>/dev/null || true
    done
}

mount_image() {
    mkdir -p "$2"
    fuseiso "$1" "$2" 2>"$work/fuseiso.log" || skip "fuseiso cannot mount here: $(cat "$work/fuseiso.log")"
    mounted+=("$2")
}

compose_delivery "$example" "$ship" "$work/tree"
"${mkisofs[@]}" -r -J -V SMALLMACHINES -o "$work/disc.iso" "$work/tree" 2>"$work/mkisofs.log" ||
    fail "${mkisofs[*]}: $(cat "$work/mkisofs.log")"
"${mkisofs[@]}" "${plain[@]}" -V PLAIN -o "$work/plain.iso" "$work/tree" 2>"$work/mkisofs.log" ||
    fail "${mkisofs[*]}: $(cat "$work/mkisofs.log")"
echo "disc image: $(du -h "$work/disc.iso" | cut -f1)"

mount_image "$work/plain.iso" "$work/plain"
if [[ -x "$work/plain/Setup" && -f "$work/plain/SETUP.INI" ]]; then
    fail "a plain ISO 9660 image kept the run bit and the names' case; the guide says it does not"
fi
echo "plain ISO 9660 holds: $(cd "$work/plain" && ls -A | tr '\n' ' ')"

# Where a desktop mounts it: /media/<reader>/<label>, often with blanks and the reader's letters.
disc="$work/Small Machines – Bücher für Übungen"
mount_image "$work/disc.iso" "$disc"
for name in Setup autorun.sh; do
    [[ -x "$disc/$name" ]] || fail "$name on the disc is not executable"
done
diff -r "$work/tree" "$disc" >"$work/diff.log" || fail "the disc differs from its tree: $(cat "$work/diff.log")"
touch "$disc/written" 2>/dev/null && fail "the disc is writable"

# Neither start is in the disc's folder: Setup finds its delivery beside itself.
mkdir -p "$work/elsewhere"
export SETUP_START_FOLDER="$work/elsewhere"
"$here/install_example.sh" "$disc/autorun.sh" "$disc" "$shots/autorun" ||
    fail "the installation from the disc's autorun.sh failed"
"$here/install_example.sh" "$disc/Setup" "$disc" "$shots/file-manager" ||
    fail "the installation from the disc's Setup, started from another folder, failed"
[[ -z "$(ls -A "$work/elsewhere")" ]] || fail "Setup wrote into the folder it was started from"
