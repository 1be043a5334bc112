#!/usr/bin/env bash
# Builds (Release) and runs the benchmarks, each against its peer on the same data in the same
# run. First the installation goals (bench/goals.py: the whole program under Xvfb, driven by the
# robot user, against cp -a with sync -f and against libmspack; the engine alone and the limit
# program (bench/limit: only the calls the crash-safe copy asks) in the same rounds; memory;
# growth), then the unit figures: CopyFile against `cp -a` (one 512 MiB file, 10,000 files of
# 4 KiB), CopyFile checked against the manifest's SHA-256 against CopyFile alone, SZDD expansion against libmspack and msexpand (a 64 MiB text), SZDD compression (ours in
# memory and setup-tool from file to file) against mscompress on the same text, and the cost of a
# call carried to the interface thread.
#   scripts/bench.sh                 full sizes, 3 rounds
#   scripts/bench.sh quick           small sizes, one round: a smoke run
#   scripts/bench.sh goals [args]    only the goals, with bench/goals.py's arguments
#                                    (--scale, --rounds, --only small,interface,big,memory,
#                                    szdd,szdd-growth,growth,tiny,slow-source)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
build="${SETUP_BENCH_BUILD:-build-release}"
scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release

# The whole program runs on a display of its own when there is none.
goals() {
    if [[ -z "${DISPLAY:-}" ]]; then
        tests/xvfb/with-xvfb.sh python3 bench/goals.py --build "$build" "$@"
    else
        python3 bench/goals.py --build "$build" "$@"
    fi
}

case "${1:-}" in
quick)
    goals --scale 0.05 --rounds 1
    "$build"/bench/copy/bench_copy 16 500 1
    "$build"/bench/hash/bench_hash 16 500 1
    "$build"/bench/szdd/bench_szdd 1
    "$build"/bench/szdd/bench_szdd_encode 1 "$build"/tool/setup-tool
    QT_QPA_PLATFORM=offscreen "$build"/bench/gui_hop/bench_gui_hop
    ;;
goals)
    shift
    goals "$@"
    ;;
*)
    goals --rounds 3
    "$build"/bench/copy/bench_copy 512 10000 3
    "$build"/bench/hash/bench_hash 256 10000 3
    "$build"/bench/szdd/bench_szdd 64
    "$build"/bench/szdd/bench_szdd_encode 64 "$build"/tool/setup-tool
    QT_QPA_PLATFORM=offscreen "$build"/bench/gui_hop/bench_gui_hop
    ;;
esac
