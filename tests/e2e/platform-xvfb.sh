#!/usr/bin/env bash
# The dialog framework on a real X display (run under tests/xvfb/with-xvfb.sh): a small
# program shows a dialog on the xcb platform; a screenshot of the screen is saved; keys typed
# with xdotool reach it: Escape answers Cancel, Return presses the default OK button, and the
# program's exit status says which.
#
#   platform-xvfb.sh <demo program> <screenshot folder>
source "$(dirname "$0")/e2e_lib.sh"

demo="$(realpath "$1")"
shots="$2"
mkdir -p "$shots"
[[ -n "${DISPLAY:-}" ]] || fail "no DISPLAY; run under with-xvfb.sh"
export QT_QPA_PLATFORM=xcb

# Starts the demo, waits for its dialog, saves a screenshot, types the key; prints the status.
run_with_key() {
    local key="$1" name="$2" pid window status=0
    "$demo" &
    pid=$!
    window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Platform demo$' | head -n1)" ||
        { kill "$pid" 2>/dev/null; fail "the dialog did not show"; }
    sleep 0.5  # painted
    import -window root "$shots/$name.png"
    [[ -s "$shots/$name.png" ]] || fail "no screenshot"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers "$key"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        fail "$key did not end the dialog"
    fi
    wait "$pid" || status=$?
    echo "$status"
}


status="$(run_with_key Escape platform-xvfb-dialog)"
[[ "$status" == 12 ]] || fail "Escape gave status $status, not 12 (Cancel)"
blue="$(convert "$shots/platform-xvfb-dialog.png" -format '%[fx:mean.b]' info:)"
awk -v b="$blue" 'BEGIN { exit !(b > 0.3) }' || fail "the screenshot shows no backdrop (blue $blue)"

status="$(run_with_key Return platform-xvfb-return)"
[[ "$status" == 11 ]] || fail "Return gave status $status, not 11 (OK)"
echo "ok: Escape and Return reached the dialog; screenshots in $shots"
