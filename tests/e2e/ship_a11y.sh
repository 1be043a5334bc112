#!/usr/bin/env bash
# What a screen reader sees of the shipped file's welcome, through at-spi: the dialog with its
# caption and the role dialog, its icons named, the focus on a button; the bridge reaches the
# bus through the system's libdbus-1, which the file opens itself, and nothing else of the
# system's libraries (its X libraries among them) is opened beside the C library.
#
#   ship_a11y.sh <ship folder> <example delivery> <screenshot folder>
source "$(dirname "$0")/ship_lib.sh"
ship_args "$@"
command -v dbus-run-session >/dev/null || skip "dbus-run-session (package dbus-daemon) is not installed"
[[ -x /usr/libexec/at-spi-bus-launcher ]] || skip "at-spi2-core is not installed"
"$system_python" -c "import pyatspi" 2>/dev/null || skip "python3-pyatspi is not installed"
on_own_bus "$0" "$@"
on_own_display "$0" "$@"

make_work a11y
pids=()
setup_pid=""
cleanup() {
    for pid in "${pids[@]}" "$setup_pid"; do
        kill_if_running "$pid"
    done
}
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
# The program asks the session bus for the accessibility bus once, at its start.
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress         >/dev/null 2>&1 && break
    sleep 0.1
done
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
    fail "the accessibility bus did not start: $(cat "$work/bus.log")"
# The bridge's first calls to the bus come before the first window.
window_wait_tenths=300

compose_delivery "$example" "$ship" "$work/delivery"
mkdir -p "$work/home" "$shots"
setup_log="$work/setup.log"
# A desktop's environment names no platform (the test command's may name the offscreen one).
(cd "$work/delivery" && unset QT_QPA_PLATFORM && HOME="$work/home" QT_ACCESSIBILITY=1 \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec ./Setup >"$setup_log" 2>&1) &
setup_pid=$!
welcome="$(config_line "$work/delivery/SETUP.TXT" 4)"
wait_for_window "$welcome" >/dev/null
import -window root "$shots/welcome.png"
"$system_python" "$here/a11y.py" dialog "$welcome" || fail "the screen reader's view of the welcome is wrong"
focus="$("$system_python" "$here/a11y.py" focus)"
[[ "$focus" == "push button: OK" ]] || fail "the focus the screen reader sees is '$focus', not the OK button"
echo "focus: $focus"
# On a plain desktop too, with the system's X libraries at hand, nothing of them is opened.
sed -n 's|^[^/]*\(/.*\)$|\1|p' "/proc/$setup_pid/maps" | sort -u >"$work/maps"
grep -q '/libdbus-1\.so\.3[.0-9]*$' "$work/maps" ||
    fail "the screen reader's bridge did not open the system's libdbus-1"
mapfile -t dbus < <(dbus_closure /)
check_maps "$work/maps" '.*/delivery/Setup' "${dbus[@]}"
