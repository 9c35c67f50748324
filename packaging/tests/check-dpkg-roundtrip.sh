#!/usr/bin/env bash
# Installs the Debian package into this system with the package manager, checks that the
# desktop finds the program (entry and icons in place) and that it starts from its installed
# path, then removes it and checks that nothing of it is left.
#
# This changes the system, so it runs only as root and when asked: CI, which runs as root on a
# machine of its own, sets CI=true; elsewhere set COLOURMIXER_TEST_DPKG=1. It leaves an
# installation it did not make alone, and installs nothing else: the package's dependencies are
# among the packages that scripts/setup.sh installs. The installed program is started by
# test_installed_runs.py, run by PYTHON (a python3 with pytest and the harness's modules), with the
# design-table tool of the build the package was made from in DESIGNTABLE.
# Usage: check-dpkg-roundtrip.sh DEB PYTHON
set -euo pipefail
deb=$(realpath "$1") python=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
app=org.colourmixer.ColourMixer
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || skip "installing needs root"
[[ "${CI:-}" == true || "${COLOURMIXER_TEST_DPKG:-}" == 1 ]] ||
    skip "installs into this system only under CI or with COLOURMIXER_TEST_DPKG=1"
# "not-installed" once dpkg forgot it; empty when dpkg never knew it.
status() { dpkg-query -W -f='${db:Status-Status}' colourmixer 2>/dev/null || true; }
absent() { [[ "$(status)" == "" || "$(status)" == not-installed ]]; }
absent ||
    skip "colourmixer is already on this system ($(status)): left alone"

apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"; }
installed=0
tmp=$(mktemp -d)
cleanup() {
    ((installed == 0)) || apt_get remove colourmixer >/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# Nothing but this package may come in with it.
others=$(apt_get --simulate --no-install-recommends install "$deb" | sed -n 's/^Inst \([^ ]*\).*/\1/p' |
    grep -vx colourmixer || true)
[[ -z "$others" ]] || fail "installing would bring in more packages too: $others"
installed=1
apt_get --no-install-recommends install "$deb"
[[ "$(status)" == installed ]] || fail "after installing, the package is '$(status)'"

mapfile -t files < <(dpkg -L colourmixer)
for path in /usr/bin/colourmixer "/usr/share/applications/$app.desktop" \
    "/usr/share/metainfo/$app.metainfo.xml" "/usr/share/icons/hicolor/scalable/apps/$app.svg" \
    "/usr/share/icons/hicolor/48x48/apps/$app.png"; do
    printf '%s\n' "${files[@]}" | grep -qx "$path" || fail "the package did not install $path"
    [[ -f "$path" ]] || fail "$path is missing after installing"
done
[[ "$(command -v colourmixer)" == /usr/bin/colourmixer ]] || fail "colourmixer is not found on PATH"

(cd "$top" && INSTALLED_PROGRAM=/usr/bin/colourmixer \
    INSTALLED_ENTRY="/usr/share/applications/$app.desktop" PYTHONDONTWRITEBYTECODE=1 \
    "$python" -m pytest -q --basetemp="$tmp/pytest" packaging/tests/test_installed_runs.py)

apt_get remove colourmixer
installed=0
absent || fail "after removing, the package is '$(status)'"
for path in "${files[@]}"; do
    [[ -d "$path" || ! -e "$path" ]] || fail "$path is left after removing"
done
echo "ok: installed, started from /usr/bin/colourmixer, removed without a trace"
