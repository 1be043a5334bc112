#!/usr/bin/env bash
# Setup on a desktop: the built program under Xvfb with the openbox window manager (and the
# accessibility bus where it can start), at scale factors 1, 1.5 and 2, driven by real key
# presses. At every scale a screenshot of every dialog goes to the given folder; at scale 1 the
# window manager's view is checked (the backdrop's whole frame fills the working area, the
# allowed actions and the motif hints follow the styles, a click on the disabled backdrop and
# Alt+Tab leave the dialog active) and so is the screen reader's (roles, names, the focus after
# each Tab, the bar's value). The desktop shortcut lands in the XDG desktop folder.
#
#   desktop.sh <Setup program> <example delivery> <screenshot folder>
source "$(dirname "$0")/e2e_lib.sh"
on_own_display "$0" "$@"
on_own_bus "$0" "$@"
command -v openbox >/dev/null || skip "openbox is not installed"
require_windows_and_fuse
# The program starts slower here: a window manager, the accessibility bus, scale factors.
window_wait_tenths=300

setup="$(realpath "$1")"
example="$(realpath "$2")"
shots="$3"
mkdir -p "$shots"
shots="$(realpath "$shots")"
python=/usr/bin/python3

make_work desktop
pids=()
setup_pid=""
fuse_pid=""
mount_point=""
cleanup() {
    for pid in "${pids[@]}" "$setup_pid"; do
        kill_if_running "$pid"
    done
    stop_half_read_fs
}
stop_half_read_fs() {
    [[ -n "$fuse_pid" ]] || return 0
    fusermount -u -z "$mount_point" 2>/dev/null || true
    kill_if_running "$fuse_pid"
    wait "$fuse_pid" 2>/dev/null || true
    fuse_pid=""
}

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox did not start"

a11y=""
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "SKIP screen reader checks: no session bus (dbus-run-session is missing)"
elif [[ ! -x /usr/libexec/at-spi-bus-launcher ]]; then
    echo "SKIP screen reader checks: at-spi2-core is not installed"
elif ! "$python" -c "import pyatspi" 2>/dev/null; then
    echo "SKIP screen reader checks: python3-pyatspi is not installed"
else
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
    pids+=($!)
    sleep 1
    a11y=1
fi
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

caption() { config_line "$example/SETUP.TXT" "$1"; }

setup_log="$work/setup.log"
shot() {
    sleep 0.4  # painted, and the window manager's frame drawn
    import -window root "$shots/$1.png"
}
key() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key --clearmodifiers "$2"
}
active() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }
same_window() { [[ "$(printf '%d' "$1")" == "$(printf '%d' "$2")" ]]; }
active_is() { same_window "$(active)" "$1"; }
shown_normally() { xprop -id "$1" WM_STATE | grep -q "window state: Normal"; }
frame_window() {  # the backdrop: the window of the program named "Setup" with a frame
    local id
    for id in $(xdotool search --all --pid "$setup_pid" --name '^Setup$'); do
        xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q CARDINAL && { echo "$id"; return; }
    done
    fail "no framed backdrop window"
}

start_setup() {  # <scale> <delivery>
    (cd "$2" && QT_SCALE_FACTOR="$1" exec "$setup" >"$setup_log" 2>&1) &
    setup_pid=$!
}
end_setup() {
    local status=0
    wait "$setup_pid" || status=$?
    setup_pid=""  # waited for: the number may belong to another process from now on
    [[ "$status" -eq 1 ]] || fail "exit status $status, expected 1 ($(cat "$setup_log"))"
}

