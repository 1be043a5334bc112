#!/usr/bin/env bash
# A screen Setup cannot paint on (8-bit PseudoColor) is refused before any window, in one line
# "Setup: ..." on stderr with status 2; a 16-bit true-colour screen is painted on: the welcome
# appears and no paint fails.
#
#   screen_depth.sh <Setup program> <example delivery>
source "$(dirname "$0")/e2e_lib.sh"
require_x_tools
setup="$(realpath "$1")"
example="$(realpath "$2")"
make_work screen-depth
cp -r "$example" "$work/delivery"
own_home
export QT_QPA_PLATFORM=xcb

# On one Xvfb of the given depth: Setup's status, stderr, and whether the welcome appeared.
cat >"$work/run.sh" <<'RUN'
source "$1"
cd "$2"
"$3" >/dev/null 2>"$4/err" &
setup_pid=$!
welcome="$(config_line SETUP.TXT 4)"
shown=""
for _ in $(seq 100); do
    kill -0 "$setup_pid" 2>/dev/null || break
    [[ -n "$(find_window "$welcome")" ]] && { shown=1; sleep 1; break; }
    sleep 0.1
done
[[ -n "$shown" ]] && kill "$setup_pid"
status=0
wait "$setup_pid" || status=$?
echo "${shown:-none} $status" >"$4/result"
RUN

for depth in 8 16; do
    "$here/../xvfb/with-xvfb.sh" -s "1280x1024x$depth" \
        bash "$work/run.sh" "$here/window_lib.sh" "$work/delivery" "$setup" "$work"
    read -r shown status <"$work/result"
    if [[ "$depth" == 8 ]]; then
        [[ "$shown" == none ]] || fail "a window appeared on the 8-bit screen"
        [[ "$status" == 2 ]] || fail "status $status on the 8-bit screen, not 2: $(cat "$work/err")"
        [[ "$(wc -l <"$work/err")" == 1 ]] || fail "not one line on the 8-bit screen: $(cat "$work/err")"
        grep -qE '^Setup: .*8-bit.*cannot draw' "$work/err" ||
            fail "the line does not say why: $(cat "$work/err")"
        echo "ok: 8-bit screen refused: $(cat "$work/err")"
    else
        [[ "$shown" == 1 ]] || fail "no welcome on the 16-bit screen (status $status): $(cat "$work/err")"
        ! grep -q "Paint device returned engine == 0" "$work/err" ||
            fail "painting failed on the 16-bit screen: $(grep -m1 Paint "$work/err")"
        echo "ok: 16-bit screen painted on"
    fi
done
