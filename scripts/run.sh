#!/usr/bin/env bash
# Sets up, builds and starts the colour mixer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" --target colourmixer
exec "$top/build/window/colourmixer"
