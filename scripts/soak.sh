#!/usr/bin/env bash
# A long run of the random-event test: scripts/soak.sh [events [seed]], by default five million
# events from a seed off the clock (printed first; MIXER_SEED=<seed> replays the run).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" build harness tests -- --target tst_randomevents
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: MIXER_EVENTS="${1:-5000000}"
export QTEST_FUNCTION_TIMEOUT=$((7 * 24 * 3600 * 1000))  # no limit of Qt Test's own
[[ $# -ge 2 ]] && export MIXER_SEED="$2"
exec "$top/build/window/tests/tst_randomevents" randomEvents
