# Setup itself (sourced by scripts/ship.sh), against the root's static Qt; the libraries that
# Qt's targets name without their own dependencies come last from pkg-config, static, but for
# the C library's own. Built in a new folder each run, so that nothing of an earlier build is
# reused, and so that the bytes do not depend on the folder or the time: its path is mapped away,
# the time is the last commit's, the archives carry no dates. Warnings do not stop it: a
# publisher's newer compiler may warn where the development build's does not.

setup_libraries="xkbcommon-x11 xkbcommon xcb-image xcb-renderutil xcb-icccm xcb-keysyms xcb-util \
xcb-randr xcb-shm xcb-sync xcb-xfixes xcb-shape xcb-render xcb-xkb xcb fontconfig freetype2 libbsd"

# The time the build stands for: the caller's SOURCE_DATE_EPOCH, else the last commit's.
setup_epoch() {
    [[ -z "${SOURCE_DATE_EPOCH:-}" ]] || { echo "$SOURCE_DATE_EPOCH"; return; }
    git -C "$project" log -1 --format=%ct 2>/dev/null || echo 0
}

# Builds Setup into a new folder under builds/ and sets setup_tree to it (relative to the cache);
# the folder of the previous run stays for the tests that read its configuration (build-tree).
step_setup() {
    local epoch tree kept=()
    epoch="$(setup_epoch)"
    [[ -f "$cache/build-tree" ]] && kept=(! -path "$cache/$(cat "$cache/build-tree")")
    mkdir -p "$cache/builds"
    find "$cache/builds" -mindepth 1 -maxdepth 1 -name 'setup-*' "${kept[@]}" -exec rm -rf {} +
    tree="$(mktemp -d "$cache/builds/setup-XXXXXX")"
    setup_tree="builds/$(basename "$tree")"
    # Not a cache key (Setup is built every run) but the name its times are noted by.
    setup_key="$(key_of setup "$qtbase_key")"
    step_key="$setup_key"
    step_state="$run_state"
    local build="/cache/$setup_tree" prefixes="/cache/$qtbase_name;/cache/$fontconfig_name;/cache/$xkbcommon_name"
    inside "
        export PATH=/cache/$cmake_name/bin:\$PATH
        export PKG_CONFIG_PATH=/cache/$fontconfig_name/lib/pkgconfig:/cache/$xkbcommon_name/lib/pkgconfig
        export SOURCE_DATE_EPOCH=$epoch QT_RCC_SOURCE_DATE_OVERRIDE=$epoch
        extra=\"\$(pkg-config --static --libs $setup_libraries | tr ' ' '\n' |
            grep -v -x -e '-lm' -e '-lpthread' -e '-ldl' -e '-lrt' -e '-lc' -e '' | tr '\n' ' ')\"
        cmake -S /project -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
            -DSETUP_STATIC_QT=ON -DSETUP_SHIPPED=ON -DSETUP_WARNINGS_AS_ERRORS=OFF \
            '-DCMAKE_PREFIX_PATH=$prefixes' \
            -DCMAKE_PROJECT_INCLUDE=/project/scripts/ship/static-libraries.cmake \
            -DLIBRT=/usr/lib/x86_64-linux-gnu/librt.so \
            '-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$build=.' \
            '-DCMAKE_EXE_LINKER_FLAGS=-static-libstdc++ -static-libgcc -Wl,-Map=$build/Setup.map' \
            \"-DCMAKE_CXX_STANDARD_LIBRARIES=-Wl,-Bstatic \$extra -Wl,-Bdynamic\" >$build/configure.log ||
            { tail -n 30 $build/configure.log; exit 1; }
        cmake --build $build --target Setup -j $jobs >$build/build.log ||
            { grep -E -A5 'FAILED:|error:' $build/build.log | head -n 60; exit 1; }" ||
        fail "building Setup failed; its log is $cache/$setup_tree/build.log"
    say "Setup built with $(grep -c 'warning:' "$cache/$setup_tree/build.log" || true) compiler warnings"
    echo "$setup_tree" >"$cache/build-tree"
}
