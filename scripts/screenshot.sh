#!/usr/bin/env bash
# Builds the program and makes docs/screenshot.png from it under Xvfb (harness/screenshot.py): run
# it whenever the window's look changes, and commit the picture.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" build harness tests -- --target colourmixer designtable
mkdir -p "$top/docs"
# The python3 the build found, which imports the harness's modules (python3-xlib, -psutil).
python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$top/build/CMakeCache.txt")
cd "$top"
COLOURMIXER="$top/build/window/colourmixer" DESIGNTABLE="$top/build/harness/designtable" \
    PYTHONDONTWRITEBYTECODE=1 "${python:-python3}" -m harness.screenshot docs/screenshot.png
echo "wrote docs/screenshot.png"
