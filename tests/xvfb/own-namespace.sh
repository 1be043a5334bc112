#!/usr/bin/env bash
# Runs a command in a network and a mount namespace of its own, so that the X servers and
# compositors it starts meet no other X server of the machine: X's abstract sockets belong to the
# network namespace, and the command gets a /tmp of its own that lends it every entry of the
# host's /tmp but the X sockets' folder and the display lock files, so that a number is free
# exactly when no server of the command holds it. Loopback is brought up. Where the namespaces
# cannot be made (not root, none allowed), the command runs as it is, and stderr says so.
#
#   own-namespace.sh command [arguments...]
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: own-namespace.sh command..." >&2; exit 2; }

if [[ "$1" != --inside ]]; then
    # A command already inside (a script that starts another real-window script) stays there.
    [[ -z "${SETUP_OWN_NAMESPACE:-}" ]] || exec "$@"
    reason=""
    if [[ "$(id -u)" != 0 ]]; then
        reason="not root"
    elif ! command -v ip >/dev/null; then
        reason="no ip (package iproute2) to bring up loopback"
    elif ! unshare --net --mount true 2>/dev/null; then
        reason="unshare --net --mount is refused"
    fi
    if [[ -n "$reason" ]]; then
        echo "own-namespace: $reason; running beside the machine's other X servers" >&2
        exec "$@"
    fi
    export SETUP_OWN_NAMESPACE=1
    exec unshare --net --mount --propagation private -- "$0" --inside "$@"
fi
shift

ip link set lo up
# The current folder keeps the host's /tmp at hand once the new one covers it.
back="$PWD"
cd /tmp
mount -t tmpfs -o mode=1777 own-tmp /tmp
mkdir -m 1777 /tmp/.X11-unix
# Relative and not canonicalized, the name reaches the host's entry, not the new one. An entry
# that goes away meanwhile belongs to another program: it is left out.
lend() {  # <entry>
    mount --no-canonicalize --rbind "$1" "/tmp/$1" 2>/dev/null || rm -df "/tmp/$1"
}
shopt -s dotglob nullglob
for entry in *; do
    case "$entry" in
        .X11-unix | .X*-lock | .tX*-lock | .own-runtime) continue ;;
    esac
    if [[ -L "$entry" ]]; then
        cp -P "$entry" "/tmp/$entry" 2>/dev/null || true
    elif [[ -d "$entry" ]]; then
        if mkdir "/tmp/$entry" 2>/dev/null; then lend "$entry"; fi
    elif : 2>/dev/null >"/tmp/$entry"; then
        lend "$entry"
    fi
done
shopt -u dotglob nullglob
# Every command in here has display :0, and a session's files named by the display (the
# accessibility bus's socket) go to the runtime folder, or the home's cache without one.
export XDG_RUNTIME_DIR=/tmp/.own-runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$back"
exec "$@"
