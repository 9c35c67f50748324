#!/usr/bin/env bash
# Checks the tree that `cmake --install` made under a prefix (see check-install.sh) as the
# desktop sees it: exactly the expected files; the desktop entry starts the program by its path as
# installed (INSTALLED_PREFIX/bin/colourmixer, which need not be on PATH), executable, and its
# icon is there; every fixed-size icon has the size its folder names and is the drawing at that
# size; the icons load as GNOME's shell loads them (gdk-pixbuf, whose SVG loader knows a file by
# "<svg" in its first bytes) and as Qt's icon engines do (harness/iconload, $ICONLOAD); the copyright
# file carries the project's licence and the picture's, and the picture's notice is beside it.
# Usage: check-tree.sh PREFIX EXPECTED_FILES LICENSE INSTALLED_PREFIX
set -euo pipefail
prefix=$1 expected=$2 license=$3 installed_prefix=$4
app=org.colourmixer.ColourMixer
errors=0
fail() { echo "FAIL: $*" >&2; errors=$((errors + 1)); }

if ! diff -u <(grep -v '^#' "$expected" | sort) \
             <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort); then
    fail "installed files differ from $expected (- expected, + installed)"
fi

entry=$prefix/share/applications/$app.desktop
exec_path=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[[ "$exec_path" == "$installed_prefix/bin/colourmixer" ]] ||
    fail "the entry starts '$exec_path', not the installed $installed_prefix/bin/colourmixer"
[[ -x "$prefix/bin/colourmixer" ]] || fail "the installed program is not executable"
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ]] ||
    fail "the entry's icon '$icon' has no scalable icon"

for png in "$prefix"/share/icons/hicolor/*x*/apps/*.png; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    [[ "$(basename "$png" .png)" == "$icon" ]] || fail "$png is not named after the entry's icon"
    size=$(identify -format '%wx%h' "$png")
    [[ "$size" == "$folder" ]] || fail "$png is $size, its folder says $folder"
    # The drawing at that size, as rsvg-convert draws it (scripts/icons.sh); where another
    # librsvg smooths an edge otherwise, a few levels on one pixel in a hundred are let through.
    drawn=$(mktemp --suffix=.png)
    rsvg-convert --width="${size%x*}" --height="${size%x*}" --keep-aspect-ratio \
        --output="$drawn" "$prefix/share/icons/hicolor/scalable/apps/$icon.svg"
    differ=$(compare -metric AE -fuzz 10% "$png" "$drawn" null: 2>&1 || true)
    differ=${differ%% *}  # ImageMagick 7 adds the share in brackets: "12 (0.003)"
    rm -f "$drawn"
    [[ "$differ" =~ ^[0-9]+$ ]] && ((differ <= ${size%x*} * ${size%x*} / 100)) || fail "$png is not the drawing at $size ($differ pixels differ): run scripts/icons.sh"
done

# As GNOME's dash and overview load the entry's icon, and as a Qt desktop does. Where gdk-pixbuf
# loads no SVG at all here (its loaders run sandboxed from Debian unstable's 2.44 on, which this
# test's private system may not allow), a plain drawing shows it, and the check is left out.
svg=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
thumbnail=$(mktemp --suffix=.png)
plain=$(mktemp --suffix=.svg)
echo '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16"/></svg>' >"$plain"
if ! gdk-pixbuf-thumbnailer -s 48 "$plain" "$thumbnail" 2>/dev/null; then
    echo "note: gdk-pixbuf loads no SVG here, not even a plain one; its check is left out"
elif gdk-pixbuf-thumbnailer -s 48 "$svg" "$thumbnail" 2>/dev/null; then
    [[ "$(identify -format '%wx%h' "$thumbnail")" == 48x48 ]] || fail "gdk-pixbuf draws $svg at another size"
else
    fail "gdk-pixbuf cannot load $svg"
fi
rm -f "$thumbnail" "$plain"
QT_QPA_PLATFORM=offscreen "$ICONLOAD" 48 "$svg" "$prefix"/share/icons/hicolor/*x*/apps/"$icon".png >/dev/null ||
    fail "Qt's icon engines cannot load the icons: $(QT_QPA_PLATFORM=offscreen "$ICONLOAD" 48 "$svg" 2>&1)"

doc=$prefix/share/doc/colourmixer
# The licence text stands in the copyright file indented by one space, blank lines as " .".
indented=$(sed -e 's/^$/./' -e 's/^/ /' "$license")
tr '\n' '\r' <"$doc/copyright" | grep -qF "$(tr '\n' '\r' <<<"$indented")" ||
    fail "the copyright file lacks the text of LICENSE in one piece"
grep -q '^Files: assets/cloudy-sky.bmp' "$doc/copyright" || fail "the copyright file lacks the picture"
grep -q 'Risto Saukonpää' "$doc/cloudy-sky.README.md" || fail "the picture's notice lacks its author"

((errors == 0)) || exit 1
echo "ok: $prefix holds exactly the expected files, consistent with the desktop entry"
