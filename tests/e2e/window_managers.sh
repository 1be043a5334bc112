#!/usr/bin/env bash
# Setup under one window manager of the matrix (window_lib.sh's manager_program), on an Xvfb of
# its own at 1280x1024, or under a Wayland compositor (sway headless, weston in a window of an
# Xvfb) at 1280x1024 through its XWayland, driven only by key presses sent to
# no particular window (what the reader's keyboard does). Checked: the backdrop's frame against
# the working area (or the screen where none is published), and at every dialog (welcome,
# destination, picker, cancel confirmation, progress, overwrite question, a message box, the
# final dialog) that it is centred, in front and has the keyboard when it appears, and still has
# it after a click on the backdrop, after Alt+Tab, and after a minimise request to the dialog
# and to the backdrop; a dialog moved as soon as it appears stays where it was moved; every
# window's ICCCM names are its title. The copy is held inside a file served through FUSE while the progress
# dialog and its cancel confirmation are looked at. A screenshot of every dialog goes to the
# folder given.
# Every check is run and reported (one line each, and a summary line); any failed one fails.
#
# At scale 2 the screen is 2560x1600 with Xft.dpi 192 in the X resources, as a desktop sets for
# a screen of twice the density (Qt then paints at twice the size); at scale 2q the same screen
# without Xft.dpi, and QT_SCALE_FACTOR=2 in Setup's environment, the other way a reader asks Qt
# for twice the size.
#
# The program under test is the shipped file (SETUP_SHIPPED_FILE, where it was built), which is
# what readers start, else the development build given; SETUP_PROGRAM_UNDER_TEST names another.
#
#   window_managers.sh <manager> <Setup program> <example delivery> <screenshot folder> [<scale>]
# <scale> is 1, 2 or 2q.
source "$(dirname "$0")/e2e_lib.sh"
manager="$1"
scale="${5:-1}"
scaled_by=dpi  # how twice the size is asked for: the screen's density, or Qt's own factor
case "$scale" in
    1) screen_size=1280x1024 ;;
    2) screen_size=2560x1600 ;;
    2q) screen_size=2560x1600 scale=2 scaled_by=qt ;;
    *) fail "unknown scale $scale (1, 2 or 2q)" ;;
esac

program="$(manager_program "$manager")"
command -v "$program" >/dev/null || skip "$program is not installed (scripts/install-deps.sh)"
if is_compositor "$manager"; then
    require_compositor "$manager"
    if [[ "$manager" == sway ]]; then
        command -v swaymsg >/dev/null || skip "no swaymsg here (package sway)"
        command -v grim >/dev/null || skip "no grim here for the screenshots (package grim)"
    fi
fi
require_windows_and_fuse
rerun_on_own_display_and_bus "$0" "$@"

development_build="$(realpath "$2")"
setup="$(program_under_test "$2")"
echo "the program under test: $setup"
example="$(realpath "$3")"
shots="$4/$manager"
[[ "$scale" == 1 ]] || shots+="-${scale}x"
[[ "$scaled_by" == dpi ]] || shots+="-qt"
mkdir -p "$shots"
shots="$(realpath "$shots")"

make_work "wm-$manager"
setup_pid=""
setup_log="$work/setup.log"
manager_pid=""
compositor_dir=""
fuse_pid=""
release="$work/release"
mount_point="$work/delivery/Code/Z"
cleanup() {
    touch "$release"
    # Still ours while its shell has not written its status.
    [[ -z "$setup_pid" || -s "$work/setup.status" ]] || kill "$setup_pid" 2>/dev/null || true
    if [[ -n "$fuse_pid" ]]; then
        fusermount -u -z "$mount_point" 2>/dev/null || true
        kill_if_running "$fuse_pid"
        wait "$fuse_pid" 2>/dev/null || true
    fi
    end_window_manager
    end_bus_services
    rm -rf "$compositor_dir"
}
window_wait_tenths=300
own_home
mkdir -p "$HOME/Desktop"

