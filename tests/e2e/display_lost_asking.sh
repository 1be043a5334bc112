#!/usr/bin/env bash
# The display goes away while the overwrite question is open: the copy's worker waits in the
# question's modal loop on the interface thread when the X server is killed. Setup must end
# with status 3 and the line "the display went away" on stderr, without a crash or a hang; the
# file asked about keeps its older contents, whole, and every other file in the destination
# equals its source.
#
#   display_lost_asking.sh <Setup program> <example delivery>
source "$(dirname "$0")/e2e_lib.sh"
require_x_tools
# A server of our own, which this test may end.
on_own_server "$0" "$@"

setup="$(realpath "$1")"
example="$(realpath "$2")"
make_work e2e-display-asking
setup_pid=""
setup_log="$work/setup.err"
cleanup() { kill_if_running "$setup_pid"; }

own_home
export QT_QPA_PLATFORM=xcb
cp -r "$example" "$work/delivery"
mkdir -p "$HOME/Desktop"
destination="$(config_line "$work/delivery/SETUP.INI" 1)"
host_destination="$HOME/$(printf '%s' "${destination:3}" | tr '\\' '/')"
mkdir -p "$host_destination"
echo "an older copy" >"$host_destination/README.TXT"

press_return() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key --clearmodifiers Return
}

cd "$work/delivery"
"$setup" 2>"$setup_log" >/dev/null &
setup_pid=$!
press_return "$(wait_for_window "$(config_line SETUP.TXT 4)")"
press_return "$(wait_for_window "$(config_line SETUP.TXT 6)")"
wait_for_window "$(config_line SETUP.TXT 17)" >/dev/null

kill -KILL "$WITH_XVFB_PID"
status=0
for _ in $(seq 200); do
    kill -0 "$setup_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$setup_pid" 2>/dev/null && fail "Setup still runs 20 s after its display went away"
wait "$setup_pid" || status=$?
setup_pid=""
remove_stale_display_files "$DISPLAY"

[[ "$status" -eq 3 ]] || fail "exit status $status, expected 3 ($(cat "$setup_log"))"
grep -qx "Setup: the display went away" "$setup_log" ||
    fail "stderr does not say that the display went away: $(cat "$setup_log")"
[[ "$(cat "$host_destination/README.TXT")" == "an older copy" ]] ||
    fail "the file asked about was changed: $(head -c 200 "$host_destination/README.TXT")"
checked=0
while IFS= read -r entry; do
    [[ "$entry" == ./README.TXT ]] && continue
    cmp -s "$work/delivery/Code/$entry" "$host_destination/$entry" || fail "$entry is not whole"
    checked=$((checked + 1))
done < <(cd "$host_destination" && find . -type f ! -name '.*.setup-partial-*' -print)
echo "ok: status 3, the line on stderr, the file asked about kept, $checked other files whole"
