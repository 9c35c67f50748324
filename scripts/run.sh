#!/usr/bin/env bash
# Sets up, builds and starts the colour mixer. It needs a graphical session: says so, before any
# set-up or build, when there is none.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z "${QT_QPA_PLATFORM:-}" && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; start it from a graphical session" >&2
    exit 1
fi
"$top/scripts/build.sh" --target colourmixer
exec "$top/build/window/colourmixer"
