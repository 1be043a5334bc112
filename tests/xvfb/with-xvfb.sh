#!/usr/bin/env bash
# Runs a command on an X display of its own: starts Xvfb on a free display number, waits until
# the display answers a client, exports DISPLAY (and WITH_XVFB_PID, the server's process, for a
# test that ends the server itself), runs the command, stops Xvfb, and exits with the
# command's status. A server that ends or does not answer while starting is replaced (three tries).
# If the server has ended when a failed command returns, its log is shown.
#
#   with-xvfb.sh [-s WIDTHxHEIGHTxDEPTH] command [arguments...]
set -euo pipefail

screen="1280x800x24"
if [[ "${1:-}" == "-s" ]]; then
    screen="$2"
    shift 2
fi
[[ $# -gt 0 ]] || { echo "usage: with-xvfb.sh [-s WxHxD] command..." >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb-XXXXXX")"
xvfb_pid=""
stop_xvfb() {
    if [[ -n "$xvfb_pid" ]]; then
        # Only while the shell still counts it as running: once ended, its number may be reused.
        if [[ " $(jobs -rp | tr '\n' ' ') " == *" $xvfb_pid "* ]]; then
            kill "$xvfb_pid" 2>/dev/null || true
        fi
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}
trap 'stop_xvfb; rm -rf "$work"' EXIT

# Starts one server; succeeds once its display answers. Xvfb picks the free display itself and
# writes its number to the descriptor; -noreset keeps the probe's leaving from resetting it.
start_xvfb() {
    : >"$work/display"
    exec 5>"$work/display"
    Xvfb -displayfd 5 -noreset -screen 0 "$screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 5>&-
    for _ in $(seq 100); do
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        if [[ -s "$work/display" ]]; then
            export DISPLAY=":$(head -n1 "$work/display")"
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        sleep 0.1
    done
    return 1
}

started=""
for try in 1 2 3; do
    if start_xvfb; then
        started=1
        break
    fi
    echo "with-xvfb: try $try: Xvfb did not answer: $(cat "$work/xvfb.log")" >&2
    stop_xvfb
done
[[ -n "$started" ]] || { echo "with-xvfb: no X display could be started" >&2; exit 1; }
export WITH_XVFB_PID="$xvfb_pid"

# Xvfb writes no lock file for a display it picked itself, and a compositor's XWayland (sway,
# weston) picks its number by the lock files alone: the display is locked for the server, as
# it would lock it itself, while it runs.
lock="/tmp/.X${DISPLAY#:}-lock"
locked_pid="$xvfb_pid"
unlock() {  # only a lock still ours: a server killed leaves its number to the next one
    [[ "$(tr -dc '0-9' <"$lock" 2>/dev/null)" != "$locked_pid" ]] || rm -f "$lock"
}
if (set -o noclobber; printf '%10d\n' "$xvfb_pid" >"$lock") 2>/dev/null; then
    trap 'stop_xvfb; unlock; rm -rf "$work"' EXIT
fi

status=0
"$@" || status=$?
if [[ "$status" -ne 0 ]] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-xvfb: the X server on $DISPLAY ended during the command: $(cat "$work/xvfb.log")" >&2
fi
exit "$status"
