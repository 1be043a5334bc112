# Shared by the real-window scripts (sourced; e2e_lib.sh brings it): failing and skipping, the
# skips for the tools of real windows, the runs again on a display and a bus of the script's own,
# the lines of a configuration file as the program reads them, finding and waiting for a window
# of the program, whether a window has the keyboard, starting a window manager of the matrix,
# and stopping what the script started. The caller sets setup_pid to the program's process, and
# may set setup_log (shown when the program ends while awaited) and window_wait_tenths (how long
# a window may take to appear, 20 s unless told).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Exit status that ctest counts as skipped (SKIP_RETURN_CODE).
skip() {
    echo "SKIP: $*"
    exit 77
}

# Line i of a configuration file: lines end in CR followed by any run of CR and LF, lines that
# begin with ";" do not count.
config_line() {
    python3 - "$1" "$2" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read(8192).split(b"\0")[0]
parts = re.split(rb"\r[\r\n]*", data)
if parts and parts[-1] == b"":
    parts.pop()  # what follows the last line end
lines = [line[:1023] for line in parts if not line.startswith(b";")]
sys.stdout.write(lines[int(sys.argv[2])].decode("utf-8", "replace"))
PY
}

# Prints the id of a visible window of the program with exactly this caption, if there is one
# (one look; a caption is compared as text, never as a pattern).
find_window() {
    local caption="$1" id
    for id in $(xdotool search --onlyvisible --pid "$setup_pid" --name . 2>/dev/null || true); do
        if [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == "$caption" ]]; then
            echo "$id"
            return 0
        fi
    done
}

# Waits for a visible window of the program with exactly this caption; prints its id.
wait_for_window() {
    local caption="$1" id
    for _ in $(seq "${window_wait_tenths:-200}"); do
        kill -0 "$setup_pid" 2>/dev/null ||
            fail "Setup ended while waiting for '$caption'${setup_log:+: $(cat "$setup_log")}"
        id="$(find_window "$caption")"
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window '$caption' appeared"
}

# Waits until no visible window of the program has this caption.
wait_for_window_gone() {
    local caption="$1"
    for _ in $(seq "${window_wait_tenths:-200}"); do
        [[ -z "$(find_window "$caption")" ]] && return 0
        sleep 0.1
    done
    fail "the window '$caption' stayed open"
}

# Stops a process that this shell started, only while the shell counts it as running: once it
# has ended, its number may belong to another process.
kill_if_running() {
    local pid="$1"
    [[ -n "$pid" ]] || return 0
    if [[ " $(jobs -rp | tr '\n' ' ') " == *" $pid "* ]]; then
        kill "$pid" 2>/dev/null || true
    fi
}

# Runs the command until it succeeds, for up to five seconds: a window manager answers in its
# own time, and a loaded machine must not make a state that does come look like a fault.
eventually() {
    local _
    for _ in $(seq 50); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# Skips unless Xvfb, xdotool and the tools given ("<program>:<package>") are here.
require_x_tools() {  # [<program>:<package>...]
    local entry
    for entry in Xvfb:xvfb xdotool:xdotool "$@"; do
        command -v "${entry%%:*}" >/dev/null || skip "no ${entry%%:*} here (package ${entry#*:})"
    done
}

# Skips unless the real-window tools and a FUSE folder (fusepy) can be used here.
require_windows_and_fuse() {
    require_x_tools
    [[ -r /dev/fuse && -w /dev/fuse ]] || skip "/dev/fuse is not usable here"
    command -v fusermount >/dev/null || skip "no fusermount here (package fuse3)"
    /usr/bin/python3 -c 'try: from fusepy import FUSE
except ImportError: from fuse import FUSE' >/dev/null 2>&1 ||
        skip "python3 cannot import fusepy (python3-fusepy)"
}

# Whether a window has the keyboard: named active by the manager and holding the X input focus.
decimal() { printf '%d' "$1"; }
active_window() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p' || true; }
# The X input focus, where key presses sent to no window go: the dialog's window or one inside it.
focus_in() {  # <window>
    local focus
    focus="$(xdotool getwindowfocus -f 2>/dev/null)" || return 1
    [[ "$focus" == "$(decimal "$1")" ]] && return 0
    xwininfo -tree -id "$1" 2>/dev/null | grep -q "^ *$(printf '0x%x' "$focus") "
}
# Active where the manager names the active window (a name it left on a window that is no
# longer shown, as i3 does after a modal closed, is its own bookkeeping), and focused.
has_keyboard() {  # <window>
    local active
    if xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -q '#'; then
        active="$(active_window)"
        [[ "$(decimal "$active")" == "$(decimal "$1")" ]] ||
            ! xprop -id "$active" WM_STATE 2>/dev/null | grep -q "Normal" || return 1
    fi
    focus_in "$1"
}

# "x y" of a window's centre on the screen. From xwininfo: xdotool counts the offset of a
# framed window inside its frame twice (a title bar's height too low under jwm).
window_centre() {  # <window>
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x + int(w / 2), y + int(h / 2)}'
}

