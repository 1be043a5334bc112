#!/usr/bin/env bash
# Builds the shipped Setup, one file that needs nothing of the system but glibc:
#
#   scripts/ship.sh <out-dir>
#
# writes <out-dir>/Setup, <out-dir>/autorun.sh and <out-dir>/LICENSES.txt, the licences of what
# is inside as the linker's map names it. The program is built in a Debian 11 (bullseye) build
# root, so that it runs on that C library and every newer one, against a static qtbase made from
# Debian's own source package, with the xcb libraries, xkbcommon, a newer fontconfig, freetype and
# the dialog font inside. Every step is kept in
# ${XDG_CACHE_HOME:-~/.cache}/setup-ship/<what>-<version>, made in a .partial folder and renamed
# when whole, so a second run only builds Setup again. It needs root (debootstrap, chroot and
# mounts); SETUP_DEBIAN_MIRROR replaces the Debian mirror, SETUP_SHIP_JOBS the build's jobs,
# SETUP_SOURCE_OFFER the licences' sentence that says where Setup's own source is.
set -euo pipefail
project="$(cd "$(dirname "$0")/.." && pwd)"
[[ $# -eq 1 ]] || { echo "usage: scripts/ship.sh <out-dir>" >&2; exit 2; }
out="$1"

fail() {
    echo "ship: $*" >&2
    exit 1
}
say() { echo "ship: $*"; }

[[ "$(id -u)" -eq 0 ]] || fail "the build root needs root (debootstrap, chroot, mounts); run it with sudo"
for tool in debootstrap unshare chroot flock; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

suite=bullseye
sources_suite=bookworm
mirror="${SETUP_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
jobs="${SETUP_SHIP_JOBS:-8}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/setup-ship"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
exec 9>"$cache/.lock"
flock 9

# The build root's packages; a change of the list makes a new root.
packages=(build-essential ninja-build pkg-config meson bison gperf dpkg-dev xz-utils perl python3
    libxcb1-dev libxcb-xkb-dev libxcb-icccm4-dev libxcb-image0-dev libxcb-keysyms1-dev
    libxcb-randr0-dev libxcb-render-util0-dev libxcb-render0-dev libxcb-shape0-dev
    libxcb-shm0-dev libxcb-sync-dev libxcb-xfixes0-dev libxcb-xinerama0-dev libxcb-util-dev
    libx11-dev libx11-xcb-dev libfreetype-dev libexpat1-dev libbsd-dev libatspi2.0-dev
    fonts-liberation2 nettle-dev)
recipe="$(printf '%s\n' "$suite" "${packages[@]}" | sha256sum | cut -c1-10)"
root="$cache/root-$suite-$recipe"

timed() {
    local what="$1" start
    shift
    start="$(date +%s)"
    "$@"
    echo "$what: $(($(date +%s) - start)) s" | tee -a "$cache/times.log"
}

# Runs a bash script inside the root, with the cache at /cache and the project read-only at
# /project; the mounts live in a name space of their own and go with it.
inside() {
    unshare --mount --propagation private /bin/bash -euc '
        root="$1" cache="$2" project="$3"
        shift 3
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mkdir -p "$root/cache" "$root/project"
        mount --bind "$cache" "$root/cache"
        mount --bind "$project" "$root/project"
        mount -o remount,bind,ro "$root/project"
        cp /etc/resolv.conf "$root/etc/resolv.conf"
        exec chroot "$root" /usr/bin/env -i HOME=/root LC_ALL=C.UTF-8 \
            PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin /bin/bash -euo pipefail -c "$@"
    ' inside "$root" "$cache" "$project" "$@"
}

# ---- the build root: a bullseye with the compilers and the -dev packages, and the deb-src
# lines that the sources come from
make_root() {
    rm -rf "$root" "$root.partial"
    say "making the build root $root (debootstrap, a few minutes)"
    debootstrap --variant=minbase --include="$(
        IFS=,
        echo "${packages[*]}"
    )" "$suite" "$root.partial" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        fail "debootstrap failed: $(tail -n 20 "$cache/debootstrap.log")"
    cat >"$root.partial/etc/apt/sources.list.d/sources.list" <<SOURCES
deb-src $mirror $suite main
deb-src $mirror $sources_suite main
SOURCES
    root="$root.partial" inside 'apt-get update -q >/dev/null'
    touch "$root.partial/.complete"
    mv "$root.partial" "$root"
}
[[ -f "$root/.complete" ]] || timed "build root ($suite, debootstrap)" make_root

# The version of a source package in a suite, as apt would fetch it.
source_version() {
    inside "apt-get source --print-uris $1/$2 2>/dev/null" |
        sed -n "s/^'[^']*' $1_\([^ ]*\)\.dsc .*/\1/p"
}

# Fetches and unpacks a Debian source package into /cache/src/<name>-<version> (patched).
# $1 package, $2 suite, $3 version
fetch_source() {
    inside "
        dir=/cache/src/$1-$3
        [[ -f \$dir/.complete ]] && exit 0
        rm -rf \$dir.partial && mkdir -p \$dir.partial && cd \$dir.partial
        apt-get source -q $1/$2 >fetch.log 2>&1 || { tail -n 20 fetch.log; exit 1; }
        touch .complete && cd / && mv \$dir.partial \$dir"
}

# Each build installs under its final name in a staging folder, which becomes the cache entry
# when whole; the installed trees find their files relative to themselves or by that name.
# $1 cache name, $2 the build's commands (in the unpacked source, with $prefix and $stage)
build_cached() {
    local name="$1" commands="$2"
    [[ -f "$cache/$name/.complete" ]] && return 0
    say "building $name"
    inside "
        prefix=/cache/$name stage=/cache/$name.partial
        rm -rf \$stage /cache/builds/$name && mkdir -p \$stage /cache/builds/$name
        cd /cache/builds/$name
        ( $commands ) >/cache/builds/$name.log 2>&1 || { tail -n 40 /cache/builds/$name.log; exit 1; }
        mv \$stage\$prefix \$prefix.tmp && rm -rf \$stage && touch \$prefix.tmp/.complete
        rm -rf \$prefix && mv \$prefix.tmp \$prefix && rm -rf /cache/builds/$name" ||
        fail "building $name failed; its log is $cache/builds/$name.log"
}

# Builds a source package of the sources' suite into the cache entry <name>-<version>, once.
# $1 package, $2 the entry's name, $3 the build's commands (in a scratch folder, with $src the
# unpacked source, $prefix and $stage). Sets built_version and built_name for the caller.
build_from_source() {
    local package="$1" label="$2" commands="$3"
    built_version="$(source_version "$package" "$sources_suite")"
    [[ -n "$built_version" ]] || fail "no $package source in $sources_suite at $mirror"
    built_name="$label-$built_version"
    [[ -f "$cache/$built_name/.complete" ]] && return 0
    timed "$label source" fetch_source "$package" "$sources_suite" "$built_version"
    timed "$label build ($built_version)" build_cached "$built_name" "
        src=\$(find /cache/src/$package-$built_version -mindepth 1 -maxdepth 1 -type d)
        $commands"
}

# ---- CMake from bookworm (bullseye's is older than the project needs)
build_from_source cmake cmake "
    \$src/bootstrap --parallel=$jobs --prefix=\$prefix -- -DCMAKE_USE_OPENSSL=OFF \
        -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
    make -j $jobs
    make install DESTDIR=\$stage"
cmake_name="$built_name"
cmake_bin="/cache/$cmake_name/bin"

# ---- xkbcommon, static (Debian ships only the shared one)
build_from_source libxkbcommon xkbcommon "
    meson setup . \$src --prefix=\$prefix --libdir=lib --buildtype=release \
        -Ddefault_library=static -Denable-wayland=false -Denable-docs=false \
        -Denable-xkbregistry=false -Denable-tools=false -Denable-x11=true
    ninja -j $jobs
    DESTDIR=\$stage ninja install"
xkb_version="$built_version" xkb_name="$built_name"

# ---- fontconfig from bookworm, static: bullseye's 2.13 does not know the elements of newer
# systems' configuration ("unknown element reset-dirs" on Debian 12). It reads the system's
# /etc/fonts and keeps its cache where the system's does.
build_from_source fontconfig fontconfig "
    \$src/configure --prefix=\$prefix --sysconfdir=/etc --localstatedir=/var --enable-static \
        --disable-shared --disable-docs --disable-nls
    make -j $jobs
    make install DESTDIR=\$stage"
fontconfig_version="$built_version" fontconfig_name="$built_name"

# ---- qtbase, static, from bookworm's source package with Debian's patches, with Qt Test, which
# only the tests built in this root link. Without Xlib: with it, Qt opens the system's
# libXcursor, which brings the system's libX11 and libxcb beside the ones inside (DECISIONS.md,
# "Shipping"). The at-spi headers give it the screen reader's bridge,
# which reaches libdbus-1 by dlopen. The options and the libraries it is built on name the entry.
qt_options="-static -release -no-opengl -no-icu -qt-harfbuzz -qt-pcre -qt-zlib -qt-libpng \
    -qt-libjpeg -bundled-xcb-xinput -xcb -no-xcb-xlib -fontconfig -system-freetype -dbus-runtime \
    -feature-accessibility-atspi-bridge -no-glib -no-gtk -no-openssl -nomake examples \
    -nomake tests -nomake benchmarks -no-feature-sql -no-feature-network -no-feature-printsupport \
    -no-feature-concurrent -no-feature-vulkan"
qt_key="$(printf '%s\n' "$qt_options" "$xkb_name" "$fontconfig_name" | sha256sum | cut -c1-8)"
build_from_source qt6-base "qtbase-$qt_key" "
    export PATH=$cmake_bin:\$PATH
    export PKG_CONFIG_PATH=/cache/$fontconfig_name/lib/pkgconfig:/cache/$xkb_name/lib/pkgconfig
    start=\$(date +%s)
    \$src/configure -prefix \$prefix $qt_options \
        -- '-DCMAKE_PREFIX_PATH=/cache/$fontconfig_name;/cache/$xkb_name'
    echo \"configure: \$((\$(date +%s) - start)) s\"
    cmake --build . --parallel $jobs
    echo \"build: \$((\$(date +%s) - start)) s\"
    DESTDIR=\$stage cmake --install .
    cp \$src/LICENSES/LGPL-3.0-only.txt \$src/LICENSES/GPL-3.0-only.txt \$stage\$prefix/"
qt_version="$built_version" qt_name="$built_name"

# ---- Setup, against that Qt; the libraries that Qt's targets name without their own
# dependencies come last from pkg-config, static, but for the C library's own.
libraries="xkbcommon-x11 xkbcommon xcb-image xcb-renderutil xcb-icccm xcb-keysyms xcb-util \
    xcb-randr xcb-shm xcb-sync xcb-xfixes xcb-shape xcb-render xcb-xkb xcb fontconfig freetype2 libbsd"
# A build folder of each root and Qt: the libraries found at its configure are theirs.
build_name="setup-build-$recipe-$qt_key"
build="/cache/$build_name"
# CMake's platform files set the suffixes after the command line, so they are set again once the
# project has begun: every library that Qt's targets look for is taken as an archive, but the C
# library's own.
cat >"$cache/static-libraries.cmake" <<'STATIC'
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
STATIC
say "building Setup in the build root"
timed "Setup build" inside "
    export PATH=$cmake_bin:\$PATH
    export PKG_CONFIG_PATH=/cache/$fontconfig_name/lib/pkgconfig:/cache/$xkb_name/lib/pkgconfig
    extra=\"\$(pkg-config --static --libs $libraries | tr ' ' '\n' |
        grep -v -x -e '-lm' -e '-lpthread' -e '-ldl' -e '-lrt' -e '-lc' -e '' | tr '\n' ' ')\"
    cmake -S /project -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DSETUP_STATIC_QT=ON -DSETUP_SHIPPED=ON \
        '-DCMAKE_PREFIX_PATH=/cache/$qt_name;/cache/$fontconfig_name;/cache/$xkb_name' \
        -DCMAKE_PROJECT_INCLUDE=/cache/static-libraries.cmake \
        -DLIBRT=/usr/lib/x86_64-linux-gnu/librt.so \
        '-DCMAKE_EXE_LINKER_FLAGS=-static-libstdc++ -static-libgcc -Wl,-Map=$build/Setup.map' \
        \"-DCMAKE_CXX_STANDARD_LIBRARIES=-Wl,-Bstatic \$extra -Wl,-Bdynamic\" >/cache/setup-configure.log
    cmake --build $build --target Setup -j $jobs"

