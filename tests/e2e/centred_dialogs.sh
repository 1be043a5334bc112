#!/usr/bin/env bash
# The dialogs, the overwrite question among them, are centred over their owners also when the
# window manager has framed the owner but not yet sized its frame (unsized_frame_wm, which never
# does): the built Setup program, under Xvfb, installs the example delivery, with a folder of
# many files added, into a home folder that already holds the last of them, driven by key
# presses. Each dialog's centre must lie where the welcome's does; a frame taken for a point at
# its corner put a dialog's centre on its owner's top-left corner. The run then ends as usual.
#
#   centred_dialogs.sh <Setup program> <window manager> <example delivery>
source "$(dirname "$0")/e2e_lib.sh"
require_x_tools
on_own_display -s 1280x1024x24 "$0" "$@"

setup="$(realpath "$1")"
manager="$(realpath "$2")"
example="$(realpath "$3")"

make_work e2e-centre
setup_pid=""
setup_log="$work/setup.log"
manager_pid=""
cleanup() {
    kill_if_running "$setup_pid"
    kill_if_running "$manager_pid"
}

"$manager" >"$work/manager.log" 2>&1 &
manager_pid=$!
for _ in $(seq 100); do
    grep -qx ready "$work/manager.log" && break
    kill -0 "$manager_pid" 2>/dev/null || fail "the window manager ended: $(cat "$work/manager.log")"
    sleep 0.1
done
grep -qx ready "$work/manager.log" || fail "the window manager did not start"

export QT_QPA_PLATFORM=xcb
cp -r "$example" "$work/delivery"
own_home
mkdir -p "$HOME/Desktop"
destination="$(config_line "$work/delivery/SETUP.INI" 1)"
host_destination="$HOME/$(printf '%s' "${destination:3}" | tr '\\' '/')"
# The file asked about comes after two thousand others, so the progress dialog is framed and
# told its place long before.
mkdir -p "$work/delivery/Code/zz" "$host_destination/zz"
echo "x" >"$work/delivery/Code/zz/a"
for i in $(seq -w 1 2000); do
    ln "$work/delivery/Code/zz/a" "$work/delivery/Code/zz/f$i"
done
echo "new" >"$work/delivery/Code/zz/zzzz.txt"
echo "an older copy" >"$host_destination/zz/zzzz.txt"

press_return() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key --clearmodifiers Return
}

cd "$work/delivery"
"$setup" >"$setup_log" 2>&1 &
setup_pid=$!

# Each dialog is centred where the welcome is, over the backdrop: within 16 px, the frame's
# title bar half counted on either side.
window="$(wait_for_window "$(config_line SETUP.TXT 4)")"
read -r welcome_x welcome_y <<<"$(window_centre "$window")"
expect_centred() {  # <what> <window>
    local x y
    read -r x y <<<"$(window_centre "$2")"
    (((x - welcome_x) ** 2 + (y - welcome_y) ** 2 <= 16 ** 2)) ||
        fail "the $1's centre ($x,$y) is not the welcome's ($welcome_x,$welcome_y)"
    echo "the $1's centre: ($x,$y)"
}
press_return "$window"
window="$(wait_for_window "$(config_line SETUP.TXT 6)")"
expect_centred "destination dialog" "$window"
press_return "$window"
question="$(wait_for_window "$(config_line SETUP.TXT 17)")"
expect_centred "progress dialog" "$(wait_for_window "$(config_line SETUP.TXT 10)")"
expect_centred "overwrite question" "$question"

press_return "$question"
press_return "$(wait_for_window "$(config_line SETUP.TXT 13)")"
status=0
wait "$setup_pid" || status=$?
setup_pid=""
[[ "$status" -eq 1 ]] || fail "exit status $status, expected 1 ($(cat "$setup_log"))"
[[ "$(cat "$host_destination/zz/zzzz.txt")" == new ]] || fail "zz/zzzz.txt was not replaced"
echo "ok: every dialog centred at ($welcome_x,$welcome_y), the welcome's centre"
