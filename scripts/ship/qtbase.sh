# qtbase, static (sourced by scripts/ship.sh), from the sources' suite's package with Debian's
# patches, with Qt Test, which only the tests built in the root link. Without Xlib: with it, Qt
# opens the system's libXcursor, which brings the system's libX11 and libxcb beside the ones
# inside (DECISIONS.md, "Shipping"). The at-spi headers give it the screen reader's bridge, which
# reaches libdbus-1 by dlopen.

qt_options="-static -release -no-opengl -no-icu -qt-harfbuzz -qt-pcre -qt-zlib -qt-libpng \
-qt-libjpeg -bundled-xcb-xinput -xcb -no-xcb-xlib -fontconfig -system-freetype -dbus-runtime \
-feature-accessibility-atspi-bridge -no-glib -no-gtk -no-openssl -nomake examples -nomake tests \
-nomake benchmarks -no-feature-sql -no-feature-network -no-feature-printsupport \
-no-feature-concurrent -no-feature-vulkan"

step_qtbase() {
    build_library qtbase qt6-base "
        export PATH=/cache/$cmake_name/bin:\$PATH
        export PKG_CONFIG_PATH=/cache/$fontconfig_name/lib/pkgconfig:/cache/$xkbcommon_name/lib/pkgconfig
        \$src/configure -prefix \$prefix $qt_options \
            -- '-DCMAKE_PREFIX_PATH=/cache/$fontconfig_name;/cache/$xkbcommon_name'
        cmake --build . --parallel \$jobs
        DESTDIR=\$stage cmake --install .
        cp \$src/LICENSES/LGPL-3.0-only.txt \$src/LICENSES/GPL-3.0-only.txt \$stage\$prefix/" \
        "$cmake_key" "$xkbcommon_key" "$fontconfig_key"
}
