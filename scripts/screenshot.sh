#!/usr/bin/env bash
# Builds the program and makes docs/screenshot.png from it under Xvfb: run it whenever the window's
# look changes, and commit the picture.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" --target colourmixer designtable
mkdir -p "$top/docs"
python3 "$top/e2e/screenshot.py" "$top/build/window/colourmixer" "$top/build/e2e/designtable" \
    "$top/docs/screenshot.png"
echo "wrote docs/screenshot.png"
