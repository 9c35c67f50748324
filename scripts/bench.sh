#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks; prints one table of ratios against the bare Qt window
# built in the same run. Arguments go to bench/xbench.py (e.g. --runs 20, or --quick); see
# bench/README.md.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The table is the output: the build's goes to a log, shown when it fails. The set-up, which may
# ask whether to install, speaks for itself.
"$top/scripts/setup.sh" build harness benchmarks
mkdir -p "$top/build"
log="$top/build/bench-build.log"
"$top/scripts/build.sh" build harness benchmarks >"$log" 2>&1 || { cat "$log"; exit 1; }
# The python3 the build found, which imports the harness's modules (python3-xlib, -psutil).
python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$top/build/CMakeCache.txt")
cd "$top"
PYTHONDONTWRITEBYTECODE=1 exec "${python:-python3}" -m bench.xbench build "$@"