# The screen's density as a desktop publishes it, for the manager and the program alike.
publish_density() {
    [[ "$scale" == 1 || "$scaled_by" != dpi ]] || echo "Xft.dpi: $((96 * scale))" | xrdb -merge
}
# Qt's factor for Setup alone: a manager built with Qt (kwin) must not take it.
setup_environment=()
[[ "$scaled_by" != qt ]] || setup_environment=("QT_SCALE_FACTOR=$scale")
start_manager() {
    if is_compositor "$manager"; then
        start_compositor "$manager" "$work/manager.log"
        publish_density
    else
        publish_density
        start_window_manager "$manager" "$work/manager.log" "$work"
    fi
    sleep 1  # its panels and its own windows placed
}

# Faults seen under one manager and not mended yet, each a "<kind> <dialog>" of a check ("*":
# at any dialog): such a check is reported as KNOWN FAULT, not counted as failed, and a check of them that passes says
# so, to be taken off the list.
dialogs=(welcome destination picker cancel-confirmation progress cancel-while-copying
    overwrite-question message-box finished)
known_faults() {
    case "$manager" in
        # Its border on the client, 1 px past the right and bottom edges; a minimised dialog
        # stays hidden; after a click on the backdrop or a minimise the focus is at times
        # cwm's own, and then the keys that open the next dialog go there (the run ends where
        # a dialog does not appear).
        cwm) printf '%s\n' "frame backdrop" "appears *" "click *" "minimise *" \
            "picker-closed *" "confirmation-closed *" "install *" ;;
        # After its window switch the keyboard stays with herbstluftwm's own window, and no
        # window of the program hears of it; a dialog closed leaves the backdrop stacked over
        # the dialog under it; at times the second welcome does not get the keyboard.
        herbstluftwm)
            printf 'alt-tab %s\n' "${dialogs[@]}"
            printf '%s\n' "picker-closed destination" "confirmation-closed destination" \
                "confirmation-closed progress" "appears second-welcome"
            ;;
    esac
    [[ "$scale" == 2 ]] || return 0
    case "$manager" in
        # Floats the backdrop (its size is fixed) 2 px in from the top left corner.
        xmonad) echo "frame backdrop" ;;
    esac
}
# Results: one line per check; the summary counts them per kind of check.
results="$work/results"
: >"$results"
known_fault() { known_faults | grep -qxF -e "$1 $2" -e "$1 *"; }  # <kind> <dialog>
record() {  # <kind> <dialog> <ok|FAIL> [detail]
    local verdict="$3"
    if known_fault "$1" "$2"; then
        [[ "$verdict" == FAIL ]] && verdict="KNOWN FAULT" || verdict="ok, no longer a known fault"
    fi
    echo "$1 $2 $verdict${4:+ ($4)}" | tee -a "$results"
}

# A check's command run as eventually does, but for a second only where the check is a known
# fault: it is reported either way, and a manager with dozens of them would hold its run for
# minutes.
check_eventually() {  # <kind> <dialog> <command...>
    known_fault "$1" "$2" || { eventually "${@:3}"; return; }
    local _
    for _ in $(seq 10); do
        "${@:3}" && return 0
        sleep 0.1
    done
    "${@:3}"
}

