#!/usr/bin/env bash
# Builds the program and makes docs/screenshot.png from it under Xvfb (harness/screenshot.py, the
# build's target screenshot): run it whenever the window's look changes, and commit the picture.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" build harness tests -- --target screenshot
