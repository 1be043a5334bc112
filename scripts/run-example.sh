#!/usr/bin/env bash
# Installs what is needed, builds, and starts Setup on a scratch copy of the example delivery,
# with a scratch home folder as drive C:, so that trying it changes nothing of your own.
# Without a display it runs under Xvfb, presses the keys itself and keeps a screenshot of each
# step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
# Only what it runs: the program and the plain copy of the example; scripts/test.sh builds the
# rest of the same tree.
scripts/build.sh plain --target Setup --target example_delivery

setup="$root/build/app/Setup"
example="$root/build/example"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    shots="$root/build/screenshots/run-example"
    echo "No display: running under Xvfb, driven by key presses."
    tests/e2e/install_example.sh "$setup" "$example" "$shots"
    echo "Screenshots of each step: $shots"
    exit 0
fi

scratch="$(mktemp -d -t setup-example-XXXXXX)"
cp -r "$example" "$scratch/delivery"
mkdir -p "$scratch/home/Desktop"
echo "Delivery: $scratch/delivery"
echo "Drive C: (home folder): $scratch/home"
status=0
(cd "$scratch/delivery" && HOME="$scratch/home" "$setup") || status=$?
echo "Setup ended with status $status (always 1 by design)."
echo "Installed files and the shortcut are under $scratch/home"
