#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite; exits non-zero when any test fails, and when the
# suite leaves anything behind in /tmp (scripts/private-tmp.sh): every test works in directories
# of its own.
#
# The suite's tools (window managers, compositors, clipboard managers, a screen reader, Qt's GTK
# theme) would change a desktop: its default window manager, its login sessions, the programs
# that open pictures, the look of other Qt programs. So on a machine that is someone's desktop
# (scripts/has-desktop.sh) the suite runs in a private Debian system of the machine's own release,
# on the checkout as it stands (scripts/test-on-debian.sh, which needs root), and none of the
# suite's tools is installed on the machine itself: only git and wget, where they are missing,
# which making that system needs (scripts/packages/private). A machine without a desktop (a build or CI machine) gets the
# tools itself; MIXER_TEST_HERE=1 asks for that on a desktop too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${MIXER_TEST_HERE:-}" != 1 ]] && desktop=$("$top/scripts/has-desktop.sh"); then
    echo "test: this machine is a desktop ($desktop): the suite runs in a private Debian system, and installs none of its tools here"
    # What making the private system needs on the machine: git and wget, where they are missing.
    "$top/scripts/setup.sh" private
    . "$top/scripts/lib/root.sh"
    root_or_explain test "running the suite in a private Debian system" \
        "Run it as root (sudo $0), or run MIXER_TEST_HERE=1 $0, which installs the suite's tools on this machine itself."
    exec "${as_root[@]}" "$top/scripts/test-on-debian.sh" --worktree
fi
"$top/scripts/build.sh" build wayland harness tests benchmarks packaging

"$top/scripts/private-tmp.sh" ctest --test-dir "$top/build" --output-on-failure --parallel "$(nproc)"

# The suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer, and run with
# LeakSanitizer where the machine lets it run (it needs to stop the process's threads, which some
# containers forbid). It leaves out what checks the sources or the shipped build rather than the
# running code: the format check, the scripts' tests, the packaging tests and the valgrind
# sessions; the benchmarks' smoke run leaves out its instruction counts, made under valgrind. The
# random-event test takes a shorter run of events here.
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=address,undefined \
    -DCOLOURMIXER_TESTS=ON -DCOLOURMIXER_BENCHMARKS=ON -DCOLOURMIXER_PACKAGING=ON
# Qt's tools (rcc) print a notice when the locale is not UTF-8, as build.sh says.
utf8=()
[[ "$(locale charmap 2>/dev/null)" == UTF-8 ]] || utf8=(env LC_ALL=C.UTF-8)
"${utf8[@]}" cmake --build "$top/build-asan" --parallel "$(nproc)"
leaks=1
if ASAN_OPTIONS=detect_leaks=1 "$top/build-asan/mixer/tests/tst_colour" 2>&1 |
    grep -q "LeakSanitizer has encountered a fatal error"; then
    echo "test: LeakSanitizer cannot run here; the sanitizer build runs without leak checks"
    leaks=0
fi
ASAN_OPTIONS="detect_leaks=$leaks:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1" \
    LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" MIXER_EVENTS="${MIXER_EVENTS_SANITIZED:-50000}" \
    "$top/scripts/private-tmp.sh" ctest --test-dir "$top/build-asan" --output-on-failure --parallel "$(nproc)"
