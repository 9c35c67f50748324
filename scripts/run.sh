#!/usr/bin/env bash
# Sets up, builds and starts the colour mixer. It installs only what building and running the
# program needs (scripts/packages/build, and Qt's Wayland platform in a Wayland session). It needs
# a graphical session: says so, before any set-up or build, when there is none.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z "${QT_QPA_PLATFORM:-}" && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; start it from a graphical session" >&2
    exit 1
fi
lists=(build)
[[ -n "${WAYLAND_DISPLAY:-}" ]] && lists+=(wayland)
"$top/scripts/build.sh" "${lists[@]}" -- --target colourmixer
exec "$top/build/window/colourmixer"
