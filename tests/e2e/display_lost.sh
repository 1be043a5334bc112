#!/usr/bin/env bash
# The display goes away during the copy: the built Setup program, under an Xvfb of its own,
# installs a scratch copy of the example delivery whose source folder also holds Z, a folder
# served through FUSE (half_read_fs.py) of two small files and "half", which can be read only
# halfway. The copy goes in name order, so Z and "half" come last; once the copy holds half of
# "half" in its writer, the X server is killed. Setup must end with status 3
# and the line "the display went away" on stderr, without a crash, and the destination must
# hold only whole files: each equals its source, and no part of "half" is there under any name
# but a temporary file of the writer's own. With a compositor named (sway, weston), Setup runs
# on its XWayland, and the compositor is killed, which takes its X server with it.
#
#   display_lost.sh <Setup program> <example delivery> [sway|weston]
source "$(dirname "$0")/e2e_lib.sh"

compositor="${3:-}"
[[ -z "$compositor" ]] || require_compositor "$compositor"
require_windows_and_fuse
# A server of our own, which this test may end (weston runs in a window of it).
on_own_server -s 1280x1024x24 "$0" "$@"

setup="$(realpath "$1")"
example="$(realpath "$2")"

make_work e2e-display
setup_pid=""
setup_log="$work/setup.err"
fuse_pid=""
manager_pid=""
compositor_dir=""
mount_point="$work/delivery/Code/Z"
release="$work/release"
cleanup() {
    touch "$release"  # no read stays held
    kill_if_running "$setup_pid"
    if [[ -n "$fuse_pid" ]]; then
        fusermount -u -z "$mount_point" 2>/dev/null || true
        kill_if_running "$fuse_pid"
        wait "$fuse_pid" 2>/dev/null || true
    fi
    kill_if_running "$manager_pid"
    rm -rf "$compositor_dir"
}

display_server="$WITH_XVFB_PID"
if [[ -n "$compositor" ]]; then
    start_compositor "$compositor" "$work/compositor.log"
    display_server="$manager_pid"
fi

export QT_QPA_PLATFORM=xcb
cp -r "$example" "$work/delivery"
own_home
mkdir -p "$HOME/Desktop" "$mount_point"

start_half_read_fs "$mount_point" "$release"

destination="$(config_line "$work/delivery/SETUP.INI" 1)"
welcome_caption="$(config_line "$work/delivery/SETUP.TXT" 4)"
destination_caption="$(config_line "$work/delivery/SETUP.TXT" 6)"
progress_caption="$(config_line "$work/delivery/SETUP.TXT" 10)"
host_destination="$HOME/$(printf '%s' "${destination:3}" | tr '\\' '/')"

press_return() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key --clearmodifiers Return
}

# The size of the biggest file that Setup holds open for writing below the destination's Z:
# the writer's file has no name there until it is whole.
held_bytes() {
    local fd target size biggest=0
    for fd in /proc/"$setup_pid"/fd/*; do
        target="$(readlink "$fd" 2>/dev/null)" || continue
        [[ "$target" == "$host_destination/Z/"* ]] || continue
        size="$(stat -L -c %s "$fd" 2>/dev/null)" || continue
        ((size > biggest)) && biggest=$size
    done
    echo "$biggest"
}

cd "$work/delivery"
"$setup" 2>"$setup_log" >/dev/null &
setup_pid=$!

press_return "$(wait_for_window "$welcome_caption")"
press_return "$(wait_for_window "$destination_caption")"
wait_for_window "$progress_caption" >/dev/null

half=$((1 << 19))
for _ in $(seq 200); do
    (($(held_bytes) >= half)) && break
    kill -0 "$setup_pid" 2>/dev/null || fail "Setup ended during the copy: $(cat "$setup_log")"
    sleep 0.1
done
(($(held_bytes) >= half)) || fail "the copy never held half of Z/half"

kill -KILL "$display_server"
[[ -z "$compositor" ]] || wait "$display_server" 2>/dev/null || true  # ours: reaped quietly

# The worker's read of "half" stays in the kernel until the file system answers, so the process
# can end only after the release; the line comes first.
for _ in $(seq 200); do
    grep -q "the display went away" "$setup_log" && break
    kill -0 "$setup_pid" 2>/dev/null || break
    sleep 0.1
done
touch "$release"
status=0
wait "$setup_pid" || status=$?
setup_pid=""

remove_stale_display_files "$DISPLAY"

[[ "$status" -eq 3 ]] || fail "exit status $status, expected 3 ($(cat "$setup_log"))"
grep -qx "Setup: the display went away" "$setup_log" ||
    fail "stderr does not say that the display went away: $(cat "$setup_log")"

# What was copied before "half" is there, whole: every file of the source but "half" and those
# in folders whose names begin with a dot. A file of the writer may stay only under its
# temporary name.
source_tree="$work/delivery/Code"
(cd "$source_tree" && find . -mindepth 1 -type d -name '.*' -prune -o -type f -print | sort) |
    grep -vx './Z/half' >"$work/expected.list"
(cd "$host_destination" && find . -type f ! -name '.*.setup-partial-*' -print | sort) \
    >"$work/installed.list"
diff "$work/expected.list" "$work/installed.list" >"$work/diff.log" ||
    fail "the destination's files differ from the source's: $(cat "$work/diff.log")"
while IFS= read -r entry; do
    cmp -s "$source_tree/$entry" "$host_destination/$entry" || fail "$entry is not whole"
done <"$work/expected.list"
echo "ok: status 3, the line on stderr, $(wc -l <"$work/expected.list") whole files, no half file"
