#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite; exits non-zero when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" --parallel "$(nproc)"
ctest --test-dir "$top/build" --output-on-failure --parallel "$(nproc)"
