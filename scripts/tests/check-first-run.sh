#!/usr/bin/env bash
# The run command on a fresh Debian system, from a clean clone (scripts/test-on-debian.sh runs
# this there before the test command). It checks that scripts/run.sh:
# - installs the build list's packages and what they need, and nothing else by name: of the
#   packages marked as installed by hand afterwards, every new one is on that list;
# - builds the program and starts it (on Qt's offscreen platform, since the system has no
#   display), and the program runs until it is ended;
# - configures without the tests, benchmarks and packaging, saying so in one line each; and that
#   each, asked for, fails the configure in one line that names what is missing, and cpack says
#   why it makes no package.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
fail() {
    echo "check-first-run: FAIL: $*" >&2
    exit 1
}
[[ ! -e build ]] || fail "the checkout has a build/ already"
manual_before=$(apt-mark showmanual | sort)
log=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$log" "$scratch"' EXIT

# run.sh ends by becoming the program: once its process runs the built binary, it has started.
QT_QPA_PLATFORM=offscreen bash scripts/run.sh >"$log" 2>&1 &
pid=$!
program=$top/build/window/colourmixer
until [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == "$program" ]]; do
    if ! kill -0 "$pid" 2>/dev/null; then
        cat "$log" >&2
        fail "scripts/run.sh ended before it started the program"
    fi
    sleep 1
done
sleep 3
kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "the program ended as it started"; }
kill "$pid"
wait "$pid" || true
grep '^setup: ' "$log"

wanted=$(grep -v '^#' scripts/packages/build | sort)
new_manual=$(comm -13 <(echo "$manual_before") <(apt-mark showmanual | sort))
extra=$(comm -23 <(echo "$new_manual") <(echo "$wanted"))
[[ -z "$extra" ]] || fail "the run command installed packages that building and running do not need: $extra"
for tool in Xvfb openbox valgrind orca rsvg-convert dpkg-shlibdeps; do
    ! command -v "$tool" >/dev/null || fail "the run command installed $tool"
done

configure=$(cmake -S . -B build 2>&1)
for part in tests benchmarks packaging; do
    grep -q "^-- Leaving out the $part: this system lacks " <<<"$configure" ||
        fail "the configure does not say that it leaves out the $part: $configure"
    status=0
    out=$(cmake -S . -B "$scratch/$part" "-DCOLOURMIXER_${part^^}=ON" 2>&1) || status=$?
    [[ $status -ne 0 ]] || fail "COLOURMIXER_${part^^}=ON configured on a system without their tools"
    said=$(grep -c "COLOURMIXER_${part^^}=ON, but this system lacks .*: scripts/setup.sh .* installs them" <<<"$out" || true)
    [[ "$said" == 1 ]] || fail "COLOURMIXER_${part^^}=ON does not say in one line what is missing: $out"
done
status=0
out=$(cd build && cpack -G DEB 2>&1) || status=$?
[[ $status -ne 0 ]] && grep -q "configured without the packaging's tools" <<<"$out" ||
    fail "cpack does not refuse a build without the packaging's tools: $out"
echo "check-first-run: the build list alone built and started the program; the tests, benchmarks and packaging were left out, and asked for, say what they lack"
