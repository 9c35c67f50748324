#!/usr/bin/env bash
# Unpacks the Debian package into a temporary folder and starts the program from there with its
# own desktop entry, as run-in-xvfb.sh does: the packaged, stripped binary opens its window.
# Usage: check-deb-runs.sh DEB
set -euo pipefail
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
"$(dirname "$0")/run-in-xvfb.sh" "$root/usr/bin/colourmixer" \
    "$root/usr/share/applications/org.colourmixer.ColourMixer.desktop"
