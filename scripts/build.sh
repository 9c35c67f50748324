#!/usr/bin/env bash
# Sets up and builds in build/ (RelWithDebInfo), as run.sh, test.sh, bench.sh, screenshot.sh and
# soak.sh do first. Arguments go to `cmake --build`, e.g. --target colourmixer; none builds all.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
# Qt's tools (rcc) print a notice when the locale is not UTF-8, as where no locale is set at all.
[[ "$(locale charmap 2>/dev/null)" == UTF-8 ]] || export LC_ALL=C.UTF-8
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --parallel "$(nproc)" "$@"
