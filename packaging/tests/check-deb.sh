#!/usr/bin/env bash
# Checks the Debian package's control fields and contents as dpkg-deb shows them: its name,
# version and architecture; the libraries found from the binary and the font the window is laid
# out for among its dependencies, and no development package; exactly the expected files under
# /usr, owned by root, the program executable and everything else plain readable files.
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
for pkg in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-freefont-ttf; do
    grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg: $depends"
done
! grep -q -- '-dev$' <<<"$names" || fail "Depends names a development package: $depends"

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
