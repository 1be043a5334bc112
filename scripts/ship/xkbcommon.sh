# xkbcommon, static (sourced by scripts/ship.sh): Debian ships only the shared one.

step_xkbcommon() {
    build_library xkbcommon libxkbcommon '
        meson setup . $src --prefix=$prefix --libdir=lib --buildtype=release \
            -Ddefault_library=static -Denable-wayland=false -Denable-docs=false \
            -Denable-xkbregistry=false -Denable-tools=false -Denable-x11=true
        ninja -j $jobs
        DESTDIR=$stage ninja install'
}
