#!/usr/bin/env bash
# Real-window tests beside X servers that hold the low display numbers without lock files (as
# Xvfb -displayfd leaves them): through tests/xvfb/own-namespace.sh the test sees none of their
# sockets, lends the host's /tmp both ways but keeps its display lock files to itself, and
# e2e_display_lost's compositor runs (sway, weston), whose XWayland picks its number by the
# lock files, pass. The squatters live in namespaces made for this test by the same script
# (a machine whose /tmp holds no lock file), so the machine's displays are not touched.
#
#   own_namespace.sh <Setup program> <example delivery>
source "$(dirname "$0")/e2e_lib.sh"
wrapper="$here/../xvfb/own-namespace.sh"

if [[ -z "${OWN_NAMESPACE_SQUATTED:-}" ]]; then
    [[ "$(id -u)" == 0 ]] || skip "the namespaces need root"
    command -v ip >/dev/null || skip "no ip here (package iproute2)"
    unshare --net --mount true 2>/dev/null || skip "unshare --net --mount is refused here"
    export OWN_NAMESPACE_SQUATTED=1
    exec env -u SETUP_OWN_NAMESPACE "$wrapper" "$0" "$@"
fi
# The runs below make namespaces of their own inside this one.
unset SETUP_OWN_NAMESPACE
make_work own-namespace
squatter_pid=""
cleanup() { kill_if_running "$squatter_pid"; }

# Displays 0 to 5 taken as an X server that picked its own number takes them: the abstract
# socket and the socket file, and no lock file.
/usr/bin/python3 - "$work/listening" <<'PY' &
import socket, sys, time
held = []
for n in range(6):
    for name in ("\0/tmp/.X11-unix/X%d" % n, "/tmp/.X11-unix/X%d" % n):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind(name)
        s.listen(8)
        held.append(s)
open(sys.argv[1], "w").close()
while True:
    time.sleep(60)
PY
squatter_pid=$!
for _ in $(seq 50); do
    [[ -e "$work/listening" ]] && break
    sleep 0.1
done
[[ -e "$work/listening" ]] || fail "the squatters did not start"

# What a client sees of display 0 and of /tmp: "taken" where something listens on the abstract
# socket, the socket files, and the host's entries and lock files that it sees.
look() {
    /usr/bin/python3 - "$work" <<'PY'
import os, socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
print("taken" if s.connect_ex("\0/tmp/.X11-unix/X0") == 0 else "free")
print(" ".join(sorted(os.listdir("/tmp/.X11-unix"))) or "-")
print("lent" if os.path.isdir(sys.argv[1]) else "hidden")
PY
}
[[ "$(look | head -n 2)" == $'taken\nX0 X1 X2 X3 X4 X5' ]] ||
    fail "the squatters do not hold displays 0 to 5: $(look)"

# The lock files of either side stay there: one the host holds is not seen inside, and one
# written inside does not reach the host.
number=900
while [[ -e "/tmp/.X$number-lock" || -e "/tmp/.X$((number + 1))-lock" ]]; do
    number=$((number + 2))
done
: >"/tmp/.X$number-lock"
inside="$("$wrapper" bash -c '[[ ! -e "/tmp/.X$2-lock" ]] || echo "host lock seen"
    echo written >"$1/from-inside"; : >"/tmp/.X$(($2 + 1))-lock"; ip -o link show lo' \
    inside "$work" "$number")"
rm -f "/tmp/.X$number-lock"
[[ "$inside" != *"host lock seen"* ]] || fail "a lock file of the host's /tmp was seen inside"
[[ "$inside" == *"<LOOPBACK,UP"* ]] || fail "loopback is not up inside: $inside"
[[ "$(cat "$work/from-inside" 2>/dev/null)" == written ]] ||
    fail "a file written inside in the host's /tmp did not reach the host"
[[ ! -e "/tmp/.X$((number + 1))-lock" ]] ||
    fail "a lock file written inside reached the host's /tmp"
seen="$("$wrapper" bash -c "$(declare -f look); work='$work'; look")"
[[ "$seen" == $'free\n-\nlent' ]] ||
    fail "inside, the squatters or the host's /tmp are seen wrongly: $seen"

# The compositors' display-lost runs, which cannot start beside the squatters on their own.
ran=0
for compositor in sway weston; do
    status=0
    "$wrapper" "$here/display_lost.sh" "$1" "$2" "$compositor" >"$work/$compositor.log" 2>&1 ||
        status=$?
    case "$status" in
        0) ran=$((ran + 1)) ;;
        77) echo "$compositor: $(tail -n 1 "$work/$compositor.log")" ;;
        *) fail "$compositor beside the squatters: $(tail -n 5 "$work/$compositor.log")" ;;
    esac
done
[[ "$ran" -gt 0 ]] || skip "neither compositor can run here"
echo "ok: displays 0 to 5 squatted, none seen inside, /tmp lent, $ran compositor runs passed"
