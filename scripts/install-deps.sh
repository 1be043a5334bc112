#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all are present it only
# checks, and it runs apt-get update only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev libgl-dev
    libgtest-dev
    libmspack-dev mscompress
    nettle-dev
    fontconfig fonts-liberation fonts-liberation2
    patchelf debootstrap fuseiso xorriso wget util-linux iproute2
    xvfb xdotool x11-utils imagemagick python3 libxcb1-dev libfontconfig-dev
    openbox dbus-daemon at-spi2-core python3-pyatspi
    clang-14 clang-format libclang-rt-14-dev
    dosfstools fusefat python3-fusepy
    # the window managers of the real-window matrix
    xfwm4 mutter metacity kwin-x11 icewm fluxbox i3-wm herbstluftwm cwm jwm bspwm twm xmonad
    # and the Wayland compositors, through their XWayland
    sway weston xwayland grim x11-xserver-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
