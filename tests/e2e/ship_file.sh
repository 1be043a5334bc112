#!/usr/bin/env bash
# The shipped file and what goes beside it: one stripped program that needs nothing of the
# system but the C library's own libraries, of glibc 2.30 or older, with nothing of the build
# machine inside; beside it only autorun.sh and one text of the licences (Qt's LGPL, the fonts'
# OFL). Where it cannot start (no display, a display that does not answer, Wayland without
# XWayland) it says why on stderr, its name first, and ends with a status that is neither of
# its own (0, 1) nor the abort of a library (134).
#
#   ship_file.sh <ship folder> <example delivery> <screenshot folder> <path>...
# The paths (build and source trees of the host) must not occur inside the file.
source "$(dirname "$0")/ship_lib.sh"
ship_args "$@"
shift 3
setup="$ship/Setup"

make_work ship-file

# ---- the file
needed="$(readelf --dynamic "$setup" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')"
[[ -n "$needed" ]] || fail "Setup needs no library at all: not a dynamic program of this system"
foreign="$(grep -vxE '(libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1|ld-linux-x86-64\.so\.2)' \
    <<<"$needed" || true)"
[[ -z "$foreign" ]] || fail "Setup needs the system's $(echo $foreign)"
readelf --dynamic "$setup" | grep -qE '\((RPATH|RUNPATH)\)' && fail "Setup has a run path"
readelf --sections --wide "$setup" | grep -qF ' .symtab ' && fail "Setup is not stripped"
floor="$(readelf --version-info --wide "$setup" | grep -o 'Name: GLIBC_[0-9.]*' |
    sed 's/Name: GLIBC_//' | sort -u -t. -k1,1n -k2,2n -k3,3n | tail -n1)"
[[ -n "$floor" ]] || fail "Setup names no glibc version"
[[ "$(printf '%s\n' "$floor" 2.30 | sort -t. -k1,1n -k2,2n -k3,3n | tail -n1)" == 2.30 ]] ||
    fail "Setup needs glibc $floor; Debian 11 has 2.31, and the floor is 2.30"
for path in "$@"; do
    grep -qF "$(realpath "$path")" "$setup" && fail "the build machine's path $path is inside Setup"
done
echo "Setup: $(stat -c %s "$setup") bytes, needs $(echo $needed), glibc $floor or newer"

# ---- beside it: autorun.sh and one text of the licences, nothing hidden
mapfile -t entries < <(cd "$ship" && ls -A)
[[ ${#entries[@]} -eq 3 ]] || fail "beside Setup there must be autorun.sh and the licences: ${entries[*]}"
[[ -x "$ship/autorun.sh" ]] || fail "autorun.sh is not executable"
licences="$(cd "$ship" && ls -A | grep -vx -e Setup -e autorun.sh)"
[[ -f "$ship/$licences" ]] || fail "the licences ($licences) are not a file"
for licence in "GNU LESSER GENERAL PUBLIC LICENSE" "SIL OPEN FONT LICENSE" "Liberation Sans"; do
    grep -qi "$licence" "$ship/$licences" || fail "$licences lacks the $licence"
done
echo "beside it: autorun.sh and $licences"

# ---- refusals: the program's own message and status, and no abort
expect_refusal() {
    local what="$1"
    shift
    local status=0
    # No platform named, as on a desktop (the test command's environment may name the offscreen one).
    (cd "$work" && timeout 20 env -u QT_QPA_PLATFORM "$@" "$setup") >"$work/out.log" 2>"$work/err.log" </dev/null ||
        status=$?
    [[ "$status" -ne 124 ]] || fail "$what: Setup did not end within 20 s"
    [[ "$status" -ne 0 && "$status" -ne 1 && "$status" -ne 134 ]] ||
        fail "$what: status $status ($(cat "$work/err.log"))"
    [[ "$(head -c 7 "$work/err.log")" == "Setup: " ]] ||
        fail "$what: stderr does not begin with 'Setup: ': $(cat "$work/err.log")"
    echo "refused, $what (status $status): $(head -n 1 "$work/err.log")"
}
# A display number that no server has: no socket in /tmp/.X11-unix nor in the abstract space.
free_display=4242
while [[ -e "/tmp/.X11-unix/X$free_display" ]] || grep -q "@/tmp/.X11-unix/X$free_display\$" /proc/net/unix; do
    free_display=$((free_display + 1))
done
expect_refusal "no display" -u DISPLAY -u WAYLAND_DISPLAY
expect_refusal "a display that does not answer" -u WAYLAND_DISPLAY DISPLAY=":$free_display"
expect_refusal "Wayland without XWayland" -u DISPLAY WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland
# A server that takes the connection and never answers (a stopped one): the program must not wait
# for it for ever.
silent_display=$((free_display + 1))
while [[ -e "/tmp/.X11-unix/X$silent_display" ]] || grep -q "@/tmp/.X11-unix/X$silent_display\$" /proc/net/unix; do
    silent_display=$((silent_display + 1))
done
"$system_python" -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
s.listen(8)
open(sys.argv[2], "w").close()
held = []
while True:
    held.append(s.accept()[0])
' "$silent_display" "$work/listening" &
silent_pid=$!
cleanup() { kill "$silent_pid" 2>/dev/null; }
for _ in $(seq 50); do
    [[ -e "$work/listening" ]] && break
    sleep 0.1
done
[[ -e "$work/listening" ]] || fail "the silent display did not start"
expect_refusal "a display that takes the connection and never answers" -u WAYLAND_DISPLAY \
    DISPLAY=":$silent_display"
