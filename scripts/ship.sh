#!/usr/bin/env bash
# Builds the shipped Setup, one file that needs nothing of the system but glibc:
#
#   scripts/ship.sh [--refresh] [--snapshot <YYYYMMDDTHHMMSSZ>] [--verify-reproducible] <out-dir>
#   scripts/ship.sh [--snapshot <YYYYMMDDTHHMMSSZ>] --keys
#
# writes <out-dir>/Setup, <out-dir>/autorun.sh and <out-dir>/LICENSES.txt. The steps are in
# scripts/ship/: a Debian 11 (bullseye) build root, CMake, xkbcommon, fontconfig and a static
# qtbase from Debian's source packages, Setup, and the delivery with its licences. Each step but
# the last two is kept in ${XDG_CACHE_HOME:-~/.cache}/setup-ship under a key of everything that
# decides its output, made in a .partial folder and renamed when whole; a warm run needs no
# network. --refresh looks for newer packages and sources, --snapshot builds from Debian's
# snapshot archive at that time, --verify-reproducible builds Setup a second time in another
# folder and fails unless the files are the same, --keys prints each cached step's key and whether
# the cache holds it, and fetches, builds and changes nothing. It needs root (debootstrap, chroot and
# mounts); SETUP_DEBIAN_MIRROR replaces the Debian mirror, SETUP_SHIP_JOBS the build's jobs,
# SETUP_SOURCE_OFFER the licences' sentence that says where Setup's own source is.
set -euo pipefail
project="$(cd "$(dirname "$0")/.." && pwd)"
usage="usage: scripts/ship.sh [--refresh] [--snapshot <YYYYMMDDTHHMMSSZ>] [--verify-reproducible] <out-dir>
       scripts/ship.sh [--snapshot <YYYYMMDDTHHMMSSZ>] --keys"
help="$usage

  --refresh              look for newer packages and sources at the mirror (the only option that
                         needs it once the cache is warm)
  --snapshot <time>      build from Debian's snapshot archive as it was at that time (UTC), such
                         as 20230610T000000Z; the steps get keys of their own
  --verify-reproducible  build Setup a second time in a new folder and fail unless the bytes agree
  --keys                 print each cached step's key, state (warm: in the cache) and entry, one
                         a line; fetches, builds and changes nothing"
# Refuses a snapshot time that is not one of the archive's form, or not a time of the calendar
# that has passed: the mirror would only answer it with an error after the first minutes.
check_snapshot() {
    local time="$1" seconds
    if [[ "$time" =~ ^([0-9]{4})([0-9]{2})([0-9]{2})T([0-9]{2})([0-9]{2})([0-9]{2})Z$ ]]; then
        local written="${BASH_REMATCH[1]}-${BASH_REMATCH[2]}-${BASH_REMATCH[3]} ${BASH_REMATCH[4]}:${BASH_REMATCH[5]}:${BASH_REMATCH[6]}"
        seconds="$(date -u -d "$written" +%s 2>/dev/null)" &&
            [[ "$(date -u -d "@$seconds" '+%Y-%m-%d %H:%M:%S')" == "$written" ]] &&
            ((seconds <= $(date -u +%s))) && return 0
    fi
    echo "ship: --snapshot needs a past time of Debian's snapshot archive as YYYYMMDDTHHMMSSZ (UTC), such as 20230610T000000Z, not '$time'" >&2
    exit 2
}
refresh=0 verify=0 keys_only=0 snapshot="" out=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        -h | --help) echo "$help"; exit 0 ;;
        --refresh) refresh=1 ;;
        --verify-reproducible) verify=1 ;;
        --keys) keys_only=1 ;;
        --snapshot)
            check_snapshot "${2:-}"
            snapshot="$2"
            shift
            ;;
        -*) echo "$usage" >&2; exit 2 ;;
        *) [[ -z "$out" ]] || { echo "$usage" >&2; exit 2; }; out="$1" ;;
    esac
    shift
done
if ((keys_only)); then
    [[ -z "$out" && $refresh == 0 && $verify == 0 ]] || { echo "$usage" >&2; exit 2; }
else
    [[ -n "$out" ]] || { echo "$usage" >&2; exit 2; }
fi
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

# --keys: "<step> <key> <warm|cold> <entry>" a line. The later steps' keys are made of the root's
# package lists, so a root that is not made yet ends the list.
show_keys() {
    local label name
    if [[ ! -f "$root/.complete" ]]; then
        echo "root - cold $(basename "$root")"
        return
    fi
    step_root
    echo "root $root_key warm $(basename "$root")"
    for label in cmake xkbcommon fontconfig qtbase; do
        "step_$label"
        name="${label}_name"
        echo "$label $step_key $step_state ${!name}"
    done
}
if ((keys_only)); then
    show_keys
    exit 0
fi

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
