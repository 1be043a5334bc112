#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole suite: every test in a plain build, every
# test again under AddressSanitizer and UndefinedBehaviorSanitizer, and the threaded scenarios
# under ThreadSanitizer. Exits non-zero when any test fails; the time of each phase is printed
# at the end, also after a failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

times=()
phase_name=""
phase_start=0
phase() {
    end_phase ok
    phase_name="$1"
    phase_start=$SECONDS
    echo "== $1"
}
end_phase() {
    [[ -n "$phase_name" ]] || return 0
    local took=$((SECONDS - phase_start))
    times+=("$(printf '%4d:%02d  %s%s' $((took / 60)) $((took % 60)) "$phase_name" \
        "$([[ "$1" == ok ]] || echo " (failed)")")")
    phase_name=""
}
report() {
    local status=$?
    end_phase "$([[ $status -eq 0 ]] && echo ok || echo failed)"
    echo "== time of each phase (min:s)"
    printf '%s\n' "${times[@]}"
    [[ $status -eq 0 ]] && echo "== all tests passed"
    exit "$status"
}
trap report EXIT

phase "dependencies"
scripts/install-deps.sh

phase "formatting"
scripts/format.sh --check

# The presets of CMakePresets.json: the trees build, build-asan and build-tsan, and for each the
# tests it runs with the sanitizers' options.
jobs="$(nproc)"

phase "plain build"
scripts/build.sh plain
phase "plain: all tests"
ctest --preset plain -j "$jobs" -LE matrix
phase "plain: the window-manager matrix"
# The window-manager matrix mostly waits for windows: four of its tests a core.
ctest --preset plain -j "$((jobs * 4))" -L matrix

phase "AddressSanitizer and UndefinedBehaviorSanitizer build"
scripts/build.sh asan
phase "AddressSanitizer and UndefinedBehaviorSanitizer: all tests but the real-window ones"
ctest --preset asan -j "$jobs"

# Its build preset builds only the programs of the threaded scenarios (threaded_tests), which
# are all that this tree runs.
phase "ThreadSanitizer build"
scripts/build.sh tsan
phase "ThreadSanitizer: the threaded scenarios"
ctest --preset tsan -j "$jobs"
