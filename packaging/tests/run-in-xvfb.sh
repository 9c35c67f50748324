#!/usr/bin/env bash
# Starts an installed colour mixer on a display of its own, as the desktop entry would, and ends it
# as a user does. Passes when the program opens a window whose class is the entry's
# StartupWMClass (what docks and task bars match the window to its entry by), draws the window
# with its background picture, and exits with status 0 after Alt+E.
# Usage: run-in-xvfb.sh BINARY DESKTOP_ENTRY
set -euo pipefail
binary=$1 entry=$2

tmp=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do
    [[ -s "$tmp/display" ]] && break
    sleep 0.1
done
[[ -s "$tmp/display" ]] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(head -n1 "$tmp/display")"

# A session bus that leads nowhere, so that nothing starts a bus daemon that outlives the program;
# a runtime directory of its own, as a login session has one, so that Qt makes no /tmp/runtime-$USER.
mkdir -m 700 "$tmp/runtime"
DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=xcb "$binary" \
    >"$tmp/program.log" 2>&1 &
program=$!
pids+=("$program")

window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$program" | head -n1) ||
    fail "no window from $binary: $(cat "$tmp/program.log")"

wm_class=$(xprop -id "$window" WM_CLASS)
expected=$(sed -n 's/^StartupWMClass=//p' "$entry")
[[ -n "$expected" ]] || fail "$entry has no StartupWMClass"
[[ "$wm_class" == *", \"$expected\"" ]] || fail "window class is $wm_class, the entry expects $expected"

# The picture is built into the binary. The strip above the sliders shows only the picture: sky
# and clouds in many colours, where a window without its picture is one flat colour. A window just
# mapped may not be painted yet: the strip is looked at until it shows the picture, for 10 s at most.
colours=0
deadline=$((SECONDS + 30))
while :; do
    if import -window "$window" "$tmp/window.png" 2>"$tmp/import.log"; then
        colours=$(identify -format '%k' "$tmp/window.png[380x40+100+5]")
        ((colours <= 20)) || break
    fi
    ((SECONDS < deadline)) || fail "the window's top strip has $colours colours after 30 s:" \
        "its background picture is missing $(cat "$tmp/import.log")"
    sleep 0.1
done

xdotool windowfocus --sync "$window"
xdotool key alt+e
for _ in $(seq 300); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the program still runs 30 s after Alt+E"
status=0
wait "$program" || status=$?
((status == 0)) || fail "the program exited with status $status: $(cat "$tmp/program.log")"
echo "ok: $binary opened its window (class $expected, picture shown) and ended on Alt+E"
