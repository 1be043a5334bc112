#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole suite: every test in a plain build, every
# test again under AddressSanitizer and UndefinedBehaviorSanitizer, and the threaded scenarios
# under ThreadSanitizer. Exits non-zero when any test fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh

echo "== formatting"
scripts/format.sh --check

# The presets of CMakePresets.json: the trees build, build-asan and build-tsan, and for each the
# tests it runs with the sanitizers' options.
jobs="$(nproc)"

echo "== plain build: all tests"
scripts/build.sh plain
ctest --preset plain -j "$jobs" -LE matrix
# The window-manager matrix mostly waits for windows: four of its tests a core.
ctest --preset plain -j "$((jobs * 4))" -L matrix

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: all tests but the real-window ones"
scripts/build.sh asan
ctest --preset asan -j "$jobs"

echo "== ThreadSanitizer: the threaded scenarios"
scripts/build.sh tsan
ctest --preset tsan -j "$jobs"

echo "== all tests passed"
