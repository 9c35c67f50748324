#!/usr/bin/env bash
# Installs the build into a staging folder with `cmake --install` and checks the tree. The
# install goes to a prefix other than /usr below DESTDIR, so a file installed to an absolute path
# lands beside the prefix, where it is seen, and never in the system.
# Usage: check-install.sh BUILD_DIR EXPECTED_FILES LICENSE
set -euo pipefail
build=$1 expected=$2 license=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/colourmixer
DESTDIR=$stage/root cmake --install "$build" --prefix "$prefix" >"$stage/install.log" ||
    { cat "$stage/install.log"; exit 1; }
outside=$(cd "$stage/root" && find . \( -type f -o -type l \) ! -path ".$prefix/*")
[[ -z "$outside" ]] || { echo "FAIL: files installed outside the prefix: $outside" >&2; exit 1; }
"$(dirname "$0")/check-tree.sh" "$stage/root$prefix" "$expected" "$license" "$prefix"