# Serves the folder of half_read_fs.py (two small files and "half", which is read only up to its
# middle until <release> exists) at <mount point>; its process is $fuse_pid.
start_half_read_fs() {  # <mount point> <release>
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/half_read_fs.py" "$1" "$2" &
    fuse_pid=$!
    local _
    for _ in $(seq 100); do
        [[ -e "$1/half" ]] && return 0
        kill -0 "$fuse_pid" 2>/dev/null || fail "half_read_fs.py ended before the folder was mounted"
        sleep 0.1
    done
    fail "the FUSE folder did not appear"
}

# The program of a window manager of the matrix (openbox, xfwm4, mutter, metacity, kwin, icewm,
# fluxbox, i3, herbstluftwm, cwm, jwm, bspwm, twm, xmonad, and the Wayland compositors sway and
# weston, whose X server is their XWayland).
manager_program() {  # <manager>
    case "$1" in
        openbox | xfwm4 | mutter | metacity | icewm | fluxbox | i3 | herbstluftwm | cwm | jwm | \
            bspwm | twm | xmonad | sway | weston) echo "$1" ;;
        kwin) echo kwin_x11 ;;
        *) fail "unknown window manager $1" ;;
    esac
}

# Whether the manager is a Wayland compositor that brings its own X server (XWayland).
is_compositor() { [[ "$1" == sway || "$1" == weston ]]; }

