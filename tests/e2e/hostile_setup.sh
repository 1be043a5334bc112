#!/bin/sh
# Starts the shipped Setup of the current folder (a delivery) in a hostile environment: another
# "Qt" and "xcb" first on the library path (files of the libraries' names that are no libraries
# at all), a plugin path whose xcb plugin is no plugin, a Wayland session (with XWayland's
# DISPLAY) whose platform is asked for, a font configuration that is none. The decoys are in
# $SETUP_DECOYS; the memory map goes to $SETUP_MAPS.
# Before the hostile environment, which would break the tools of the recorder too.
"$(dirname "$0")/record_maps.sh" $$ "$SETUP_MAPS" &

LD_LIBRARY_PATH="$SETUP_DECOYS/lib"
QT_PLUGIN_PATH="$SETUP_DECOYS/plugins"
QT_QPA_PLATFORM_PLUGIN_PATH="$SETUP_DECOYS/plugins/platforms"
QT_QPA_PLATFORM=wayland
WAYLAND_DISPLAY=wayland-0
XDG_SESSION_TYPE=wayland
FONTCONFIG_FILE="$SETUP_DECOYS/fonts.conf"
export LD_LIBRARY_PATH QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_PLATFORM WAYLAND_DISPLAY \
    XDG_SESSION_TYPE FONTCONFIG_FILE
exec "$PWD/Setup"
