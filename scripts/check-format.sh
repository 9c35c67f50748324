#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it. Fails too when git
# cannot list the files (no git, or no checkout) or lists none: no list is no check. The checkout
# may belong to another user than the one who runs the check (root in a container, or under sudo):
# git is told that this one checkout is safe to read, and nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
listed=$(git -c safe.directory="$(pwd -P)" ls-files -- '*.cpp' '*.h')
[[ -n "$listed" ]] || { echo "check-format: git lists no C++ files" >&2; exit 1; }
mapfile -t files <<<"$listed"
clang-format --dry-run --Werror "${files[@]}"
