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

# CTest reads the presets (CMakePresets.json) from the working directory.
cd "$top"
"$top/scripts/private-tmp.sh" ctest --preset plain --parallel "$(nproc)"

# The suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer (the preset sanitize,
# in build-asan/), and run with LeakSanitizer where the machine lets it run (it needs to stop the
# process's threads, which some containers forbid): the build's leak_check_probe, which does
# nothing, tells. It leaves out what checks the sources or the shipped build rather than the
# running code: the format check, the scripts' tests, the check of the pytest entries, the
# packaging tests and the valgrind sessions; the benchmarks' smoke run leaves out its instruction
# counts, made under valgrind. The sanitizers' runtime options, and the random-event test's
# shorter run of events, are the test preset's.
"$top/scripts/build.sh" --preset sanitize build wayland harness tests benchmarks packaging
leaks=()
if ASAN_OPTIONS=detect_leaks=1 "$top/build-asan/leak_check_probe" 2>&1 |
    grep -q "LeakSanitizer has encountered a fatal error"; then
    echo "test: LeakSanitizer cannot run here; the sanitizer build runs without leak checks"
    # The preset's options come first: this one, after them, overrides its detect_leaks=1.
    leaks=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
fi
"${leaks[@]}" "$top/scripts/private-tmp.sh" ctest --preset sanitize --parallel "$(nproc)"
