#!/usr/bin/env bash
# Builds the shipped Setup, one file that needs nothing of the system but glibc:
#
#   scripts/ship.sh [--refresh] [--snapshot <YYYYMMDDTHHMMSSZ>] [--verify-reproducible] <out-dir>
#
# writes <out-dir>/Setup, <out-dir>/autorun.sh and <out-dir>/LICENSES.txt. The steps are in
# scripts/ship/: a Debian 11 (bullseye) build root, CMake, xkbcommon, fontconfig and a static
# qtbase from Debian's source packages, Setup, and the delivery with its licences. Each step but
# the last two is kept in ${XDG_CACHE_HOME:-~/.cache}/setup-ship under a key of everything that
# decides its output, made in a .partial folder and renamed when whole; a warm run needs no
# network. --refresh looks for newer packages and sources, --snapshot builds from Debian's
# snapshot archive at that time, --verify-reproducible builds Setup a second time in another
# folder and fails unless the files are the same. It needs root (debootstrap, chroot and
# mounts); SETUP_DEBIAN_MIRROR replaces the Debian mirror, SETUP_SHIP_JOBS the build's jobs,
# SETUP_SOURCE_OFFER the licences' sentence that says where Setup's own source is.
set -euo pipefail
project="$(cd "$(dirname "$0")/.." && pwd)"
usage="usage: scripts/ship.sh [--refresh] [--snapshot <YYYYMMDDTHHMMSSZ>] [--verify-reproducible] <out-dir>"
refresh=0 verify=0 snapshot="" out=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --refresh) refresh=1 ;;
        --verify-reproducible) verify=1 ;;
        --snapshot)
            [[ $# -ge 2 && "$2" =~ ^[0-9]{8}T[0-9]{6}Z$ ]] || { echo "$usage" >&2; exit 2; }
            snapshot="$2"
            shift
            ;;
        -*) echo "$usage" >&2; exit 2 ;;
        *) [[ -z "$out" ]] || { echo "$usage" >&2; exit 2; }; out="$1" ;;
    esac
    shift
done
[[ -n "$out" ]] || { echo "$usage" >&2; exit 2; }
source "$project/scripts/ship/lib.sh"

[[ "$(id -u)" -eq 0 ]] || fail "the build root needs root (debootstrap, chroot, mounts); run it with sudo"
for tool in debootstrap unshare chroot flock; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

suite=bullseye
sources_suite=bookworm
mirror="${SETUP_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
[[ -z "$snapshot" ]] || mirror="http://snapshot.debian.org/archive/debian/$snapshot"
jobs="${SETUP_SHIP_JOBS:-8}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/setup-ship"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
exec 9>"$cache/.lock"
flock 9

for step in root cmake xkbcommon fontconfig qtbase setup licences; do
    source "$project/scripts/ship/$step.sh"
done

# Runs a step and notes its time, cold (it was made now) or warm (it came from the cache), in
# times.log; a run is cold where any of its steps was.
run_state=warm
summary=()
run_step() {
    local what="$1" start seconds
    shift
    start="$(date +%s)"
    "$@"
    seconds="$(($(date +%s) - start))"
    [[ "$step_state" == warm ]] || run_state=cold
    echo "$what $step_key $step_state $seconds" >>"$cache/times.log"
    summary+=("$what $step_key $step_state $seconds")
}

# The last time of a step of that key in a state, from times.log.
noted() { awk -v w="$1" -v k="$2" -v s="$3" '$1 == w && $2 == k && $3 == s { t = $4 " s" } END { print t ? t : "-" }' "$cache/times.log"; }

print_times() {
    local line what key state seconds
    printf 'ship: %-10s %-16s %-12s %-8s %s\n' step key "this run" cold warm
    for line in "${summary[@]}"; do
        read -r what key state seconds <<<"$line"
        printf 'ship: %-10s %-16s %-12s %-8s %s\n' "$what" "${key:0:16}" "$state $seconds s" \
            "$(noted "$what" "$key" cold)" "$(noted "$what" "$key" warm)"
    done
}

run_step root step_root
run_step cmake step_cmake
run_step xkbcommon step_xkbcommon
run_step fontconfig step_fontconfig
run_step qtbase step_qtbase
run_step setup step_setup
first_tree="$setup_tree"
run_step licences step_licences "$first_tree" "$out"
# The tests that build the project again in this root find it and Setup's build tree here.
basename "$root" >"$cache/build-root"

if ((verify)); then
    again="$(mktemp -d "$cache/builds/again-XXXXXX")"
    run_step setup step_setup
    run_step licences step_licences "$setup_tree" "$again"
    (cd "$out" && sha256sum Setup autorun.sh LICENSES.txt) >"$again.first"
    (cd "$again" && sha256sum Setup autorun.sh LICENSES.txt) >"$again.second"
    sed 's/^/ship: first:  /' "$again.first"
    sed 's/^/ship: second: /' "$again.second"
    if ! cmp -s "$again.first" "$again.second"; then
        print_times
        fail "two builds of Setup ($first_tree, $setup_tree) differ; the second is in $again"
    fi
    rm -rf "$again" "$again.first" "$again.second"
    say "reproducible: two builds in new folders gave the same bytes"
fi

print_times
glibc="$(readelf --version-info --wide "$out/Setup" | { grep -o 'Name: GLIBC_[0-9.]*' || true; } |
    sed 's/Name: GLIBC_//' | sort -t. -k1,1n -k2,2n -k3,3n | tail -n1)"
say "the one file: $(cd "$out" && pwd)/Setup, $(stat -c %s "$out/Setup") bytes, glibc $glibc or newer"
