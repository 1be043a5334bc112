#!/usr/bin/env bash
# Builds the shipped file into the build tree with scripts/ship.sh, for the tests that use it;
# skips where its build root cannot be made (no root, no debootstrap, neither the Debian mirror nor
# a warm cache).
#
#   ship_make.sh <source tree> <out-dir>
source "$(dirname "$0")/e2e_lib.sh"
source_tree="$1"
out="$2"
mirror="${SETUP_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
# A file of an earlier run must not stand in for one that cannot be built now.
rm -rf "$out"

[[ "$(id -u)" -eq 0 ]] || skip "the build root of the shipped file needs root (debootstrap, chroot)"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
unshare --mount true 2>/dev/null || skip "no mount name spaces here"
if ! wget -q -T 20 -t 1 --spider "$mirror/dists/bullseye/Release"; then
    # A warm cache builds without the mirror.
    "$source_tree/scripts/ship.sh" "$out" ||
        skip "the Debian mirror $mirror is not reachable, and the cache cannot build without it"
    exit 0
fi

"$source_tree/scripts/ship.sh" "$out"