# Starts a compositor at $screen_size (1280x1024 unless set) with XWayland, its output in <log>, and exports DISPLAY for
# its X server; its process is $manager_pid, its runtime folder $compositor_dir (removed by the
# caller). sway runs headless, and as nobody where the script runs as root (it refuses root),
# letting root's programs in to its X server. weston runs in a window of the X display the
# script started on, whose keyboard and pointer are its own (its headless screen has none):
# input_display names that display, where key presses and clicks are sent.
start_compositor() {  # <manager> <log>
    local manager="$1" log="$2" try
    compositor_dir="$(mktemp -d -t "setup-$manager-XXXXXX")"
    chmod 700 "$compositor_dir"
    compositor_user=()
    if [[ "$manager" == sway && "$(id -u)" == 0 ]]; then
        chown nobody "$compositor_dir"
        compositor_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    # It chooses its display number by the lock files; one still bound by a server that wrote
    # none or is ending makes its XWayland fail to bind, and it tries no other number. Started
    # again a moment later, as with-xvfb.sh does.
    for try in 1 2 3 4 5; do
        start_compositor_once "$manager" "$log" && break
        [[ "$try" != 5 ]] || fail "$manager started no X server: $(tail -5 "$log")"
        kill_if_running "$manager_pid"
        wait "$manager_pid" 2>/dev/null || true
        sleep 1
    done
    # XWayland starts at the first client; one that cannot start leaves the client waiting.
    if [[ ${#compositor_user[@]} -gt 0 ]]; then
        env -i PATH="$PATH" DISPLAY="$DISPLAY" "${compositor_user[@]}" \
            timeout 20 xhost +si:localuser:root >/dev/null ||
            fail "$manager's X server did not answer xhost: $(tail -5 "$log")"
    fi
    export SWAYSOCK=""
    [[ "$manager" != sway ]] || SWAYSOCK="$(ls "$compositor_dir"/sway-ipc.*.sock)"
    wait_for_manager "$manager" "$log"
    if [[ "$manager" == weston ]]; then
        # weston learns where the pointer is only once it has entered its window: a first click
        # would land where it was last (its panel's terminal button).
        DISPLAY="$input_display" xdotool mousemove 640 512
        sleep 0.2
        DISPLAY="$input_display" xdotool mousemove 641 512
    fi
}

# An X server killed leaves its lock file and its socket file behind. Another X server takes
# such a number over, but a compositor's XWayland (sway's) fails to bind over the old socket and
# tries no other, so the test that killed it removes them once no process holds the lock.
remove_stale_display_files() {  # <display>
    local number="${1#:}" pid
    number="${number%%.*}"
    pid="$(tr -dc '0-9' <"/tmp/.X$number-lock" 2>/dev/null || true)"
    [[ -n "$pid" ]] || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && return 0
    rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
}

# One start of the compositor; exports DISPLAY once its X server listens. Fails where it ended
# or its X server could not take its socket.
start_compositor_once() {  # <manager> <log>
    local manager="$1" log="$2" display="" size="${screen_size:-1280x1024}" _
    rm -f "$compositor_dir/display"
    case "$manager" in
        sway)
            # sway's default turns every program's activation request into an urgency mark:
            # "smart" grants it for a window on the screen, as X11 managers do.
            printf '%s\n' 'xwayland enable' "output * resolution ${screen_size:-1280x1024}" \
                'focus_on_window_activation smart' \
                "exec sh -c 'echo \"\$DISPLAY\" >\"\$XDG_RUNTIME_DIR/display\"'" \
                >"$compositor_dir/config"
            env -i PATH="$PATH" HOME="$compositor_dir" XDG_RUNTIME_DIR="$compositor_dir" \
                WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
                "${compositor_user[@]}" sway -c "$compositor_dir/config" >"$log" 2>&1 &
            ;;
        weston)
            input_display="${input_display:-$DISPLAY}"
            env -i PATH="$PATH" HOME="$compositor_dir" XDG_RUNTIME_DIR="$compositor_dir" \
                DISPLAY="$input_display" weston --backend=x11-backend.so --use-pixman \
                --xwayland --width="${size%x*}" --height="${size#*x}" --socket=wayland-1 \
                >"$log" 2>&1 &
            ;;
    esac
    manager_pid=$!
    for _ in $(seq 200); do
        kill -0 "$manager_pid" 2>/dev/null || return 1
        # sway's XWayland gives up on a number in use; weston's goes on to the next one and
        # says where it listens.
        [[ "$manager" != sway ]] || ! grep -q "Address already in use" "$log" || return 1
        case "$manager" in
            sway) display="$(cat "$compositor_dir/display" 2>/dev/null || true)" ;;
            weston) display="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log")" ;;
        esac
        if [[ -n "$display" ]]; then
            export DISPLAY="$display"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Starts the window manager on the display, its output in <log>, and waits until it has taken
