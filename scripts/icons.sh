#!/usr/bin/env bash
# Draws the icon's fixed sizes (assets/icon/NxN.png) from its drawing
# (assets/icon/org.colourmixer.ColourMixer.svg) with rsvg-convert: run it whenever the drawing
# changes, and commit the pictures. The program carries some of them as its own window icon, and
# the install puts all of them in the icon theme; the packaging tests check that they are the
# drawing's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" packaging tests
dir=$top/assets/icon
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width="$size" --height="$size" --keep-aspect-ratio \
        --output="$dir/${size}x${size}.png" "$dir/org.colourmixer.ColourMixer.svg"
done
echo "wrote the icon's sizes in assets/icon"
