#!/bin/sh
# The desktop offers to run this file when the book's disc is inserted: it starts Setup from
# the disc's root.
here="$(dirname "$0")"
if [ -f "$here/Setup" ] && [ ! -x "$here/Setup" ]; then
    # A disc mounted noexec refuses every program on it, and the shell would only say
    # "Permission denied": the reader is told why and what to do.
    reason="the disc is mounted without the right to run programs (noexec). Copy the disc's folder to your home folder and run Setup there, or mount the disc again with the exec option."
    echo "Setup: $reason" >&2
    text="Setup cannot start: $reason"
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        if command -v zenity >/dev/null 2>&1; then
            zenity --error --no-markup --title="Setup cannot start" --text="$text" >/dev/null 2>&1
        elif command -v kdialog >/dev/null 2>&1; then
            kdialog --title "Setup cannot start" --error "$text" >/dev/null 2>&1
        fi
    fi
    exit 126
fi
exec "$here/Setup"
