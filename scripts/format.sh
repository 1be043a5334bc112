#!/usr/bin/env bash
# Formats the project's C and C++ sources with the repository's .clang-format.
#   scripts/format.sh          rewrites the files
#   scripts/format.sh --check  only reports files that are not formatted, and fails then
# The example delivery's sources are a book's content, not ours to format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' ':!example/**')
if [[ "${1:-}" == --check ]]; then
    clang-format --dry-run --Werror "${files[@]}"
else
    clang-format -i "${files[@]}"
fi
