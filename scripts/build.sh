#!/usr/bin/env bash
# Configures and builds one tree; `scripts/build.sh --help` says how.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
    cat <<'EOF'
usage: scripts/build.sh <preset or build-dir> [--target <target>]... [cmake options...]

A configure preset of CMakePresets.json (plain, asan, tsan, release) or its binary folder
(build, build-asan, ...) configures with that preset; any other folder gets a plain
configuration (Ninja, RelWithDebInfo). The options are added to the configuration; without
--target the build preset's targets are built: every target, but in tsan only threaded_tests
(the programs of the tests labelled threaded; --target all builds everything there).
CMake's status lines go to <build-dir>/configure.log; its warnings and errors stay on stderr.
EOF
}

[[ $# -ge 1 ]] || { usage >&2; exit 2; }
case "$1" in -h | --help) usage; exit 0 ;; esac
where="$1"
shift
targets=()
options=()
while [[ $# -gt 0 ]]; do
    if [[ "$1" == --target ]]; then
        [[ $# -ge 2 ]] || { usage >&2; exit 2; }
        targets+=(--target "$2")
        shift 2
    else
        options+=("$1")
        shift
    fi
done

# The configure presets, one "<name> <binary folder>" a line, read from CMakePresets.json so
# that their folders are written there alone.
presets() {
    python3 - "$root" <<'EOF'
import json, sys
root = sys.argv[1]
with open(root + "/CMakePresets.json") as f:
    presets = {p["name"]: p for p in json.load(f)["configurePresets"]}
def binary_dir(preset):
    if "binaryDir" in preset:
        return preset["binaryDir"].replace("${sourceDir}", root)
    parents = preset.get("inherits", [])
    for parent in [parents] if isinstance(parents, str) else parents:
        found = binary_dir(presets[parent])
        if found:
            return found
    return ""
for name, preset in presets.items():
    if not preset.get("hidden") and binary_dir(preset):
        print(name, binary_dir(preset))
EOF
}

preset=""
dir=""
target_dir="$(realpath -m "$where")"
while read -r name folder; do
    if [[ "$where" == "$name" || "$target_dir" == "$(realpath -m "$folder")" ]]; then
        preset="$name"
        dir="$folder"
        break
    fi
done < <(presets)

jobs="$(nproc)"
if [[ -n "$preset" ]]; then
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