caption() { config_line "$example/SETUP.TXT" "$1"; }
root_cardinals() { xprop -root "$1" 2>/dev/null | grep " = " | sed 's/.*= //; s/,//g' || true; }
# The manager's stacking order, bottom to top; empty where it publishes none.
stacking_list() { xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr -d ',' || true; }
# The child of the root that holds the window (the manager's frame, or the window itself).
top_level_of() {  # <window>
    local window="$1" parent root
    root="$(xwininfo -root | awk '/Window id:/ {print $4}')"
    for _ in $(seq 10); do
        parent="$(xwininfo -children -id "$window" 2>/dev/null | awk '/Parent window id:/ {print $4}')"
        [[ -z "$parent" || "$(decimal "$parent")" == "$(decimal "$root")" ]] && break
        window="$parent"
    done
    decimal "$window"
}
# The program's shown windows, bottom to top: as the X server stacks the manager's frames (jwm
# publishes its list top to bottom, twm none); a compositor's own order is not the X server's,
# so there the manager's list.
program_stacking() {
    local id order=() ids=()
    if is_compositor "$manager"; then
        stacking_list
        return
    fi
    for id in $(xdotool search --all --onlyvisible --pid "$setup_pid" --name . 2>/dev/null); do
        xprop -id "$id" WM_STATE 2>/dev/null | grep -q "Normal" && ids+=("$(top_level_of "$id") $id")
    done
    # xwininfo lists the children top first.
    mapfile -t order < <(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}' | tac)
    for id in "${order[@]}"; do
        printf '%s\n' "${ids[@]}" | awk -v frame="$(decimal "$id")" '$1 == frame {print $2}'
    done
}
on_top() {  # <window>: the topmost shown window of the program
    local id top=""
    ! is_compositor "$manager" || [[ -n "$(stacking_list)" ]] || return 0
    for id in $(program_stacking); do
        [[ "$(xdotool getwindowpid "$id" 2>/dev/null)" == "$setup_pid" ]] &&
            xprop -id "$id" WM_STATE 2>/dev/null | grep -q "Normal" && top="$id"
    done
    [[ -n "$top" && "$(decimal "$top")" == "$(decimal "$1")" ]]
}
geometry() {  # <window>: x y width height of the window on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# The same with the window's X border, which a manager that does not reparent draws on it
# (xwininfo's corner is the border's, its size the inside's).
outer_geometry() {  # <window>
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                             /Width:/ {w=$2} /Height:/ {h=$2} /Border width:/ {b=$3}
                             END {print x, y, w + 2 * b, h + 2 * b}'
}
# "x y width height" of the window's frame: the window and the frame extents the manager
# publishes, else the manager's own window around it (a child of the root).
frame_of() {  # <window>
    local x y w h line l r t b
    read -r x y w h < <(geometry "$1")
    line="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep ' = ' | sed 's/.*= //; s/,//g' || true)"
    if [[ -n "$line" ]]; then
        read -r l r t b <<<"$line"
        echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
        return
    fi
    manager_window_of "$1"
}
backdrop=""  # the backdrop of the current run, found when its first dialog appears
find_backdrop() {  # the framed window of the program named "Setup"
    local id
    backdrop=""
    for id in $(xdotool search --all --pid "$setup_pid" --name '^Setup$' 2>/dev/null); do
        xprop -id "$id" WM_STATE 2>/dev/null | grep -q "window state" && { backdrop="$id"; return; }
    done
}

# "x y width height" of the manager's own window around the window (a child of the root; the
# window itself where it has none), its X border counted.
manager_window_of() {  # <window>
    local window="$1" parent root
    root="$(xwininfo -root | awk '/Window id:/ {print $4}')"
    for _ in $(seq 10); do
        parent="$(xwininfo -children -id "$window" | awk '/Parent window id:/ {print $4}')"
        [[ -z "$parent" || "$(decimal "$parent")" == "$(decimal "$root")" ]] && break
        window="$parent"
    done
    outer_geometry "$window"
}
# Whether rectangle "x y w h" covers, or lies inside, another.
covers() { # <x y w h> <x y w h>
    local x y w h X Y W H
    read -r x y w h <<<"$1"
    read -r X Y W H <<<"$2"
    ((x <= X && y <= Y && x + w >= X + W && y + h >= Y + H))
}
# The backdrop fills the working area (the screen where none is published): its client lies
# inside it, and its frame, or where the published extents fall short (xfwm4 reports none for
# the borders it keeps on the screen) the manager's own window on the screen, covers it.
frame_detail=""
frame_fits() {
    local area screen client frame manager_window x y w h sw sh
    screen="0 0 $(xdpyinfo | awk '/dimensions:/ {print $2}' | tr x ' ')"
    area="$(root_cardinals _NET_WORKAREA | awk '{print $1, $2, $3, $4}' || true)"
    [[ -n "$area" && "$area" != "0 0 0 0" ]] || area="$screen"
    client="$(geometry "$backdrop")"
    frame="$(frame_of "$backdrop")"
    read -r x y w h < <(manager_window_of "$backdrop")
    read -r _ _ sw sh <<<"$screen"
    # The manager's window as far as it is on the screen.
    manager_window="$((x < 0 ? 0 : x)) $((y < 0 ? 0 : y))"
    manager_window+=" $(((x + w > sw ? sw : x + w) - (x < 0 ? 0 : x)))"
    manager_window+=" $(((y + h > sh ? sh : y + h) - (y < 0 ? 0 : y)))"
    frame_detail="client $client, frame $frame, the manager's window $manager_window"
    # Qt places in its own pixels, a scale's worth of the screen's: a frame's border of an odd
    # width lands up to that much short of an edge.
    local t=$((scale - 1)) inner
    read -r x y w h <<<"$area"
    inner="$((x + t)) $((y + t)) $((w - 2 * t)) $((h - 2 * t))"
    covers "$area" "$client" && { covers "$frame" "$inner" || covers "$manager_window" "$inner"; }
}
check_frame() {
    local what="the working area"
    root_cardinals _NET_WORKAREA | grep -q . || what="no working area; the screen"
    if check_eventually frame backdrop frame_fits; then
        record frame backdrop ok "fills $what: $frame_detail"
    else
        record frame backdrop FAIL "does not fill $what: $frame_detail"
    fi
}

# A dialog's frame is centred on the backdrop's, within 16 px at scale 1.
check_centred() {  # <dialog name> <window>
    local fx fy fw fh bx by bw bh cx cy dx dy limit=$((16 * scale))
    if [[ "$manager" == weston ]]; then
        record centred "$1" "not applicable" \
            "weston places every X11 window itself, at a random point, and ignores moves"
        return
    fi
    read -r fx fy fw fh < <(frame_of "$2") || { record centred "$1" FAIL "the window went"; return; }
    read -r bx by bw bh < <(frame_of "$backdrop")
    cx=$((fx + fw / 2)) cy=$((fy + fh / 2)) dx=$((bx + bw / 2)) dy=$((by + bh / 2))
    if (((cx - dx) ** 2 + (cy - dy) ** 2 <= limit ** 2)); then
        record centred "$1" ok "($cx,$cy)"
    else
        record centred "$1" FAIL "frame centre ($cx,$cy), the backdrop's ($dx,$dy)"
    fi
}

# The ICCCM names (WM_NAME, WM_ICON_NAME), which twm and xdotool read, are the EWMH name.
check_titles() {  # <dialog name> <window>
    local net name icon
    net="$(xprop -notype -id "$2" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = //p')"
    name="$(xprop -notype -id "$2" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME = //p')"
    icon="$(xprop -notype -id "$2" WM_ICON_NAME 2>/dev/null | sed -n 's/^WM_ICON_NAME = //p')"
    if [[ -n "$net" && "$name" == "$net" && "$icon" == "$net" ]]; then
        record title "$1" ok "$name"
    else
        record title "$1" FAIL "_NET_WM_NAME ${net:-none}, WM_NAME ${name:-none}, WM_ICON_NAME ${icon:-none}"
    fi
}

# A dialog moved as soon as it appears, while the program may still be placing it, stays where
# it was moved. Where the manager lets no program's move through (it places every such window
# itself), nothing moves, and that is what is expected of those managers alone.
keeps_own_place() { [[ "$manager" == sway || "$manager" == weston ]]; }
check_moved_stays() {  # <dialog name> <window>
    local x y w h before moved="" now _
    read -r x y w h < <(geometry "$2")
    before="$(frame_of "$2")"
    xdotool windowmove "$2" "$((x - 40 * scale))" "$((y - 30 * scale))" 2>/dev/null || true
    # Seen as soon as it moved: a program that puts it back does so within a moment.
    for _ in $(seq 10); do
        now="$(frame_of "$2")"
        [[ "$now" != "$before" ]] && { moved="$now"; break; }
        sleep 0.05
    done
    if [[ -z "$moved" ]]; then
        if keeps_own_place; then
            record moved "$1" "not applicable" "$manager keeps the window where it placed it"
        else
            record moved "$1" FAIL "did not move from $before"
        fi
        return
    fi
    sleep 1
    now="$(frame_of "$2")"
    if [[ "$now" == "$moved" ]]; then
        record moved "$1" ok "$now"
    else
        record moved "$1" FAIL "moved to $moved, then went to $now"
    fi
}

# A window as a failure names it: its id and its caption.
described() {  # <window>
    [[ -n "$1" && "$1" != 0 ]] || { echo none; return; }
    printf "0x%x '%s'" "$1" "$(xdotool getwindowname "$1" 2>/dev/null || true)"
}

# After each disturbance the dialog must have the keyboard again; where it does not, it is given
# the keyboard by hand, so the run goes on and every later check is still made.
expect_keyboard() {  # <kind> <dialog name> <window>
    if check_eventually "$1" "$2" has_keyboard "$3"; then
        if check_eventually "$1" "$2" on_top "$3"; then
            record "$1" "$2" ok
        else
            record "$1" "$2" FAIL "has the keyboard but is not on top"
        fi
    else
        local focus
        focus="$(xdotool getwindowfocus -f 2>/dev/null || echo 0)"
        record "$1" "$2" FAIL "active $(described "$(active_window)"), focus $(described "$focus")"
        # A window of the manager's own (a menu opened by a click on the bare root) holds the
        # keyboard until it is closed; Escape is sent only there, never to the program's.
        [[ "$focus" == 0 || "$focus" == 1 ||
            "$(xdotool getwindowpid "$focus" 2>/dev/null || true)" == "$setup_pid" ]] ||
            key Escape
        xdotool windowraise "$3" 2>/dev/null || true
        timeout 3 xdotool windowactivate --sync "$3" 2>/dev/null || true
        has_keyboard "$3" || xdotool windowfocus "$3" 2>/dev/null || true
        sleep 0.5
    fi
}

# The screen as the reader sees it. XWayland has no picture of its root window: sway's screen is
# taken through the compositor, weston's is its window on the Xvfb.
screenshot() {  # <file>
    case "$manager" in
        sway) env XDG_RUNTIME_DIR="$compositor_dir" WAYLAND_DISPLAY=wayland-1 grim "$1" ;;
        *) DISPLAY="${input_display:-$DISPLAY}" import -window root "$1" ;;
    esac
}

