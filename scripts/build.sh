#!/usr/bin/env bash
# Configures and builds one tree:
#   scripts/build.sh <preset or build-dir> [--target <target>]... [cmake options...]
# A preset of CMakePresets.json (plain, asan, tsan, release) or its folder (build, build-asan,
# build-tsan, build-release) configures with that preset; any other folder gets a plain
# configuration (Ninja, RelWithDebInfo). The options are added to the configuration; without
# --target every target is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[[ $# -ge 1 ]] || { echo "usage: scripts/build.sh <preset or build-dir> [--target T]... [options]" >&2; exit 2; }
where="$1"
shift
targets=()
options=()
while [[ $# -gt 0 ]]; do
    if [[ "$1" == --target ]]; then
        targets+=(--target "$2")
        shift 2
    else
        options+=("$1")
        shift
    fi
done

preset=""
case "$where" in
plain | asan | tsan | release) preset="$where" ;;
*)
    case "$(realpath -m "$where")" in
    "$root/build") preset=plain ;;
    "$root/build-asan") preset=asan ;;
    "$root/build-tsan") preset=tsan ;;
    "$root/build-release") preset=release ;;
    esac
    ;;
esac

# CMake's status lines go to <build-dir>/configure.log; its warnings and errors (on stderr) stay
# on the terminal.
jobs="$(nproc)"
if [[ -n "$preset" ]]; then
    dir="$root/build"
    [[ "$preset" == plain ]] || dir="$root/build-$preset"
    mkdir -p "$dir"
    cd "$root"
    cmake --preset "$preset" "${options[@]}" >"$dir/configure.log"
    cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
else
    mkdir -p "$where"
    cmake -S "$root" -B "$where" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" \
        >"$where/configure.log"
    cmake --build "$where" -j "$jobs" "${targets[@]}"
fi
