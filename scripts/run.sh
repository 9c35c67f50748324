#!/usr/bin/env bash
# Sets up, builds and starts the colour mixer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --parallel "$(nproc)" --target colourmixer
exec "$top/build/window/colourmixer"