# Key presses and the pointer go where the reader's devices are (see start_compositor); a
# compositor does not see the test extension's input of its own X server. sway has no such
# devices here: it is told to focus the backdrop, and the previous window, by its commands, as
# its click and its keys do.
input_display=""  # set by start_compositor for weston
input() { DISPLAY="${input_display:-$DISPLAY}" xdotool "$@"; }
key() { input key --clearmodifiers "$1"; }
click_backdrop() {
    local bx by bw bh
    if [[ "$manager" == sway ]]; then
        swaymsg -q "[id=$(decimal "$backdrop")] focus"
        return
    fi
    read -r bx by bw bh < <(geometry "$backdrop")
    # A point of the backdrop that no dialog covers: near its bottom left corner. The click
    # after the pointer is there: weston's window on the Xvfb takes the two in its own time.
    input mousemove "$((bx + 8))" "$((by + bh - 8))"
    sleep 0.1
    input click 1
}
# twm has no window switch; bspwm's is its key daemon's binding of "bspc node -f last".
switch_window() {
    case "$manager" in
        sway) swaymsg -q "focus prev" ;;
        weston) key super+Tab ;; # weston's window switcher
        bspwm) bspc node -f last ;;
        herbstluftwm) key super+Tab ;; # its Alt is Super here (window_lib.sh)
        twm) return 1 ;;
        *) key alt+Tab ;;
    esac
}

