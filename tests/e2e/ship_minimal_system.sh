#!/usr/bin/env bash
# The shipped file on a system that has nothing of Qt, X or fonts: a minimal Debian of the
# suite made with debootstrap (minbase), kept between runs. Setup, started there against an
# Xvfb display of its own, installs the example and its compressed twin driven by key presses
# (files, shortcut and exit status checked by install_example.sh), mapping nothing of the system
# but the C library.
#
#   ship_minimal_system.sh <suite> <ship folder> <example delivery> <compressed delivery>
#                          <plain tree of the compressed one> <screenshot folder>
source "$(dirname "$0")/ship_lib.sh"
suite="$1"
compressed="$(realpath "$4")"
plain_tree="$(realpath "$5")"
ship_args "$2" "$3" "$6"

needs_root_and_namespaces
root="$(minimal_system "$suite")"
check_minimal "$root"
# The system is made (the mirror may be needed); now the windows' own server and namespaces.
on_own_server_and_namespaces "$0" "$@"

# Everything the inside sees is under /tmp, which the system borrows from the host.
export TMPDIR=/tmp
make_work minimal
cp "$here/record_maps.sh" "$work/record_maps.sh"
cat >"$work/inside.sh" <<INSIDE
#!/bin/sh
"$work/record_maps.sh" \$\$ "\$SETUP_MAPS" &
exec "\$PWD/Setup"
INSIDE
chmod +x "$work/inside.sh"
export SETUP_CHROOT="$root" SETUP_INSIDE="$work/inside.sh"

# <name> <delivery> [<plain tree>]
install_inside() {
    local name="$1" delivery="$work/$1"
    compose_delivery "$2" "$ship" "$delivery"
    export SETUP_MAPS="$work/$name.maps"
    "$here/install_example.sh" "$here/chroot_setup.sh" "$delivery" "$shots/$name" ${3:+"$3"} ||
        fail "the $name installation inside the minimal $suite system failed"
    # install_example.sh starts Setup in its own copy of the delivery.
    check_maps "$SETUP_MAPS" '/tmp/setup-e2e-[^/]*/delivery/Setup'
}
install_inside plain "$example"
install_inside compressed "$compressed" "$plain_tree"
echo "installed plain and compressed inside the minimal $suite system"
