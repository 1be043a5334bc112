# The opening of every test script of this folder (bash, sourced first, as
#   source "$(dirname "$0")/e2e_lib.sh"
# ): the strict mode, `here` (this folder), the helpers of window_lib.sh (among them the skips
# for the tools of real windows and the runs again on a display and a bus of the script's own),
# a scratch folder that goes at the exit, and a home of the script's own inside it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window_lib.sh"

# Makes the scratch folder $work (setup-<name>-XXXXXX under the temporary folder) and removes it
# at the exit, after the script's function `cleanup` where it has one: that may still need the
# folder (a FUSE folder inside it is unmounted first, a window manager writes its settings into
# the home there as it ends).
make_work() {  # <name>
    work="$(mktemp -d -t "setup-$1-XXXXXX")"
    trap '{ ! declare -F cleanup >/dev/null || cleanup || true; }; rm -rf "$work"' EXIT
}

# A home of the script's own in $work: HOME, XDG_CONFIG_HOME and a private XDG_RUNTIME_DIR, as a
# desktop session has, so that nothing of the machine's is read or written.
own_home() {
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}
