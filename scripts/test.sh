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

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

echo "== plain build: all tests"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: all tests but the real-window ones"
scripts/build.sh build-asan -DSETUP_SANITIZE="address;undefined" -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE e2e

echo "== ThreadSanitizer: the threaded scenarios"
scripts/build.sh build-tsan -DSETUP_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threaded

echo "== all tests passed"