# Every check at one dialog; its screenshot.
at_dialog() {  # <dialog name> <window>
    local name="$1" dialog="$2" bx by bw bh
    sleep 0.4  # painted, the frame drawn
    screenshot "$shots/$name.png"
    check_centred "$name" "$dialog"
    check_titles "$name" "$dialog"
    expect_keyboard appears "$name" "$dialog"
    read -r bx by bw bh < <(geometry "$backdrop")
    click_backdrop
    sleep 0.3
    expect_keyboard click "$name" "$dialog"
    if switch_window; then
        sleep 0.3
        expect_keyboard alt-tab "$name" "$dialog"
    else
        record alt-tab "$name" "not applicable" "$manager has no window switch"
    fi
    xdotool windowminimize "$dialog" 2>/dev/null || true
    sleep 0.3
    expect_keyboard minimise "$name" "$dialog"
    xdotool windowminimize "$backdrop" 2>/dev/null || true
    sleep 0.3
    expect_keyboard minimise-backdrop "$name" "$dialog"
    # The pointer off the program's windows where a manager focuses what is under it.
    input mousemove "$((bx + 8))" "$((by + bh - 8))"
}

# Setup runs under a small shell of its own that writes its exit status to a file, so no job
# bookkeeping of this shell can lose it; setup_pid is the program's own process, whose windows
# carry it.
start_setup() {  # <delivery>
    rm -f "$work/setup.pid" "$work/setup.status"
    # The shipped file starts in its own folder: it lies in the delivery, as a publisher puts it.
    local program="$setup"
    if [[ "$program" != "$development_build" ]]; then
        cp "$setup" "$1/Setup"
        program="$1/Setup"
    fi
    (
        cd "$1"
        env "${setup_environment[@]}" "$program" >"$setup_log" 2>&1 &
        echo $! >"$work/setup.pid"
        status=0
        wait $! || status=$?
        echo "$status" >"$work/setup.status"
    ) &
    for _ in $(seq 100); do
        [[ -s "$work/setup.pid" ]] && break
        sleep 0.05
    done
    setup_pid="$(cat "$work/setup.pid")"
}
setup_status=""
end_setup() {  # sets setup_status; "still running" when it did not end within 20 s
    for _ in $(seq 200); do
        [[ -s "$work/setup.status" ]] && break
        sleep 0.1
    done
    setup_status="$(cat "$work/setup.status" 2>/dev/null || echo "still running")"
    setup_pid=""
}

