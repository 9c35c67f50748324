"""Text copied from the sample outlives the program beside the clipboard managers of the desktop,
also when Exit comes at once after the copy, and the program ends with status 0.

A manager that takes the CLIPBOARD_MANAGER selection (xfsettingsd, xfce4-clipman) is asked on exit
to save the clipboard, and Qt waits up to 5 s for its answer; xfsettingsd takes the text then
and answers, xfce4-clipman has read it at the copy and never answers, so that the program ends 5
s after its window has gone (Qt's message on stderr says so). CopyQ reads a copy a moment after
it is made and keeps the text in its history only: as with any program's copy, the clipboard is
empty once its owner has ended. A program that ended while xfce4-clipman or CopyQ was still
reading, or before it began, would take its copy along: the program answers them first, for up
to a second after the copy (window/handover.h).

    COLOURMIXER=build/window/colourmixer DESIGNTABLE=build/harness/designtable \\
        /usr/bin/python3 -m pytest e2e/test_clipboard_managers.py
"""
import os
import subprocess
import time

import pytest

from harness.mixer import Mixer
from harness.processes import end_tree, wait_for

COPIED = "Blue sky and clouds"
# What Qt prints when the manager has not answered within its 5 s.
NO_ANSWER = "Unable to receive an event from the clipboard manager"

# Each manager: how it is started, and whether it keeps the text on the clipboard itself (or in
# its history alone).
MANAGERS = {
    "xfsettingsd": (["xfsettingsd", "--no-daemon", "--sm-client-disable", "--disable-wm-check"],
                    "clipboard"),
    "xfce4-clipman": (["xfce4-clipman"], "clipboard"),
    "copyq": (["copyq"], "history"),
}


def start_manager(session, name):
    """Starts the manager and returns once it watches the clipboard."""
    argv, _ = MANAGERS[name]
    # CopyQ's server listens on a socket in its settings' folder, whose path a deep test folder
    # would make too long for a socket: they go in the session's runtime folder.
    session.env["COPYQ_SETTINGS_PATH"] = os.path.join(session.runtime, "copyq")
    proc = subprocess.Popen(argv, env=session.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    if name == "copyq":
        ready = lambda: subprocess.run(["copyq", "count"], env=session.env, timeout=30,
                                       capture_output=True).returncode == 0
    else:
        ready = lambda: session.x.d.get_selection_owner(session.x.atom("CLIPBOARD_MANAGER")) != 0
    wait_for(lambda: ready() or proc.poll() is not None, 30, f"{name} to start", 0.05)
    assert proc.poll() is None, f"{name} ended with status {proc.returncode}"
    return proc


def clipboard_owner(session):
    return session.x.d.get_selection_owner(session.x.atom("CLIPBOARD"))


def history(session):
    return subprocess.run(["copyq", "read", "0"], env=session.env, timeout=30,
                          capture_output=True, text=True).stdout


def exit_at_once(m, stderr):
    """Alt+E; the exit's time and status, and what the program said on stderr."""
    start = time.monotonic()
    m.key("alt+e")
    status = m.status(timeout=30)
    took = time.monotonic() - start
    return took, status, stderr.read_text()


@pytest.fixture
def beside(new_session, tmp_path):
    """beside(name): the program in a session of its own with that manager running, and the file
    its stderr goes to."""
    procs = []

    def make(name):
        s = new_session(accessibility=False)
        procs.append(start_manager(s, name))
        stderr = tmp_path / f"{name}.stderr"
        with open(stderr, "w") as f:
            m = Mixer.start(s, stderr=f)
        return s, m, stderr
    yield make
    for proc in procs:
        end_tree(proc)


@pytest.mark.parametrize("manager", list(MANAGERS))
def test_copied_text_outlives_the_program(beside, manager):
    s, m, stderr = beside(manager)
    m.key("ctrl+a")
    m.type(COPIED)
    # Exit as soon as the copy is on the clipboard, before anyone has read it: a manager that
    # asks for it while the program ends must still get it.
    before = clipboard_owner(s)
    m.key("ctrl+a", "ctrl+c")
    wait_for(lambda: clipboard_owner(s) != before, 30, "the copy to take the clipboard", 0.005)
    took, status, said = exit_at_once(m, stderr)
    print(f"  beside {manager}: ended after {took * 1000:.0f} ms")
    assert status == 0, f"status {status}: {said}"
    kept = s.clipboard.text if MANAGERS[manager][1] == "clipboard" else lambda: history(s)
    try:
        wait_for(lambda: kept() == COPIED, 30, f"the text kept by {manager}")
    except AssertionError:
        assert kept() == COPIED
    if manager != "xfce4-clipman":  # the one that never answers: see the module's comment
        assert NO_ANSWER not in said


def test_text_selected_but_not_copied_does_not_hold_up_the_exit(beside):
    # A manager saves the clipboard, never the selection: with nothing copied there is nothing to
    # hand over, and nothing to wait for from a manager that never answers.
    manager = "xfce4-clipman"
    s, m, stderr = beside(manager)
    m.key("ctrl+a")
    m.type(COPIED)
    m.key("ctrl+a")
    m.sync()
    took, status, said = exit_at_once(m, stderr)
    print(f"  beside {manager}: ended after {took * 1000:.0f} ms")
    assert status == 0
    assert NO_ANSWER not in said
