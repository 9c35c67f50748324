"""Measures what hostile neighbours (harness/hostile.py) cost the program and a plain Qt window
(plainbox) in the same run, on a private desktop with openbox, and prints a table in Markdown:

    COLOURMIXER=build/window/colourmixer PLAINBOX=build/e2e/plainbox DESIGNTABLE=... \\
        python3 e2e/measure_hostile.py [paste] [drop] [storm] [typing] [--storm-seconds 30]

Each attack meets a window started for it alone. Times are seconds from the attack until the
window answers a ping; the storm's are from its end.
"""
import argparse
import os
import sys
import tempfile
import threading
import time

import psutil

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from harness import given  # noqa: E402
from harness import hostile  # noqa: E402
from harness.mixer import Mixer  # noqa: E402
from harness.processes import wait_for  # noqa: E402
from harness.session import Session  # noqa: E402


class Window:
    """The program or the plain window, started for one attack: its top-level window, its
    process, and where its text box is (the window's coordinates)."""

    def __init__(self, session, plain, centred=False):
        self.session, self.x = session, session.x
        if plain:
            self.program = session.start([given("PLAINBOX", "the plain Qt window")] +
                                         (["centred"] if centred else []))
            wait_for(lambda: (f := self.x.focus()) is not None and f.id == self.program.win.id,
                     30, "the plain window to get the focus", 0.01)
            session.wm_sync()
            _, _, width, height = self.x.rect(self.program.win)
            self.box = (width - 40, 20)
        else:
            m = Mixer.start(session)
            self.program = m.program
            r = m.design["txtColor"].rect
            self.box = (r.left + r.width - 10, r.top + 12)
        self.win = self.program.win
        self.x.sync(self.win)

    def rss(self):
        return psutil.Process(self.program.proc.pid).memory_info().rss / 2**20

    def alive(self):
        return self.program.proc.poll() is None

    def end(self):
        self.session.end(self.program)


def seconds(value):
    return "no answer" if value is None else f"{value:.2f} s"


def each_window(session, attack, centred=False):
    """attack(window) on the program and on the plain window: their two results (and with
    centred a third, on the plain window laid out as the sample is)."""
    results = []
    for plain, centre in [(False, False), (True, False)] + ([(True, True)] if centred else []):
        w = Window(session, plain, centre)
        try:
            results.append(attack(w))
            if not w.alive():
                results[-1] = f"{results[-1]} (ended)"
        finally:
            w.end()
            hostile.manager_answers(w.x, timeout=600)
        print(results[-1], file=sys.stderr)
    return results


def pastes(session):
    display = session.env["DISPLAY"]
    rows = []
    for mode in hostile.OWNER_MODES:
        def attack(w):
            t, asked = hostile.paste(w.x, display, w.win, mode, timeout=40)
            return f"{seconds(t)}, asked {len(asked)}: {', '.join(asked) or '-'}"
        rows.append((f"paste: {mode}", *each_window(session, attack)))
    return rows


def drops(session):
    display = session.env["DISPLAY"]
    rows = []
    for mode in hostile.DROP_MODES:
        def attack(w):
            moved, dropped, accepted, asked = hostile.drop(w.x, display, w.win, w.box, mode)
            return (f"over {seconds(moved)}, drop {seconds(dropped)}, "
                    f"{'accepted' if accepted else 'refused'}, asked {len(asked)}")
        rows.append((f"drop: {mode}", *each_window(session, attack)))
    return rows


def storms(session, length):
    display = session.env["DISPLAY"]
    wm = psutil.Process(session._wm_proc.pid)

    def attack(w):
        before, wm_before = w.rss(), wm.memory_info().rss / 2**20
        peak = [before]
        stop = threading.Event()

        def watch():
            while not stop.is_set():
                peak[0] = max(peak[0], w.rss())
                time.sleep(0.2)
        watcher = threading.Thread(target=watch)
        watcher.start()
        # The pointer where one of the storm's two places of the window covers it and the other
        # does not: every move takes the window from under it or brings it there.
        w.x.move(*hostile.STORM_POINTER)
        try:
            sent = hostile.storm(display, w.win.id, length)
            end = time.monotonic()
            # The window's client first (a ping goes to it straight), then the manager, which
            # has the storm's requests to carry out first, then the client again, which has the
            # manager's answers to all of them to take.
            first = hostile.answers(w.x, w.win, timeout=600)
            wm_done = hostile.manager_answers(w.x, timeout=600)
            last = hostile.answers(w.x, w.win, timeout=600)
            last = None if last is None else time.monotonic() - end
            wm_done = None if wm_done is None else wm_done + (first or 0)
        finally:
            stop.set()
            watcher.join()
        time.sleep(2)
        return (f"{sent} requests; the window answers {seconds(first)} after, openbox "
                f"{seconds(wm_done)} after, the window once openbox is done {seconds(last)} "
                f"after; RSS {before:.0f} MB, peak {peak[0]:.0f} MB, 2 s after {w.rss():.0f} MB; "
                f"openbox RSS {wm_before:.0f} MB, then {wm.memory_info().rss / 2**20:.0f} MB")
    return [(f"configure storm, {length:g} s", *each_window(session, attack))]


def typing(session):
    rows = []
    for keys in (2000, 8000, 16000):
        for name in ("a", "space"):
            def attack(w):
                w.x.key("ctrl+a", "BackSpace")
                w.x.sync(w.win)
                t = hostile.frozen_for(w.x, w.win, lambda: w.x.repeat(name, keys, delay=0))
                return f"{seconds(t)}, {1000 * t / keys:.3f} ms a key" if t else seconds(t)
            what = "a letter" if name == "a" else "a space"
            rows.append((f"typing {keys} times {what} into one line",
                         *each_window(session, attack, centred=True)))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("attacks", nargs="*", default=["paste", "drop", "storm", "typing"])
    parser.add_argument("--storm-seconds", type=float, default=30)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as root, Session(root, wm="openbox") as session:
        rows = []
        for attack in args.attacks:
            if attack == "paste":
                rows += pastes(session)
            elif attack == "drop":
                rows += drops(session)
            elif attack == "storm":
                rows += storms(session, args.storm_seconds)
            elif attack == "typing":
                rows += typing(session)
            for row in rows[-1:]:
                print(" | ".join(row), file=sys.stderr)
        print("| Attack | The program | Plain Qt window | Plain, centred |\n|---|---|---|---|")
        for row in rows:
            print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
