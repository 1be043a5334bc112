#!/usr/bin/env bash
# The shipped file started where no /proc is mounted (a chroot of the minimal bullseye system,
# kept between runs), from another folder by a relative path, as a shell does for
# "../delivery/Setup": it finds its own folder from that path, and the welcome of the delivery
# beside it appears, not the box that says SETUP.INI is missing.
#
#   ship_no_proc.sh <ship folder> <example delivery>
source "$(dirname "$0")/ship_lib.sh"
ship_args "$1" "$2" ""
needs_root_and_namespaces
require_x_tools
root="$(minimal_system bullseye)"
# The system is made (the mirror may be needed); now the windows' own server and namespaces.
on_own_server_and_namespaces -s 1280x1024x24 "$0" "$@"

export TMPDIR=/tmp
make_work no-proc
setup_pid=""
setup_log="$work/setup.log"
cleanup() {
    # Not waited for yet, so still this shell's child, whose number no other process can have.
    [[ -z "$setup_pid" ]] || kill "$setup_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
compose_delivery "$example" "$ship" "$work/delivery"
mkdir -p "$work/elsewhere" "$work/home"

# The system with /dev and the host's /tmp, but no /proc; the inside makes sure of that first.
unshare --mount --propagation private /bin/sh -ec '
    root="$1"
    mount --rbind /dev "$root/dev"
    mount --rbind /tmp "$root/tmp"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME="$2/home" DISPLAY="$DISPLAY" \
        /bin/sh -c "[ ! -e /proc/self ] || { echo /proc is there >&2; exit 3; }
            cd \"\$0/elsewhere\" && exec ../delivery/Setup" "$2"
' no_proc "$root" "$work" >"$setup_log" 2>&1 &
setup_pid=$!
welcome="$(config_line "$work/delivery/SETUP.TXT" 4)"
window_wait_tenths=300
wait_for_window "$welcome" >/dev/null
! grep -q "SETUP.INI" "$setup_log" || fail "Setup did not find its folder: $(cat "$setup_log")"
echo "ok: without /proc, started as ../delivery/Setup from another folder, Setup shows its welcome"
