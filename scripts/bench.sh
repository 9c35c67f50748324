#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks; prints one table of ratios against the bare Qt window
# built in the same run. Arguments go to bench/xbench.py (e.g. --runs 20, or --quick); see
# bench/README.md. The run is the build's target bench, which takes them from BENCH_ARGS.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The table is the output: the build's goes to a log, shown when it fails. The set-up, which may
# ask whether to install, speaks for itself.
"$top/scripts/setup.sh" build harness benchmarks
mkdir -p "$top/build"
log="$top/build/bench-build.log"
"$top/scripts/build.sh" build harness benchmarks >"$log" 2>&1 || { cat "$log"; exit 1; }
# The lines that the build tool prints for the targets the run stands on, all built above, are
# left out of the table.
cd "$top"
BENCH_ARGS="$*" PYTHONUNBUFFERED=1 cmake --build --preset plain --target bench |
    grep --line-buffered -v '^\[ *[0-9]*%\] Built target '
