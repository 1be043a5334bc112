#!/bin/sh
# Starts Setup from its program folder, as a reader does from a file manager: in this folder,
# with the folder's own Qt, plugins and font, on the X display (XWayland on a Wayland desktop).
# Where Setup cannot run it says why instead of failing in the loader or in Qt.
# scripts/bundle.sh writes the glibc version below.
glibc_needed="@GLIBC_NEEDED@"

# A reader who double-clicked us has no terminal: the reason also goes to a desktop notice.
refuse() {
    echo "Setup: $*" >&2
    if [ ! -t 2 ]; then
        if command -v notify-send >/dev/null 2>&1; then
            notify-send "Setup cannot start" "$*" 2>/dev/null && exit 2
        fi
        if [ -n "${DISPLAY:-}" ] && command -v xmessage >/dev/null 2>&1; then
            xmessage -center "Setup cannot start: $*" 2>/dev/null
        fi
    fi
    exit 2
}

here="$(cd "$(dirname "$0")" && pwd)" || refuse "cannot find the folder it was started from"
program="$here/.setup"

case "$(uname -m)" in
    x86_64 | amd64) ;;
    *) refuse "this copy of Setup is built for 64-bit PCs (x86-64), not for $(uname -m)." ;;
esac

# "glibc 2.36" on a GNU system; nothing at all on musl and other C libraries.
libc="$(getconf GNU_LIBC_VERSION 2>/dev/null)" || libc=""
case "$libc" in
    "glibc "*) ;;
    *) refuse "it needs a Linux system with the GNU C library (glibc $glibc_needed or newer)." ;;
esac
have="${libc#glibc }"
have_major="${have%%.*}"
have_minor="${have#*.}"
have_minor="${have_minor%%.*}"
need_major="${glibc_needed%%.*}"
need_minor="${glibc_needed#*.}"
case "$have_major$have_minor" in
    '' | *[!0-9]*) refuse "cannot read the version of the C library ($libc)." ;;
esac
if [ "$have_major" -lt "$need_major" ] ||
    { [ "$have_major" -eq "$need_major" ] && [ "$have_minor" -lt "$need_minor" ]; }; then
    refuse "it needs glibc $glibc_needed or newer; this system has glibc $have."
fi

# A zip file, or a copy by a tool that drops modes, loses the run bit.
[ -x "$program/bin/Setup" ] ||
    refuse "its program $program/bin/Setup is not executable (copied without its run bits?)."

# Local displays (":0", "unix:0") are checked for their socket, in the file system or, where
# /proc tells, in the abstract name space; remote ones are left to the connection itself.
display_reachable() {
    case "$DISPLAY" in
        :* | unix:*) ;;
        *) return 0 ;;
    esac
    number="${DISPLAY#*:}"
    number="${number%%.*}"
    [ -S "/tmp/.X11-unix/X$number" ] && return 0
    [ -r /proc/net/unix ] || return 0
    # Only the shell's own reading: another library path may break grep and the like.
    while read -r line; do
        case "$line" in
            *" @/tmp/.X11-unix/X$number") return 0 ;;
        esac
    done </proc/net/unix
    return 1
}
if [ -z "${DISPLAY:-}" ]; then
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        refuse "it needs an X display, and this Wayland desktop offers none (XWayland is off)."
    fi
    refuse "it needs a graphical desktop, and no X display is set (DISPLAY is empty)."
fi
display_reachable || refuse "it cannot reach the X display $DISPLAY."

# Only the folder's own xcb plugin exists, also under XWayland; plugin folders of another Qt
# would load plugins that do not fit this Qt.
QT_QPA_PLATFORM=xcb
QT_IM_MODULE=compose
FONTCONFIG_FILE="$program/fontconfig/fonts.conf"
export QT_QPA_PLATFORM QT_IM_MODULE FONTCONFIG_FILE
unset QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE

cd "$here" || refuse "cannot enter its folder $here."
# Setup takes nothing from its command line (and Qt would read options from it).
exec "$program/bin/Setup"