export QT_QPA_PLATFORM=xcb
start_manager

# The whole installation by keys: an older copy of the last file is asked about, and the copy is
# held inside Z/half until the progress dialog and its cancel confirmation have been looked at.
cp -r "$example" "$work/delivery"
mkdir -p "$mount_point" "$work/delivery/Code/ZZ"
echo "new" >"$work/delivery/Code/ZZ/last.txt"
destination="$(config_line "$work/delivery/SETUP.INI" 1)"
host_destination="$HOME/$(printf '%s' "${destination:3}" | tr '\\' '/')"
mkdir -p "$host_destination/ZZ"
echo "an older copy" >"$host_destination/ZZ/last.txt"
start_half_read_fs "$mount_point" "$release"

# A dialog of the run by its caption's line; where it does not appear, that is recorded and the
# run ends there (its later checks cannot be made), Setup stopped.
dialog() {  # <dialog name> <caption line>
    (wait_for_window "$(caption "$2")") && return 0
    record appears "$1" FAIL "did not appear: the run ends here" >&2
    return 1
}
stop_setup() {  # the copy let go first: a process waiting on the held file takes no signal
    touch "$release"
    [[ -z "$setup_pid" || -s "$work/setup.status" ]] || kill "$setup_pid" 2>/dev/null || true
    end_setup
}

install_by_keys() {
    start_setup "$work/delivery"
    window="$(dialog welcome 4)" || return 0
    welcome_size="$(geometry "$window" | awk '{print $3, $4}')"
    find_backdrop
    check_frame
    check_titles backdrop "$backdrop"
    at_dialog welcome "$window"
    key Return
    window="$(dialog destination 6)" || return 0
    at_dialog destination "$window"
    # The focus starts on OK: Tab, Tab reach Change.
    key Tab
    key Tab
    key space
    picker="$(dialog picker 23)" || return 0
    at_dialog picker "$picker"
    key Escape
    wait_for_window_gone "$(caption 23)"
    expect_keyboard picker-closed destination "$window"
    key alt+c
    confirm="$(dialog cancel-confirmation 8)" || return 0
    at_dialog cancel-confirmation "$confirm"
    key Escape
    wait_for_window_gone "$(caption 8)"
    expect_keyboard confirmation-closed destination "$window"
    key alt+o
    window="$(dialog progress 10)" || return 0
    at_dialog progress "$window"
    key Escape
    confirm="$(dialog cancel-while-copying 8)" || return 0
    at_dialog cancel-while-copying "$confirm"
    key Escape
    wait_for_window_gone "$(caption 8)"
    expect_keyboard confirmation-closed progress "$window"
    touch "$release"
    window="$(dialog overwrite-question 17)" || return 0
    at_dialog overwrite-question "$window"
    key Return
    window="$(dialog finished 13)" || return 0
    at_dialog finished "$window"
    key Return
    end_setup
    install_ended=1
    [[ "$setup_status" == 1 ]] || { install_ok=""; record install run FAIL "exit status $setup_status"; }
    [[ "$(cat "$host_destination/ZZ/last.txt" 2>/dev/null)" == new ]] ||
        { install_ok=""; record install run FAIL "ZZ/last.txt was not replaced"; }
    cmp -s "$work/delivery/Code/Z/half" "$host_destination/Z/half" ||
        { install_ok=""; record install run FAIL "Z/half is not whole"; }
    [[ -z "$install_ok" ]] || record install run ok
}
install_ok=1
install_ended=""
welcome_size=""
install_by_keys
if [[ -z "$install_ended" ]]; then
    stop_setup
    record install run FAIL "the run ended before the finished dialog"
