#!/usr/bin/env bash
# The shipped file in a hostile environment (hostile_setup.sh: decoy Qt, X and font libraries
# first on LD_LIBRARY_PATH, a broken plugin path, Wayland asked for, a broken FONTCONFIG_FILE)
# installs the example, driven by key presses, and maps nothing of the system but the C
# library's own libraries and libdbus-1 with what it needs (the screen reader's bridge).
#
#   ship_hostile.sh <ship folder> <example delivery> <screenshot folder>
source "$(dirname "$0")/ship_lib.sh"
ship_args "$@"

make_work hostile

# The names a system's own Qt and its X and font libraries have, none of them a library.
mkdir -p "$work/decoys/lib" "$work/decoys/plugins/platforms" "$work/decoys/plugins/platforminputcontexts"
for lib in libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6 libQt6DBus.so.6 libQt6XcbQpa.so.6 \
    libxcb.so.1 libxcb-xkb.so.1 libxcb-icccm.so.4 libxcb-cursor.so.0 libX11.so.6 libX11-xcb.so.1 \
    libXcursor.so.1 libXrender.so.1 libXfixes.so.3 libXi.so.6 libxkbcommon.so.0 \
    libxkbcommon-x11.so.0 libfontconfig.so.1 libfreetype.so.6 libharfbuzz.so.0 libpng16.so.16 \
    libz.so.1 libexpat.so.1 libpcre2-16.so.0 libstdc++.so.6 libgcc_s.so.1 libGL.so.1 libEGL.so.1; do
    echo "not a library" >"$work/decoys/lib/$lib"
done
for plugin in platforms/libqxcb.so platforms/libqwayland-generic.so \
    platforminputcontexts/libcomposeplatforminputcontextplugin.so; do
    echo "not a plugin" >"$work/decoys/plugins/$plugin"
done
echo "not a font configuration" >"$work/decoys/fonts.conf"

compose_delivery "$example" "$ship" "$work/delivery"
export SETUP_MAPS="$work/maps" SETUP_DECOYS="$work/decoys"
"$here/install_example.sh" "$here/hostile_setup.sh" "$work/delivery" "$shots" ||
    fail "the installation in the hostile environment failed"
mapfile -t dbus < <(dbus_closure /)
check_maps "$SETUP_MAPS" '.*/setup-e2e-[^/]*/delivery/Setup' "${dbus[@]}"
