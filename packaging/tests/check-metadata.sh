#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo with the tools that software centres and
# distributions use, each without a single complaint, and checks that the files agree: one
# application id for the entry, the metainfo and the icon, and the program's version as the newest
# release in the metainfo, the Debian changelog and the manual page.
# Usage: check-metadata.sh VERSION DESKTOP_ENTRY CHANGELOG MANPAGE METAINFO...
set -euo pipefail
version=$1 entry=$2 changelog=$3 manpage=$4
shift 4
app=org.colourmixer.ColourMixer
errors=0
fail() { echo "FAIL: $*" >&2; errors=$((errors + 1)); }

# desktop-file-validate exits 0 on warnings and hints: any output counts.
if ! out=$(desktop-file-validate "$entry" 2>&1) || [[ -n "$out" ]]; then
    fail "desktop-file-validate: $out"
fi
[[ "$(basename "$entry")" == "$app.desktop" ]] || fail "the entry is not named $app.desktop"
grep -qx "Icon=$app" "$entry" || fail "the entry's icon is not $app"

for metainfo in "$@"; do
    # --strict fails on infos too; pedantic hints (such as capitals in the id) are shown only.
    appstreamcli validate --no-net --strict --pedantic "$metainfo" || fail "appstreamcli rejects $metainfo"
    grep -q "<id>$app</id>" "$metainfo" || fail "$metainfo: id is not $app"
    grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" ||
        fail "$metainfo: does not launch $app.desktop"
done

# Each file names the newest release its own way; all must name this version.
newest_metainfo=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$1" | head -n1)
newest_changelog=$(sed -n '1s/^colourmixer (\([^)]*\)).*/\1/p' "$changelog")
newest_manpage=$(sed -n 's/^\.TH .*"colourmixer \([^"]*\)".*/\1/p' "$manpage")
for found in "metainfo:$newest_metainfo" "changelog:$newest_changelog" "manual page:$newest_manpage"; do
    [[ "${found#*:}" == "$version" ]] ||
        fail "the ${found%%:*}'s newest release is '${found#*:}', the program is $version"
done

((errors == 0)) || exit 1
echo "ok: desktop entry and metainfo valid and consistent, version $version"
