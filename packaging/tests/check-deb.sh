#!/usr/bin/env bash
# Checks the Debian package's control fields and contents as dpkg-deb shows them: its name,
# version and architecture; among its dependencies, the package of every shared library the
# program links, as this system names it (libqt6core6 on one release, libqt6core6t64 on the
# next), and no development package; among its recommendations the font the window is laid out
# for and Qt's Wayland platform; exactly the expected files under /usr, owned by root, the program
# executable and everything else plain readable files.
# Usage: check-deb.sh DEB VERSION EXPECTED_FILES
set -euo pipefail
deb=$1 version=$2 expected=$3
errors=0
fail() { echo "FAIL: $*" >&2; errors=$((errors + 1)); }

dpkg-deb --info "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == colourmixer ]] || fail "package name is $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "version is $(field Version), the program is $version"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] ||
    fail "architecture is $(field Architecture)"

depends=$(field Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | sed -e 's/^ *//' -e 's/[ (].*//')
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
program=$unpacked/usr/bin/colourmixer
# The package that holds each library the program links, found where the loader finds it.
linked=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
[[ -n "$linked" ]] || fail "the program links no shared library"
wanted=()
for lib in $linked; do
    path=$(ldd "$program" | awk -v lib="$lib" '$1 == lib { print $3 }')
    [[ -n "$path" ]] || { fail "the loader does not find $lib"; continue; }
    owner=$(dpkg-query -S "$(realpath "$path")" 2>/dev/null || dpkg-query -S "$path" 2>/dev/null) ||
        { fail "no package holds $path"; continue; }
    wanted+=("${owner%%:*}")
done
for pkg in "${wanted[@]}"; do
    grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg: $depends"
done
! grep -q -- '-dev$' <<<"$names" || fail "Depends names a development package: $depends"
recommends=$(field Recommends)
for pkg in fonts-freefont-ttf qt6-wayland; do
    tr ',' '\n' <<<"$recommends" | sed -e 's/^ *//' -e 's/[ (].*//' | grep -qxF "$pkg" ||
        fail "Recommends lacks $pkg: $recommends"
done

contents=$(dpkg-deb --contents "$deb")
echo "$contents"
if ! diff -u <(grep -v '^#' "$expected" | sed 's|^|./usr/|' | sort) \
             <(awk '$1 !~ /^d/ { print $6 }' <<<"$contents" | sort); then
    fail "packaged files differ from $expected (- expected, + packaged)"
fi
while read -r mode owner _ _ _ path _; do
    [[ "$owner" == root/root ]] || fail "$path is owned by $owner"
    case "$mode:$path" in
        drwxr-xr-x:*/ | -rwxr-xr-x:./usr/bin/* | -rw-r--r--:./usr/share/*) ;;
        *) fail "$path has mode $mode" ;;
    esac
done <<<"$contents"

((errors == 0)) || exit 1
echo "ok: $deb has the expected fields, dependencies and files"
