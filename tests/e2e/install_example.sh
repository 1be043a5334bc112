#!/usr/bin/env bash
# The real-window installation: the built Setup program, under Xvfb, installs a scratch copy of
# the example delivery into a scratch home folder, driven only by key presses (Return on the
# welcome, Return on the destination, Return on the finished dialog). Then the files, the
# shortcut and the exit status are checked. A screenshot of each step goes to the given folder.
#
#   install_example.sh <Setup program> <example delivery> <screenshot folder> [<plain tree>]
# The installed files must equal the delivery's source folder, or the plain tree when given (the
# files of a compressed delivery expand to it). Setup starts in its copy of the delivery, or in
# $SETUP_START_FOLDER when set (where a file manager or autorun starts it).
source "$(dirname "$0")/e2e_lib.sh"
# Without a display, one of our own.
on_own_display "$0" "$@"

setup="$(realpath "$1")"
example="$(realpath "$2")"
shots="$3"
plain_tree="${4:+$(realpath "$4")}"
mkdir -p "$shots"
shots="$(realpath "$shots")"

make_work e2e
setup_pid=""
setup_log="$work/setup.log"
cleanup() { kill_if_running "$setup_pid"; }

export QT_QPA_PLATFORM=xcb

cp -r "$example" "$work/delivery"
own_home
mkdir -p "$HOME/Desktop"

source_folder="$(config_line "$work/delivery/SETUP.INI" 0)"
destination="$(config_line "$work/delivery/SETUP.INI" 1)"
shortcut_folder="$(config_line "$work/delivery/SETUP.INI" 3)"
shortcut_name="$(config_line "$work/delivery/SETUP.INI" 4)"
welcome_caption="$(config_line "$work/delivery/SETUP.TXT" 4)"
destination_caption="$(config_line "$work/delivery/SETUP.TXT" 6)"
finished_caption="$(config_line "$work/delivery/SETUP.TXT" 13)"
[[ "$destination" =~ ^[Cc]:\\ ]] || fail "the example's destination is not on drive C: ($destination)"
host_destination="$HOME/$(printf '%s' "${destination:3}" | tr '\\' '/')"

step=0
screenshot() {
    step=$((step + 1))
    sleep 0.3  # let the window paint
    import -window root "$shots/$(printf '%02d' "$step")-$1.png"
}

press_return() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key --clearmodifiers Return
}

cd "${SETUP_START_FOLDER:-$work/delivery}"
"$setup" >"$setup_log" 2>&1 &
setup_pid=$!

window="$(wait_for_window "$welcome_caption")"
screenshot welcome
press_return "$window"

window="$(wait_for_window "$destination_caption")"
screenshot destination
press_return "$window"

window="$(wait_for_window "$finished_caption")"
screenshot finished
press_return "$window"

status=0
wait "$setup_pid" || status=$?
setup_pid=""
[[ "$status" -eq 1 ]] || fail "exit status $status, expected 1 ($(cat "$setup_log"))"

# Every file and folder of the source, except folders whose names begin with a dot.
source_tree="$work/delivery/$source_folder"
expected_tree="${plain_tree:-$source_tree}"
(cd "$expected_tree" && find . -mindepth 1 -type d -name '.*' -prune -o -mindepth 1 -print | sort) \
    >"$work/expected.list"
(cd "$host_destination" && find . -mindepth 1 -print | sort) >"$work/installed.list"
diff "$work/expected.list" "$work/installed.list" >"$work/diff.log" ||
    fail "the installed tree differs: $(cat "$work/diff.log")"
while IFS= read -r entry; do
    if [[ -f "$expected_tree/$entry" ]]; then
        cmp -s "$expected_tree/$entry" "$host_destination/$entry" || fail "$entry differs"
    fi
done <"$work/expected.list"
[[ -s "$work/expected.list" ]] || fail "the example has no files"
if [[ "$shortcut_folder" != "NULL" ]]; then
    link="$(find "$HOME" -maxdepth 1 -iname "$shortcut_folder")/$shortcut_name.Lnk"
    [[ -L "$link" ]] || fail "no shortcut at $link"
    [[ "$(realpath "$link")" == "$(realpath "$host_destination")" ]] ||
        fail "the shortcut points at $(readlink "$link"), not at $host_destination"
fi
echo "installed $(find "$host_destination" -type f | wc -l) files; screenshots in $shots"
