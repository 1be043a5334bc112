#!/usr/bin/env bash
# The project's tests built and run where the shipped file is built: in the bullseye build root
# of scripts/ship.sh (its compiler, its C library, its static Qt with the offscreen platform
# linked into the tests), every test but the real-window ones passes. The root is used as it is,
# under two overlays: the test packages, installed once and kept in
# ${XDG_CACHE_HOME:-~/.cache}/setup-tests, and the run's own scratch layer, which goes with it.
#
#   ship_root_tests.sh <source tree> <jobs>
source "$(dirname "$0")/ship_lib.sh"
source_tree="$(realpath "$1")"
jobs="$2"

needs_root_and_namespaces "entering the build root"
ship_cache="${XDG_CACHE_HOME:-$HOME/.cache}/setup-ship"
[[ -f "$ship_cache/build-root" ]] || skip "no build root of the shipped file (e2e_ship_make made none)"
root="$ship_cache/$(cat "$ship_cache/build-root")"
[[ -f "$root/.complete" ]] || fail "the build root $root is not whole"
[[ -f "$ship_cache/build-tree" ]] || skip "no build tree of the shipped file (e2e_ship_make made none)"
ship_build="$ship_cache/$(cat "$ship_cache/build-tree")/CMakeCache.txt"
[[ -f "$ship_build" ]] || fail "the shipped file's build tree has no CMakeCache.txt"
grep -q overlay /proc/filesystems || skip "the kernel has no overlay file system"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$ship_build"; }
cmake_bin="$(dirname "$(cache_value CMAKE_COMMAND)")"
qt="$(cache_value CMAKE_PREFIX_PATH | tr ';' '\n' | grep '/qtbase-')"
[[ -d "$ship_cache/${qt#/cache/}/lib/cmake/Qt6Test" ]] ||
    fail "the build root's Qt ($ship_cache/${qt#/cache/}) has no Qt Test: an older scripts/ship.sh made it; remove it, and the next run builds it again"

# The packages the tests need beside the build root's (scripts/install-deps.sh has the host's);
# GoogleTest comes from the sources' suite, since bullseye's is older than the tests need.
packages=(mscompress libmspack-dev python3 python3-fusepy fuse fusefat dosfstools
    fontconfig fonts-liberation fonts-liberation2)
tests_cache="${XDG_CACHE_HOME:-$HOME/.cache}/setup-tests"
recipe="$(printf '%s\n' "$(basename "$root")" "${packages[@]}" googletest/bookworm | sha256sum | cut -c1-10)"
layer="$tests_cache/bullseye-tests-$recipe"
mkdir -p "$tests_cache"
run="$(mktemp -d "$tests_cache/run-XXXXXX")"
trap 'rm -rf "$run"' EXIT

# Runs a bash script in the root with the given layers on top (lowest last), the ship cache at
# /cache and the project read-only at /project; the mounts go with the name space.
#   in_root <upper> "<lower>:<lower>..." <script>
in_root() {
    unshare --mount --propagation private /bin/bash -euc '
        upper="$1" lowers="$2" cache="$3" project="$4" merged="$5"
        shift 5
        mkdir -p "$upper/data" "$upper/work" "$merged"
        mount -t overlay overlay -o "lowerdir=$lowers,upperdir=$upper/data,workdir=$upper/work" "$merged"
        mount -t proc proc "$merged/proc"
        mount --rbind /dev "$merged/dev"
        mount -t sysfs sysfs "$merged/sys"
        mount -t tmpfs tmpfs "$merged/tmp"
        mkdir -p "$merged/cache" "$merged/project"
        mount --bind "$cache" "$merged/cache"
        mount --bind "$project" "$merged/project"
        mount -o remount,bind,ro "$merged/project"
        cp /etc/resolv.conf "$merged/etc/resolv.conf"
        exec chroot "$merged" /usr/bin/env -i HOME=/root LC_ALL=C.UTF-8 TMPDIR=/tmp \
            PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin /bin/bash -euo pipefail -c "$@"
    ' in_root "$1" "$2" "$ship_cache" "$source_tree" "$run/merged" "$3"
}

(
    flock 9
    [[ -f "$layer/.complete" ]] && exit 0
    wget -q -T 20 -t 1 --spider "$mirror/dists/bullseye/Release" || exit 77
    rm -rf "$layer" "$layer.partial"
    echo "adding the test packages to the build root in $layer"
    in_root "$layer.partial" "$root" "
        apt-get update -q >/dev/null
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ${packages[*]}
        apt-get clean
        export PATH=$cmake_bin:\$PATH
        cd /tmp && apt-get source -q googletest/bookworm
        cmake -S /tmp/googletest-*/ -B /tmp/googletest-build -G Ninja -DCMAKE_BUILD_TYPE=Release
        cmake --build /tmp/googletest-build -j $jobs
        cmake --install /tmp/googletest-build --prefix /usr/local" >"$layer.log" 2>&1 ||
        { tail -n 20 "$layer.log" >&2; exit 1; }
    rm -rf "$layer.partial/work"
    touch "$layer.partial/.complete"
    mv "$layer.partial" "$layer"
) 9>"$layer.lock" || {
    [[ $? -eq 77 ]] && skip "the Debian mirror $mirror is not reachable, so the test packages cannot be added"
    fail "adding the test packages failed (its log is $layer.log)"
}

# The shipped file's own configuration (Qt, the static libraries, the run-time library flags), with
# the tests on.
options=()
for name in CMAKE_PREFIX_PATH CMAKE_PROJECT_INCLUDE LIBRT CMAKE_EXE_LINKER_FLAGS \
    CMAKE_CXX_STANDARD_LIBRARIES SETUP_STATIC_QT; do
    value="$(cache_value "$name")"
    # The shipped file's link map is the licences' source: no test program may write over it.
    [[ "$name" == CMAKE_EXE_LINKER_FLAGS ]] && value="$(sed 's/ *-Wl,-Map=[^ ]*//' <<<"$value")"
    options+=("$(printf '%q' "-D$name=$value")")
done
echo "building the project with its tests in $(basename "$root") (bullseye)"
status=0
in_root "$run/scratch" "$layer/data:$root" "
    export PATH=$cmake_bin:\$PATH
    cmake -S /project -B /tmp/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
        ${options[*]} >/tmp/configure.log 2>&1 || { tail -n 30 /tmp/configure.log; exit 1; }
    cmake --build /tmp/build -j $jobs -- -k 0 >/tmp/build.log 2>&1 || { grep -E -A3 'FAILED:|error:' /tmp/build.log | head -n 60; exit 1; }
    cd /tmp/build
    QT_QPA_PLATFORM=offscreen ctest -LE e2e -j $jobs --timeout 600 --output-on-failure >/tmp/ctest.log 2>&1 ||
        { grep -m 10 -A40 -E '\*\*\*(Failed|Exception|Timeout)|Not Run' /tmp/ctest.log | head -n 200
          sed -n '/tests passed/,\$p' /tmp/ctest.log; exit 1; }
    grep -E 'tests passed|Total Test time' /tmp/ctest.log
    sed -n '/The following tests did not run/,/^\$/p' /tmp/ctest.log" || status=$?
[[ "$status" -eq 0 ]] || fail "the tests built in the bullseye root did not all pass"
