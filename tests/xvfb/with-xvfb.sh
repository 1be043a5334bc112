#!/usr/bin/env bash
# Runs a command on an X display of its own: starts Xvfb on a free display number, exports
# DISPLAY, runs the command, stops Xvfb, and exits with the command's status.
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
stop() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop EXIT

# Xvfb picks the free display itself and writes its number to the descriptor.
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 5>&-
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
    echo "with-xvfb: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

status=0
"$@" || status=$?
exit "$status"
