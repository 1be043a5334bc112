#!/usr/bin/env bash
# A window manager that starts while Setup's windows are already shown on a bare display: once
# it has framed them, the dialog in front has the keyboard, and a key press sent to no
# particular window (what the reader's keyboard does) reaches it. The manager starts at the
# welcome (Return must open the destination dialog) or at the destination dialog, which is
# modeless (Alt+C must ask whether to cancel); the dialog stays centred over the backdrop.
#
#   late_window_manager.sh <manager> <welcome|destination> <Setup program> <example delivery>
#
# <manager> is one of the matrix's that can take a display with windows on it: openbox, xfwm4,
# mutter, metacity, kwin, icewm, fluxbox, i3, herbstluftwm, cwm, jwm, bspwm, twm, xmonad; where
# the manager itself keeps the test from applying, the case is skipped with its reason.
source "$(dirname "$0")/e2e_lib.sh"
manager="$1"
stage="$2"
program="$(manager_program "$manager")"
case "$manager" in
    # Tried: its "adopt orphans" takes only windows that a manager before it put on a desktop
    # (_NET_WM_DESKTOP, what its own restart leaves); a bare display's windows stay unmanaged.
    bspwm) skip "bspwm never takes windows that were shown before it started on a bare display" ;;
esac
command -v "$program" >/dev/null || skip "$program is not installed (scripts/install-deps.sh)"
require_x_tools xprop:x11-utils
rerun_on_own_display_and_bus "$0" "$@"

setup="$(realpath "$3")"
example="$(realpath "$4")"
make_work "e2e-late-$manager"
setup_pid=""
setup_log="$work/setup.log"
manager_pid=""
cleanup() {
    kill_if_running "$setup_pid"
    # A manager writes its settings into the home folder as it ends.
    end_window_manager
    end_bus_services
}
own_home
export QT_QPA_PLATFORM=xcb
mkdir -p "$HOME/Desktop"
cp -r "$example" "$work/delivery"
caption() { config_line "$work/delivery/SETUP.TXT" "$1"; }

cd "$work/delivery"
"$setup" >"$setup_log" 2>&1 &
setup_pid=$!
dialog="$(wait_for_window "$(caption 4)")"
next="$(caption 6)"
if [[ "$stage" == destination ]]; then
    # No manager yet: the key goes to the welcome by hand.
    xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
    xdotool key --clearmodifiers Return
    dialog="$(wait_for_window "$(caption 6)")"
    next="$(caption 8)"
fi

start_window_manager "$manager" "$work/manager.log" "$work"
backdrop="$(wait_for_window Setup)"
managed() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state"; }
eventually managed "$backdrop" || fail "$manager did not take the backdrop"
eventually managed "$dialog" || fail "$manager did not take the $stage dialog"
eventually has_keyboard "$dialog" ||
    fail "the $stage dialog does not have the keyboard once $manager framed it (active" \
        "$(active_window), focus $(xdotool getwindowfocus -f 2>/dev/null || true))"
# Centred over the backdrop once framed: within 16 px, the title bars half counted on either side.
centred() {
    local x y bx by
    read -r x y <<<"$(window_centre "$dialog")"
    read -r bx by <<<"$(window_centre "$backdrop")"
    (((x - bx) ** 2 + (y - by) ** 2 <= 16 ** 2))
}
eventually centred ||
    fail "the $stage dialog's centre ($(window_centre "$dialog")) is not the backdrop's" \
        "($(window_centre "$backdrop"))"
dialog_centre="$(window_centre "$dialog")"
if [[ "$stage" == welcome ]]; then
    xdotool key --clearmodifiers Return
else
    xdotool key --clearmodifiers alt+c
fi
wait_for_window "$next" >/dev/null
echo "ok: under $manager started at the $stage dialog, centred at ($dialog_centre)," \
    "a key press reached it"
