#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks; prints one table of ratios against the bare Qt window
# built in the same run. Arguments go to bench/xbench.py (e.g. --runs 20, or --quick).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
log="$top/build/bench-build.log"
cmake --build "$top/build" --parallel "$(nproc)" >"$log" 2>&1 || { cat "$log"; exit 1; }
exec python3 "$top/bench/xbench.py" "$top/build" "$@"
