#!/usr/bin/env python3
"""The real program under valgrind's memcheck, driven through one scripted session in a private X
server: start, slider events (arrow clicks, a track click, a thumb drag, keys), Esc, then Exit by
Alt+E. Passes when the program ends by itself with status 0 and valgrind reports no error and no
definite leak (valgrind's exit status is 1 otherwise).

    e2e/valgrind_session.py path/to/colourmixer [screenshot.png]
    e2e/valgrind_session.py --expect-leak path/to/leakymixer
    e2e/valgrind_session.py --force-exit-race path/to/libexitrace.so path/to/colourmixer

The last two check the check. With --expect-leak the session passes only when valgrind fails it on
the definite leak that leakymixer makes in its main(): the suppressions cannot hide such a leak.
With --force-exit-race the program runs with exitrace preloaded, which forces the order of events
at exit under which Qt's D-Bus thread data is lost (see valgrind.supp); the session passes only
when that block was there and suppressed, and nothing else was lost.

e2e/valgrind.supp silences what the toolkit's own libraries do at start and exit; it names no frame
of the program's code, so a fault or leak of the program's own is never hidden.
"""
import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import XSession  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# Window coordinates of the controls, in pixels at 96 DPI (the design's twips / 15).
RED_RIGHT_ARROW = (56 + 433 - 8, 56 + 12)
GREEN_TRACK_RIGHT = (56 + 433 - 40, 104 + 12)
BLUE_THUMB_START = (56 + 25, 152 + 12)  # the thumb of a slider at 0, just right of its left arrow
SAMPLE_EDGE = (48 + 4, 184 + 40)  # inside the sample box, left of any centred text


def main(binary, screenshot=None, expect_leak=False, preload=None):
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "memcheck.log")
        argv = ["valgrind", "--error-exitcode=1", "--leak-check=full",
                "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                "--num-callers=30", f"--suppressions={os.path.join(HERE, 'valgrind.supp')}",
                "--gen-suppressions=all", f"--log-file={log}", binary]
        with XSession(dpi=96, wm=True) as x:
            started = time.monotonic()
            app = x.start(argv, timeout=180, env={"LD_PRELOAD": preload} if preload else None)
            print(f"window shown after {time.monotonic() - started:.1f} s under valgrind")
            x.xdotool("windowactivate", "--sync", app.wid)

            def click(at, times=1):
                x.xdotool("mousemove", "--window", app.wid, *at, "click", "--repeat", times,
                          "--delay", 200, "1")

            click(RED_RIGHT_ARROW, 3)  # red 3
            click(GREEN_TRACK_RIGHT)  # green 35
            x.xdotool("mousemove", "--window", app.wid, *BLUE_THUMB_START, "mousedown", "1")
            for step in range(1, 11):
                x.xdotool("mousemove", "--window", app.wid, BLUE_THUMB_START[0] + 8 * step,
                          BLUE_THUMB_START[1])
            x.xdotool("mouseup", "1")
            x.xdotool("key", "--delay", 100, "Right", "Right", "End", "Home", "Left")
            x.xdotool("key", "Escape")
            deadline = time.monotonic() + 60
            while True:  # the window answers, slowly under valgrind: wait for the last refresh
                sample = x.screenshot(app.wid, screenshot).pixel(*SAMPLE_EDGE)
                if sample == (3, 35, 0) or time.monotonic() > deadline:
                    break
                time.sleep(0.5)
            print(f"sample background {sample}")
            x.xdotool("key", "alt+e")
            status = app.wait(timeout=180)
            with open(log) as f:
                report = f.read()
        if sample != (3, 35, 0):
            print(report)
            print(f"FAIL: the sample shows {sample}, not (3, 35, 0) from the sliders")
            return 1
        if expect_leak:
            records = re.split(r"\n==\d+== *\n", report)  # valgrind ends each record with an empty line
            lost = [record for record in records if "definitely lost in loss record" in record]
            if status == 1 and any("leakymixer.cpp" in block for block in lost):
                print("valgrind reported the program's own leak, as it should")
                return 0
            print(report)
            print(f"FAIL: valgrind did not report the leak in leakymixer's main (status {status})")
            return 1
        if status != 0:
            print(report)
            print(f"FAIL: the program under valgrind ended with status {status}")
            return 1
        summary = [line for line in report.splitlines()
                   if "ERROR SUMMARY" in line or "definitely lost" in line or "suppressed:" in line]
        print("\n".join(summary))
        if preload and not re.search(r"suppressed: [1-9][\d,]* bytes", report):
            print(report)
            print("FAIL: with the exit race forced, no lost block was suppressed: the race did not "
                  "happen, so this run shows nothing")
            return 1
        return 0


if __name__ == "__main__":
    if sys.argv[1] == "--expect-leak":
        sys.exit(main(sys.argv[2], expect_leak=True))
    if sys.argv[1] == "--force-exit-race":
        sys.exit(main(sys.argv[3], preload=sys.argv[2]))
    sys.exit(main(*sys.argv[1:3]))