# ---- the licences of what is linked in: the archives that the linker took members from (its
# map), each by the Debian package it comes from
inside "
    grep -o '^/[^ (]*\\.a(' $build/Setup.map | sed 's/($//' | xargs -r realpath -s | sort -u \
        >$build/archives.txt
    grep '^/usr/' $build/archives.txt | xargs -r dpkg -S | cut -d: -f1 | sort -u >$build/packages.txt
    grep -q '^/cache/$qt_name/' $build/archives.txt"
linked_packages=($(cat "$cache/$build_name/packages.txt"))
[[ ${#linked_packages[@]} -gt 0 ]] || fail "the linker's map names no archive of the build root"
# Where the source of Setup itself is offered, in the publisher's words.
default_offer="Setup's source, with scripts/ship.sh that builds this file, is available from the
publisher of this copy."
source_offer="${SETUP_SOURCE_OFFER:-$default_offer}"
# The tests that build the project again in this root find it and Setup's build tree here.
echo "$(basename "$root")" >"$cache/build-root"
echo "$build_name" >"$cache/build-tree"

# ---- the one file, and what goes beside it
mkdir -p "$out"
install -m 755 "$cache/$build_name/app/Setup" "$out/Setup"
strip --strip-all "$out/Setup"
install -m 755 "$project/scripts/ship/autorun.sh" "$out/autorun.sh"
notice() {
    echo
    echo "==== $1"
    echo
    cat "$2"
}
{
    echo "Setup contains the following software, under the licences below."
    echo
    echo "Qt $qt_version (qtbase) is linked into Setup under the GNU Lesser General Public"
    echo "License v3. Its source is Debian's qt6-base source package $qt_version, with Debian's"
    echo "patches: https://snapshot.debian.org/package/qt6-base/${qt_version//+/%2B}/ or"
    echo "\`apt-get source qt6-base=$qt_version\` with a Debian $sources_suite deb-src line."
    echo "$source_offer"
    echo "To run Setup with a changed Qt, build that Qt in place of Debian's and run"
    echo "scripts/ship.sh of Setup's source again: it links Setup with it into a new file."
    notice "Qt $qt_version (qtbase): the GNU Lesser General Public License v3" \
        "$cache/$qt_name/LGPL-3.0-only.txt"
    notice "The GNU General Public License v3, which the LGPL v3 above supplements" \
        "$cache/$qt_name/GPL-3.0-only.txt"
    notice "Liberation Sans, the dialog font inside Setup (Debian's fonts-liberation2)" \
        "$root/usr/share/doc/fonts-liberation2/copyright"
    # qtbase's own parts under other licences (its bundled libraries), as Debian records them.
    for source in "qt6-base-$qt_version" "libxkbcommon-$xkb_version" \
        "fontconfig-$fontconfig_version"; do
        notice "${source%%-[0-9]*} (Debian's copyright file of its $sources_suite source)" \
            "$(find "$cache/src/$source" -mindepth 3 -maxdepth 3 -path '*/debian/copyright')"
    done
    for package in "${linked_packages[@]}"; do
        notice "$package (Debian $suite), linked in" "$root/usr/share/doc/$package/copyright"
    done
} >"$out/LICENSES.txt"

# Nothing but the C library's own may be left for the system to provide.
foreign="$(readelf --dynamic "$out/Setup" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
    grep -v -E '^(libc|libm|libdl|libpthread|librt|ld-linux-x86-64)\.so\.[0-9]+$' || true)"
[[ -z "$foreign" ]] || fail "the program still needs the system's $(echo $foreign)"
glibc="$(readelf --version-info --wide "$out/Setup" | { grep -o 'Name: GLIBC_[0-9.]*' || true; } |
    sed 's/Name: GLIBC_//' | sort -t. -k1,1n -k2,2n -k3,3n | tail -n1)"
say "the one file: $(cd "$out" && pwd)/Setup, $(stat -c %s "$out/Setup") bytes, glibc $glibc or newer"
