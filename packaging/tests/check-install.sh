#!/usr/bin/env bash
# Installs the build into a fresh staging prefix with `cmake --install` and checks the tree.
# A prefix other than /usr also shows that nothing is installed to an absolute path.
# Usage: check-install.sh BUILD_DIR EXPECTED_FILES LICENSE
set -euo pipefail
build=$1 expected=$2 license=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/prefix" >"$stage/install.log" || { cat "$stage/install.log"; exit 1; }
if [[ -n "$(find "$stage" -mindepth 1 -maxdepth 1 ! -name prefix ! -name install.log)" ]]; then
    echo "FAIL: files installed outside the prefix:" >&2
    find "$stage" -mindepth 1 -maxdepth 1 ! -name prefix ! -name install.log >&2
    exit 1
fi
"$(dirname "$0")/check-tree.sh" "$stage/prefix" "$expected" "$license"
