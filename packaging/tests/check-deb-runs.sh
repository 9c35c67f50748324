#!/usr/bin/env bash
# Unpacks the Debian package into a temporary folder and starts the program from there with its
# own desktop entry (test_installed_runs.py, run by PYTHON, a python3 with pytest and the harness's
# modules): the packaged, stripped binary opens its window. DESIGNTABLE names the design-table tool
# of the build the package was made from.
# Usage: check-deb-runs.sh DEB PYTHON
set -euo pipefail
deb=$(realpath "$1") python=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
cd "$(dirname "$0")/../.."
INSTALLED_PROGRAM="$root/usr/bin/colourmixer" \
    INSTALLED_ENTRY="$root/usr/share/applications/org.colourmixer.ColourMixer.desktop" \
    PYTHONDONTWRITEBYTECODE=1 "$python" -m pytest -q --basetemp="$root/pytest" \
    packaging/tests/test_installed_runs.py
