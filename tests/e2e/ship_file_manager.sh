#!/usr/bin/env bash
# The shipped file opened as a reader opens it in the file manager of Debian 11: pcmanfm, in a
# minimal bullseye system made with debootstrap and kept between runs, shows a folder that holds
# the file; it is selected and Return pressed. pcmanfm must ask whether to execute it ("Execute
# File"), and once answered, Setup must start (alone in its folder, it shows its box about the
# missing SETUP.INI). A position-independent build (the development build) is taken there for a
# shared library and gets the application chooser instead, which is what the check tells apart.
#
#   ship_file_manager.sh <ship folder> <position-independent build>
source "$(dirname "$0")/ship_lib.sh"
shipped="$1/Setup"
[[ -x "$shipped" ]] || skip "no shipped file at $shipped (e2e_ship_make did not build it)"
shipped="$(realpath "$shipped")"
position_independent="$(realpath "$2")"
needs_root_and_namespaces "making and entering the bullseye system with pcmanfm"
require_x_tools xprop:x11-utils
root="$(minimal_system bullseye pcmanfm pcmanfm)"
[[ -x "$root/usr/bin/pcmanfm" ]] || fail "the system $root has no pcmanfm"
# The system is made (the mirror may be needed); now the windows' own server and namespaces.
on_own_server_and_namespaces -s 1280x1024x24 "$0" "$@"

# Everything the inside sees is under /tmp, which the system borrows from the host.
export TMPDIR=/tmp
make_work file-manager
manager_pid=""
program_pid=""
cleanup() {
    [[ -z "$program_pid" ]] || kill "$program_pid" 2>/dev/null || true
    # Not waited for yet, so still this shell's child, whose number no other process can have.
    [[ -z "$manager_pid" ]] || kill -KILL "$manager_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
printf '#!/bin/sh\nexec pcmanfm "$PWD"\n' >"$work/inside.sh"
chmod +x "$work/inside.sh"
export SETUP_CHROOT="$root" SETUP_INSIDE="$work/inside.sh" HOME="$work/home"
mkdir -p "$HOME"

# The visible window of this class with exactly this title, if there is one (one look).
window_of() {  # <title> <WM_CLASS instance>
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null || true); do
        [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == "$1" ]] &&
            xprop -id "$id" WM_CLASS 2>/dev/null | grep -q "= \"$2\"" && { echo "$id"; return 0; }
    done
    return 0
}
# Waits for the first of the titles to appear in the class, for up to <tenths> of a second; sets
# found_title and found_window, or fails where none appeared.
look_for_one_of() {  # <tenths> <WM_CLASS instance> <title>...
    local tenths="$1" class="$2" title id
    shift 2
    for _ in $(seq "$tenths"); do
        kill -0 "$manager_pid" 2>/dev/null || fail "pcmanfm ended: $(tail -n 5 "$work/pcmanfm.log")"
        for title in "$@"; do
            id="$(window_of "$title" "$class")"
            [[ -z "$id" ]] || { found_title="$title" found_window="$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
wait_for_one_of() {  # <WM_CLASS instance> <title>...
    look_for_one_of 200 "$@" || fail "no window of $1 titled $(printf "'%s' " "${@:2}")appeared"
}
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }

# Opens a folder that holds the program as Setup in pcmanfm and the file in it; sets found_title
# and found_window to the window pcmanfm answers with.
open_in_file_manager() {  # <name> <program>
    local folder="$work/$1/disc"
    mkdir -p "$folder"
    cp "$2" "$folder/Setup"
    chmod 755 "$folder/Setup"
    (cd "$folder" && exec "$here/chroot_setup.sh") >"$work/pcmanfm.log" 2>&1 &
    manager_pid=$!
    wait_for_one_of pcmanfm disc
    # The folder's one item takes the cursor, and Return opens it. The folder is listed after
    # its window is shown: a key pressed before that finds no item, and is pressed again.
    local window="$found_window"
    for _ in $(seq 5); do
        focus "$window"
        xdotool key Down Return
        look_for_one_of 40 pcmanfm "Execute File" "Choose Application" && return 0
    done
    fail "pcmanfm answered Return on the file with no window"
}
# Its dialogs run a loop of their own, in which it does not end on SIGTERM.
end_file_manager() {
    kill -KILL "$manager_pid" 2>/dev/null || true
    wait "$manager_pid" 2>/dev/null || true
    manager_pid=""
}

open_in_file_manager shipped "$shipped"
[[ "$found_title" == "Execute File" ]] ||
    fail "pcmanfm offers '$found_title' for the shipped file, not to execute it"
echo "ok: pcmanfm asks whether to execute the shipped file"
# Its default answer executes it; Setup's own window says it runs.
focus "$found_window"
xdotool key Return
for _ in $(seq 200); do
    program_window="$(window_of Setup Setup)"
    [[ -n "$program_window" ]] && break
    sleep 0.1
done
[[ -n "${program_window:-}" ]] || fail "no window of Setup appeared once pcmanfm executed it"
program_pid="$(xprop -id "$program_window" _NET_WM_PID | sed -n 's/.*= //p')"
echo "ok: executed from pcmanfm, Setup shows its window (process $program_pid)"
kill "$program_pid" 2>/dev/null || true
program_pid=""
end_file_manager

# The contrast: where the same steps meet a position-independent file, pcmanfm does not offer it.
type="$(od -An -t u2 -j 16 -N 2 "$position_independent" | tr -d ' ')"
if [[ "$type" != 3 ]]; then
    echo "no contrast: $position_independent is not position-independent (ELF type $type)"
    exit 0
fi
open_in_file_manager position-independent "$position_independent"
[[ "$found_title" == "Choose Application" ]] ||
    fail "pcmanfm offers '$found_title' for a position-independent file: the check tells nothing apart"
echo "ok: a position-independent build gets pcmanfm's application chooser instead"
end_file_manager