# the screen; its process is $manager_pid, in a session of its own so that end_window_manager
# also ends what it forked. <work> holds a configuration it may need.
start_window_manager() {  # <manager> <log> <work>
    local manager="$1" log="$2"
    case "$manager" in
        openbox) setsid openbox --sm-disable >"$log" 2>&1 & ;;
        xfwm4) setsid xfwm4 --compositor=off --sm-client-disable >"$log" 2>&1 & ;;
        mutter) setsid mutter --x11 --replace --sm-disable >"$log" 2>&1 & ;;
        kwin) QT_QPA_PLATFORM=xcb setsid kwin_x11 --replace >"$log" 2>&1 & ;;
        icewm) setsid icewm >"$log" 2>&1 & ;;
        fluxbox)
            # No wallpaper: without ImageMagick its setter's error box pops up at a random moment
            # and takes the keyboard.
            mkdir -p "$HOME/.fluxbox"
            printf 'background: none\n' >"$HOME/.fluxbox/overlay"
            setsid fluxbox >"$log" 2>&1 &
            ;;
        i3)
            # The manager's own defaults; without a bar, so the screen is the backdrop's.
            printf 'font pango:monospace 8\n' >"$3/i3.config"
            setsid i3 -c "$3/i3.config" >"$log" 2>&1 &
            ;;
        metacity) setsid metacity --replace --sm-disable >"$log" 2>&1 & ;;
        herbstluftwm)
            # Its own configuration, with Super for Alt, as that configuration itself advises:
            # it binds Alt+C and Alt+O, which are the dialogs' own keys.
            sed 's/^Mod=Mod1 .*/Mod=Mod4/' /etc/xdg/herbstluftwm/autostart >"$3/herbstluftwm"
            chmod 755 "$3/herbstluftwm"
            setsid herbstluftwm --autostart "$3/herbstluftwm" >"$log" 2>&1 &
            ;;
        cwm) setsid cwm >"$log" 2>&1 & ;;
        jwm) setsid jwm >"$log" 2>&1 & ;;
        bspwm)
            # Its example configuration, without the key daemon: one desktop, borders and gaps.
            printf '%s\n' '#!/bin/sh' 'bspc monitor -d I' 'bspc config border_width 2' \
                'bspc config window_gap 12' >"$3/bspwmrc"
            chmod 755 "$3/bspwmrc"
            setsid bspwm -c "$3/bspwmrc" >"$log" 2>&1 &
            ;;
        twm) setsid twm >"$log" 2>&1 & ;;
        xmonad) setsid xmonad >"$log" 2>&1 & ;;
    esac
    manager_pid=$!
    wait_for_manager "$manager" "$log"
}

# Ends the manager and whatever it started and left behind (a child that hangs between fork
# and exec would outlive the display).
end_window_manager() {
    [[ -n "$manager_pid" ]] || return 0
    local session _
    session="$(ps -o sid= -p "$manager_pid" 2>/dev/null | tr -d ' ')"
    kill_if_running "$manager_pid"
    for _ in $(seq 50); do
        kill -0 "$manager_pid" 2>/dev/null || break
        sleep 0.1
    done
    [[ "$session" != "$manager_pid" ]] || pkill -KILL -s "$session" 2>/dev/null || true
}

# Waits until the manager ($manager_pid) has taken the display (_NET_SUPPORTING_WM_CHECK). A
# compositor's XWayland starts at its first client, and one that cannot start would leave the
# client waiting: each look has a time limit.
wait_for_manager() {  # <manager> <log>
    if ! publishes_ewmh "$1"; then
        wait_for_icccm_manager "$1" "$2"
        return
    fi
    for _ in $(seq 200); do
        kill -0 "$manager_pid" 2>/dev/null || fail "$1 ended: $(tail -5 "$2")"
        timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
            return 0
        sleep 0.1
    done
    fail "$1 did not take the display: $(tail -5 "$2")"
}

# The program the real-window tests run: SETUP_PROGRAM_UNDER_TEST where set, else the shipped
# file where it was built (SETUP_SHIPPED_FILE), else the development build given.
program_under_test() {  # <development build>
    if [[ -n "${SETUP_PROGRAM_UNDER_TEST:-}" ]]; then
        realpath "$SETUP_PROGRAM_UNDER_TEST"
    elif [[ -n "${SETUP_SHIPPED_FILE:-}" && -x "$SETUP_SHIPPED_FILE" ]]; then
        realpath "$SETUP_SHIPPED_FILE"
    else
        realpath "$1"
    fi
}

