#!/usr/bin/env bash
# build.sh [--preset NAME] LIST... [-- BUILD_ARGUMENTS...]: installs what the set-up lists name
# (scripts/setup.sh LIST...) and configures and builds with the CMake preset NAME
# (CMakePresets.json): by default plain, in build/ (RelWithDebInfo), as run.sh, test.sh, bench.sh,
# screenshot.sh and soak.sh do first; test.sh builds the preset sanitize in build-asan/ too. The
# build's parts that the lists name (tests, benchmarks, packaging) are asked for, so that a missing
# tool fails the configure; the others are built when their tools are there. What follows -- goes
# to `cmake --build`, e.g. --target colourmixer; nothing builds all.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=plain
if [[ "${1:-}" == --preset ]]; then
    preset=$2
    shift 2
fi
lists=()
while [[ $# -gt 0 && "$1" != -- ]]; do
    lists+=("$1")
    shift
done
[[ $# -gt 0 ]] && shift
"$top/scripts/setup.sh" "${lists[@]}"
parts=()
for list in "${lists[@]}"; do
    case "$list" in
    tests | benchmarks | packaging) parts+=("-DCOLOURMIXER_${list^^}=ON") ;;
    esac
done
# Qt's tools (rcc) print a notice when the locale is not UTF-8, as where no locale is set at all.
[[ "$(locale charmap 2>/dev/null)" == UTF-8 ]] || export LC_ALL=C.UTF-8
# CMake reads the presets from the working directory.
cd "$top"
cmake --preset "$preset" "${parts[@]}" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)" "$@"
