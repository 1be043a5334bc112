#!/usr/bin/env bash
# Builds and runs the benchmarks, each against its peer on the same data in the same run:
# CopyFile against `cp -a` (one 512 MiB file, 10,000 files of 4 KiB), SZDD expansion against
# libmspack and msexpand (a 64 MiB text), SZDD compression (ours in memory and setup-tool from
# file to file) against mscompress on the same text, and the cost of a call carried to the
# interface thread.
#   scripts/bench.sh          full sizes
#   scripts/bench.sh quick    small sizes, a smoke run
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release

if [[ "${1:-}" == quick ]]; then
    build/bench/copy/bench_copy 16 500 1
    build/bench/szdd/bench_szdd 1
    build/bench/szdd/bench_szdd_encode 1 build/tool/setup-tool
    QT_QPA_PLATFORM=offscreen build/bench/gui_hop/bench_gui_hop
else
    build/bench/copy/bench_copy 512 10000 3
    build/bench/szdd/bench_szdd 64
    build/bench/szdd/bench_szdd_encode 64 build/tool/setup-tool
    QT_QPA_PLATFORM=offscreen build/bench/gui_hop/bench_gui_hop
fi
