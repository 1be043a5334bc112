#!/usr/bin/env bash
# Builds the shipped Setup, one file that needs nothing of the system but glibc:
#
#   scripts/ship.sh <out-dir>
#
# writes <out-dir>/Setup, <out-dir>/autorun.sh and <out-dir>/LICENSES.txt. The program is built
# in a Debian 11 (bullseye) build root, so that it runs on that C library and every newer one,
# against a static qtbase made from Debian's own source package, with the xcb libraries,
# xkbcommon, fontconfig and freetype linked in. Every step is kept in
# ${XDG_CACHE_HOME:-~/.cache}/setup-ship/<what>-<version>, made in a .partial folder and renamed
# when whole, so a second run only builds Setup again. It needs root (debootstrap, chroot and
# mounts); SETUP_DEBIAN_MIRROR replaces the Debian mirror, SETUP_SHIP_JOBS the build's jobs.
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
packages=(build-essential ninja-build pkg-config meson bison dpkg-dev xz-utils perl python3
    libxcb1-dev libxcb-xkb-dev libxcb-icccm4-dev libxcb-image0-dev libxcb-keysyms1-dev
    libxcb-randr0-dev libxcb-render-util0-dev libxcb-render0-dev libxcb-shape0-dev
    libxcb-shm0-dev libxcb-sync-dev libxcb-xfixes0-dev libxcb-xinerama0-dev libxcb-util-dev
    libx11-dev libx11-xcb-dev libfontconfig-dev libfreetype-dev libbsd-dev libatspi2.0-dev)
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

# ---- qtbase, static, from bookworm's source package with Debian's patches; with Qt Test, which
# only the tests built in this root link
build_from_source qt6-base qtbase "
    export PATH=$cmake_bin:\$PATH
    export PKG_CONFIG_PATH=/cache/$xkb_name/lib/pkgconfig
    start=\$(date +%s)
    \$src/configure -prefix \$prefix -static -release -no-opengl -no-icu -qt-harfbuzz \
        -qt-pcre -qt-zlib -qt-libpng -qt-libjpeg -bundled-xcb-xinput -xcb -fontconfig \
        -system-freetype -dbus-runtime -no-glib -no-gtk -no-openssl -nomake examples \
        -nomake tests -nomake benchmarks -no-feature-sql -no-feature-network \
        -no-feature-printsupport -no-feature-concurrent \
        -no-feature-vulkan -- -DCMAKE_PREFIX_PATH=/cache/$xkb_name
    echo \"configure: \$((\$(date +%s) - start)) s\"
    cmake --build . --parallel $jobs
    echo \"build: \$((\$(date +%s) - start)) s\"
    DESTDIR=\$stage cmake --install .
    cp \$src/LICENSES/LGPL-3.0-only.txt \$src/LICENSES/GPL-3.0-only.txt \$stage\$prefix/"
qt_version="$built_version" qt_name="$built_name"

# ---- Setup, against that Qt; the libraries that Qt's targets name without their own
# dependencies come last from pkg-config, static, but for the C library's own.
libraries="xkbcommon-x11 xkbcommon x11-xcb x11 xcb-image xcb-renderutil xcb-icccm xcb-keysyms xcb-util \
    xcb-randr xcb-shm xcb-sync xcb-xfixes xcb-shape xcb-render xcb-xkb xcb fontconfig freetype2 libbsd"
build="/cache/setup-build"
# CMake's platform files set the suffixes after the command line, so they are set again once the
# project has begun: every library that Qt's targets look for is taken as an archive, but the C
# library's own.
cat >"$cache/static-libraries.cmake" <<'STATIC'
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
STATIC
say "building Setup in the build root"
timed "Setup build" inside "
    export PATH=$cmake_bin:\$PATH
    export PKG_CONFIG_PATH=/cache/$xkb_name/lib/pkgconfig
    extra=\"\$(pkg-config --static --libs $libraries | tr ' ' '\n' |
        grep -v -x -e '-lm' -e '-lpthread' -e '-ldl' -e '-lrt' -e '-lc' -e '' | tr '\n' ' ')\"
    cmake -S /project -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DSETUP_STATIC_QT=ON '-DCMAKE_PREFIX_PATH=/cache/$qt_name;/cache/$xkb_name' \
        -DCMAKE_PROJECT_INCLUDE=/cache/static-libraries.cmake \
        -DLIBRT=/usr/lib/x86_64-linux-gnu/librt.so \
        '-DCMAKE_EXE_LINKER_FLAGS=-static-libstdc++ -static-libgcc' \
        \"-DCMAKE_CXX_STANDARD_LIBRARIES=-Wl,-Bstatic \$extra -Wl,-Bdynamic\" >/cache/setup-configure.log
    cmake --build $build --target Setup -j $jobs"

# The tests that build the project again in this root find it here.
echo "$(basename "$root")" >"$cache/build-root"

# ---- the one file, and what goes beside it
mkdir -p "$out"
install -m 755 "$cache/setup-build/app/Setup" "$out/Setup"
strip --strip-all "$out/Setup"
install -m 755 "$project/scripts/bundle/autorun.sh" "$out/autorun.sh"
{
    echo "Setup contains the following software, under the licences below."
    echo
    echo "==== Qt $qt_version (qtbase), GNU Lesser General Public License v3"
    echo "Source: Debian's qt6-base source package $qt_version"
    echo
    cat "$cache/$qt_name/LGPL-3.0-only.txt"
    echo
    echo "==== The GNU General Public License v3, which the LGPL v3 above supplements"
    echo
    cat "$cache/$qt_name/GPL-3.0-only.txt"
    # The parts of qtbase under other licences (its bundled libraries), as Debian records them.
    for copyright in "$cache/src/qt6-base-$qt_version"/*/debian/copyright \
        "$cache/src/libxkbcommon-$xkb_version"/*/debian/copyright; do
        echo
        echo "==== $(basename "$(dirname "$(dirname "$copyright")")") (Debian's copyright file)"
        echo
        cat "$copyright"
    done
    for pkg in libxcb1 libxcb-icccm4 libxcb-image0 libxcb-keysyms1 libxcb-render-util0 libxcb-util1 \
        libx11-6 libx11-xcb1 libxau6 libxdmcp6 libbsd0 libmd0 libfontconfig1 libfreetype6 \
        libexpat1 libpng16-16 zlib1g libbrotli1 libuuid1 libstdc++6 libgcc-s1; do
        copyright="$root/usr/share/doc/$pkg/copyright"
        [[ -f "$copyright" ]] || continue
        echo
        echo "==== $pkg (Debian $suite)"
        echo
        cat "$copyright"
    done
} >"$out/LICENSES.txt"

# Nothing but the C library's own may be left for the system to provide.
foreign="$(readelf --dynamic "$out/Setup" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
    grep -v -E '^(libc|libm|libdl|libpthread|librt|ld-linux-x86-64)\.so\.[0-9]+$' || true)"
[[ -z "$foreign" ]] || fail "the program still needs the system's $(echo $foreign)"
glibc="$(readelf --version-info --wide "$out/Setup" | { grep -o 'Name: GLIBC_[0-9.]*' || true; } |
    sed 's/Name: GLIBC_//' | sort -t. -k1,1n -k2,2n -k3,3n | tail -n1)"
say "the one file: $(cd "$out" && pwd)/Setup, $(stat -c %s "$out/Setup") bytes, glibc $glibc or newer"