fi

# A message box over the progress dialog: the delivery's source folder is missing.
cp -r "$example" "$work/no-source"
mv "$work/no-source/Code" "$work/no-source/Elsewhere"
install_with_message_box() {
    start_setup "$work/no-source"
    window="$(dialog second-welcome 4)" || { stop_setup; return 0; }
    find_backdrop
    check_moved_stays second-welcome "$window"
    check_eventually appears second-welcome has_keyboard "$window" ||
        record appears second-welcome FAIL "no keyboard"
    key Return
    window="$(dialog second-destination 6)" || { stop_setup; return 0; }
    eventually has_keyboard "$window" || record appears second-destination FAIL "no keyboard"
    key alt+o
    # The box takes the application's title, as the backdrop does; it is the one owned by a window.
    box=""
    for _ in $(seq 200); do
        for id in $(xdotool search --onlyvisible --pid "$setup_pid" --name '^Setup$' 2>/dev/null); do
            [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == Setup ]] &&
                xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q "window id" && box="$id"
        done
        [[ -n "$box" ]] && break
        sleep 0.1
    done
    if [[ -z "$box" ]]; then
        record appears message-box FAIL "no message box appeared"
    else
        at_dialog message-box "$box"
        key Return
    fi
    window=""
    for _ in $(seq 50); do
        for c in 13 24; do
            window="$(find_window "$(caption "$c")")"
            [[ -n "$window" ]] && break 2
        done
        sleep 0.1
    done
    [[ -n "$window" ]] && { sleep 0.3; key Return; }
    end_setup
    [[ "$setup_status" == 1 ]] || record install no-source FAIL "exit status $setup_status"
}
install_with_message_box

# Qt's factor reaches Setup's windows: the welcome is twice the size it has without it.
check_scaled() {
    local w h W H
    cp -r "$example" "$work/unscaled"
    setup_environment=()
    start_setup "$work/unscaled"
    window="$(dialog unscaled-welcome 4)" || { stop_setup; return 0; }
    read -r W H < <(geometry "$window" | awk '{print $3, $4}')
    stop_setup
    read -r w h <<<"$welcome_size"
    # Its text laid out again at the larger size may round a few pixels either way.
    if ((10 * w >= 19 * W && 10 * w <= 21 * W && 10 * h >= 19 * H && 10 * h <= 21 * H)); then
        record scaled welcome ok "${w}x$h, ${W}x$H without the factor"
    else
        record scaled welcome FAIL "${w}x$h with QT_SCALE_FACTOR=$scale, ${W}x$H without it"
    fi
}
[[ "$scaled_by" != qt || -z "$welcome_size" ]] || check_scaled

summary() {  # <kind...>: ok or the number of failures of these kinds
    local failed
    failed="$(grep -cE "^($(tr ' ' '|' <<<"$*")) .* FAIL" "$results" || true)"
    [[ "$failed" == 0 ]] && echo ok || echo "$failed failed"
}
known="$(grep -c "KNOWN FAULT" "$results" || true)"
echo "summary $manager: known faults $known; frame $(summary frame); centred $(summary centred);" \
    "active when shown $(summary appears picker-closed confirmation-closed);" \
    "after click $(summary click); after Alt+Tab $(summary alt-tab);" \
    "after minimise $(summary minimise minimise-backdrop); moved $(summary moved);" \
    "title $(summary title);$([[ "$scaled_by" != qt ]] || echo " scaled $(summary scaled);")" \
    "keyboard-only install $(summary install)"
! grep -q " FAIL" "$results" || fail "$(grep -c ' FAIL' "$results") checks failed under $manager"
echo "ok: every check passed under $manager; screenshots in $shots"