# Whether the manager says that it runs (_NET_SUPPORTING_WM_CHECK); twm and xmonad's defaults
# keep to ICCCM.
publishes_ewmh() { [[ "$1" != twm && "$1" != xmonad ]]; }

# Waits until the manager manages a window: a probe window gets the WM_STATE it sets.
wait_for_icccm_manager() {  # <manager> <log>
    local probe="setup-probe-$$" probe_pid _
    xmessage -name "$probe" -geometry +0+0 probe >/dev/null 2>&1 &
    probe_pid=$!
    for _ in $(seq 200); do
        kill -0 "$manager_pid" 2>/dev/null || { kill "$probe_pid"; fail "$1 ended: $(tail -5 "$2")"; }
        if xprop -name "$probe" WM_STATE 2>/dev/null | grep -q "window state"; then
            kill "$probe_pid"
            wait "$probe_pid" 2>/dev/null || true
            return 0
        fi
        sleep 0.1
    done
    kill "$probe_pid"
    fail "$1 did not take the display: $(tail -5 "$2")"
}

# Skips unless the compositor can be run here with its XWayland (sway, as nobody where the
# script runs as root, needs xhost to let root's programs in).
require_compositor() {  # <manager>
    command -v "$1" >/dev/null || skip "$1 is not installed (scripts/install-deps.sh)"
    command -v Xwayland >/dev/null || skip "no Xwayland here (package xwayland)"
    [[ "$1" != sway || "$(id -u)" != 0 ]] || command -v xhost >/dev/null ||
        skip "sway runs as nobody here and needs xhost to let root in (x11-xserver-utils)"
}

# A service the manager had the session bus start (kwin's kglobalaccel) outlives the bus and
# holds the test's output open: ended by the process id the bus names.
end_bus_services() {
    local service
    service="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.kde.kglobalaccel 2>/dev/null |
        awk '/uint32/ {print $2}' || true)"
    [[ -z "$service" ]] || kill "$service" 2>/dev/null || true
}

# Runs the script ("$0" "$@", with-xvfb.sh's options first) again on an Xvfb of its own where it
# has no display.
on_own_display() {  # [-s <W>x<H>x<depth>] "$0" "$@"
    [[ -n "${DISPLAY:-}" ]] || exec "$(dirname "${BASH_SOURCE[0]}")/../xvfb/with-xvfb.sh" "$@"
}

# The same unless it runs on an X server of its own already, which it may end.
on_own_server() {  # [-s <W>x<H>x<depth>] "$0" "$@"
    [[ -n "${WITH_XVFB_PID:-}" ]] || exec "$(dirname "${BASH_SOURCE[0]}")/../xvfb/with-xvfb.sh" "$@"
}

# The same on an X server of its own inside network and mount namespaces of its own (which
# have no network: whatever needs the mirror is done before).
on_own_server_and_namespaces() {  # [-s <W>x<H>x<depth>] "$0" "$@"
    local here_
    here_="$(dirname "${BASH_SOURCE[0]}")"
    [[ -n "${WITH_XVFB_PID:-}" ]] ||
        exec "$here_/../xvfb/own-namespace.sh" "$here_/../xvfb/with-xvfb.sh" "$@"
}

# Runs the script again inside a session bus of its own, which the desktops' managers and the
# accessibility bus talk to, where dbus-run-session is here.
on_own_bus() {  # "$0" "$@"
    [[ -z "${SETUP_OWN_BUS:-}" ]] && command -v dbus-run-session >/dev/null || return 0
    export SETUP_OWN_BUS=1
    exec dbus-run-session -- "$@"
}

# Runs the calling script ("$0" "$@") again on an Xvfb of its own at $screen_size (1280x1024
# unless set; not for sway, which brings its own screen), then inside a session bus of its own;
# returns only in that last run.
rerun_on_own_display_and_bus() {
    [[ "${manager:-}" == sway ]] || on_own_display -s "${screen_size:-1280x1024}x24" "$@"
    on_own_bus "$@"
}