check_window_manager() {  # <welcome window>
    local backdrop dialog="$1" extents area x y w h l r t b
    backdrop="$(frame_window)"
    read -r l r t b < <(xprop -id "$backdrop" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r x y w h < <(xwininfo -id "$backdrop" |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    area="$(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}')"
    [[ "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))" == "$area" ]] ||
        fail "the backdrop's frame $((x - l)),$((y - t)) $((w + l + r))x$((h + t + b)) is not the working area $area"
    local actions
    actions="$(xprop -id "$backdrop" _NET_WM_ALLOWED_ACTIONS)"
    for wanted in CLOSE MOVE; do
        grep -q "_NET_WM_ACTION_$wanted" <<<"$actions" || fail "the backdrop cannot $wanted: $actions"
    done
    for unwanted in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
        ! grep -q "_NET_WM_ACTION_$unwanted" <<<"$actions" || fail "the backdrop allows $unwanted"
        ! xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS | grep -q "_NET_WM_ACTION_$unwanted" ||
            fail "the dialog allows $unwanted"
    done
    # What the program asks for (openbox keeps minimise and close whatever the hints say):
    # functions 0x8 minimise, 0x10 maximise, 0x20 close.
    local functions
    functions="$(xprop -id "$backdrop" _MOTIF_WM_HINTS | sed 's/.*= //' | cut -d, -f2)"
    (( (functions & 0x18) == 0 && (functions & 0x20) != 0 )) ||
        fail "the backdrop's motif functions are $functions"
    functions="$(xprop -id "$dialog" _MOTIF_WM_HINTS | sed 's/.*= //' | cut -d, -f2)"
    (( (functions & 0x38) == 0 )) || fail "the dialog's motif functions are $functions"
    # Minimised by the window manager all the same, the backdrop comes back.
    xdotool windowminimize "$backdrop"
    sleep 0.3
    eventually shown_normally "$backdrop" || fail "the backdrop stayed minimised"
    # A click on the disabled backdrop, and Alt+Tab, leave the dialog in front and active.
    xdotool mousemove 20 "$(( $(cut -d' ' -f4 <<<"$area") - 20 ))" click 1
    sleep 0.3
    eventually active_is "$dialog" || fail "a click on the backdrop took the activation"
    xdotool key --clearmodifiers alt+Tab
    sleep 0.3
    eventually active_is "$dialog" || fail "Alt+Tab left the dialog inactive"
    echo "window manager: frame fills the working area, actions and hints follow the styles"
}

# Tabs through the dialog and prints what a screen reader says has the focus after each.
focus_after_tabs() {  # <window> <count>
    local i
    for i in $(seq "$2"); do
        key "$1" Tab
        sleep 0.3
        "$python" "$here/a11y.py" focus
    done
}

run_installation() {  # <scale> <screenshot prefix>
    local scale="$1" prefix="$2" delivery="$work/delivery-$1" home="$work/home-$1" window
    cp -r "$example" "$delivery"
    mkdir -p "$home/.config" "$home/SmallMachines"
    printf 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"\n' >"$home/.config/user-dirs.dirs"
    echo "an older copy" >"$home/SmallMachines/README.TXT"  # asked about
    HOME="$home" start_setup "$scale" "$delivery"

    window="$(wait_for_window "$(caption 4)")"
    shot "$prefix-101-welcome"
    if [[ "$scale" == 1 ]]; then
        check_window_manager "$window"
        [[ -z "$a11y" ]] || "$python" "$here/a11y.py" dialog "$(caption 4)"
    fi
    key "$window" Return

    window="$(wait_for_window "$(caption 6)")"
    shot "$prefix-105-destination"
    if [[ "$scale" == 1 && -n "$a11y" ]]; then
        "$python" "$here/a11y.py" dialog "$(caption 6)"
        local order
        order="$(focus_after_tabs "$window" 3 | tr '\n' '|')"
        [[ "$order" == "push button: Cancel|push button: Change|push button: OK|" ]] ||
            fail "the focus after each Tab was: $order"
        echo "screen reader: focus after each Tab: $order"
    fi
    if [[ "$scale" == 1 ]]; then
        # The window manager's close (Alt+F4) does nothing on a dialog without a close box.
        key "$window" alt+F4
        sleep 0.7
        [[ -z "$(find_window "$(caption 8)")" ]] ||
            fail "Alt+F4 on the destination dialog asked to cancel"
        same_window "$(active)" "$window" || fail "Alt+F4 took the destination dialog away"
    fi
    # Change: the picker. Its focus starts in the folder list.
    key "$window" Tab
    key "$window" Tab
    key "$window" space
    local picker
    picker="$(wait_for_window "$(caption 23)")"
    shot "$prefix-picker"
    if [[ "$scale" == 1 && -n "$a11y" ]]; then
        local focus
        focus="$("$python" "$here/a11y.py" focus)"
        [[ "$focus" != "push button:"* && "$focus" != none ]] ||
            fail "the picker's focus is not in its folder list: $focus"
    fi
    key "$picker" Escape
    wait_for_window_gone "$(caption 23)"
    key "$window" alt+c
    local confirm
    confirm="$(wait_for_window "$(caption 8)")"
    shot "$prefix-102-cancel-confirmation"
    key "$confirm" Escape
    wait_for_window_gone "$(caption 8)"
    key "$window" alt+o

    window="$(wait_for_window "$(caption 17)")"
    shot "$prefix-108-103-progress-and-question"
    if [[ "$scale" == 1 && -n "$a11y" ]]; then
        local bar
        bar="$("$python" "$here/a11y.py" bar)"
        read -r value low high <<<"$bar"
        (( low == 0 && high == 1000 && value > 0 && value < 1000 )) ||
            fail "the bar reads $bar while the copy waits"
        echo "screen reader: the bar reads $value of $low..$high while the question is open"
    fi
    key "$window" Return

    window="$(wait_for_window "$(caption 13)")"
    shot "$prefix-104-finished"
    key "$window" Return
    end_setup
    [[ -L "$home/Schreibtisch/$(config_line "$example/SETUP.INI" 4).Lnk" ]] ||
        fail "no shortcut in the XDG desktop folder"
    [[ ! -e "$home/Desktop" ]] || fail "a Desktop folder was made beside the XDG one"
}

# A cancelled run: the copy is held inside a file served through FUSE until Cancel is confirmed,
# so it cannot end, nor ask a question, before the cancel is seen.
run_cancelled() {  # <scale> <screenshot prefix>
    local scale="$1" prefix="$2" delivery="$work/cancel-$1" home="$work/cancel-home-$1" window
    local release="$work/release-$1"
    cp -r "$example" "$delivery"
    mount_point="$delivery/Code/Z"
    mkdir -p "$mount_point" "$home"
    start_half_read_fs "$mount_point" "$release"
    HOME="$home" start_setup "$scale" "$delivery"
    key "$(wait_for_window "$(caption 4)")" Return
    key "$(wait_for_window "$(caption 6)")" alt+o
    key "$(wait_for_window "$(caption 10)")" Escape
    window="$(wait_for_window "$(caption 8)")"
    shot "$prefix-108-102-cancel-while-copying"
    key "$window" Return
    wait_for_window_gone "$(caption 8)"
    touch "$release"
    window="$(wait_for_window "$(caption 24)")"
    shot "$prefix-111-cancelled"
    key "$window" Return
    end_setup
    stop_half_read_fs
}

for scale in 1 1.5 2; do
    run_installation "$scale" "scale-$scale"
    run_cancelled "$scale" "scale-$scale"
    echo "scale $scale: every dialog shown; screenshots in $shots"
done
