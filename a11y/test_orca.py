"""What a screen reader says: Orca, driven through every focus stop of the window and some slider
moves, with real keys.

Orca runs on the test's own session bus and accessibility bus (a session of the test's own, under
openbox), with no speech server: it then writes every utterance it would speak to its debug log
("SPEECH OUTPUT: '...'"). The log is a pseudo-terminal, so that Orca writes it line by line rather
than in blocks, and the test reads each step's utterances as they come. It finds the
accessibility bus through the session bus, as on a desktop. Its log is left as orca.log in the
test's pytest directory.
"""
import os
import pty
import re
import subprocess
import threading
import time

import psutil
import pytest

from harness.mixer import Mixer
from harness.processes import end_tree

SAMPLE_TIP = ("ENTER TEXT HERE click Text Color to set the text color to the displayed value. "
              "Move a slider to see text.")
TEXT_COLOUR = "Make The Background Color Text Color push button."
TEXT_COLOUR_DESCRIPTION = ("Paints the sample's text in the mixed colour; the Escape key does the "
                           "same.")

# Keys pressed in turn, and what Orca must say after them, in that order (it says other things
# as well, such as the name of each key). Red goes to 105, green to 1 and blue to 35: the hex
# value 690123 has no run of repeated digits, which Orca would count out.
STEPS = [
    ((), ["Colour Mixer frame.", "Sample text.", "Enter Text Here.", SAMPLE_TIP]),
    (("Tab",), ["Red scroll bar 0."]),
    (("Page_Down",), ["35"]),
    (("Page_Down",), ["70"]),
    (("Page_Down",), ["105"]),
    (("Tab",), ["Green scroll bar 0."]),
    (("Right",), ["1"]),
    (("Tab",), ["Blue scroll bar 0."]),
    (("Page_Down",), ["35"]),
    (("Tab",), ["Exit push button."]),
    (("Tab",), ["Hex Value text.", "690123 selected.", "Hex Value for RGB."]),
    (("Tab",), ["Red Hex Value read only text.", "69."]),
    (("Tab",), ["Green Hex Value text.", "1."]),
    (("Tab",), ["Blue Hex Value text.", "23."]),
    (("Tab",), [TEXT_COLOUR, TEXT_COLOUR_DESCRIPTION]),
    (("Tab",), ["Sample text.", "Enter Text Here.", SAMPLE_TIP]),
    (("shift+Tab",), [TEXT_COLOUR]),
    # The channel labels' access keys lead to the "Hex Value" box, which keeps its own name.
    (("alt+r",), ["Hex Value text.", "690123 selected."]),
    (("shift+Tab",), ["Exit push button."]),
    (("alt+b",), ["Hex Value text.", "690123 selected."]),
]


class Speech:
    """What Orca has said so far, read from its debug log as it writes it."""

    # The quoted text, then the voice that Orca would use: "'Exit push button.'{...}".
    PATTERN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:\{.*\})?\s*$")

    def __init__(self, master):
        self.said = []
        self.log = []  # every line of the log, for the report of a failure
        self.seen = 0  # utterances that earlier steps have accounted for
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, args=(master,), daemon=True)
        self.reader.start()

    def _read(self, master):
        pending = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return  # the log's other end is closed: Orca has ended
            if not chunk:
                return
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                line = line.decode("utf-8", "replace")
                with self.changed:
                    self.log.append(line)
                    self.changed.notify_all()
                match = self.PATTERN.search(line)
                if match:
                    with self.changed:
                        self.said.append(match.group(1).strip())
                        self.changed.notify_all()

    def logged(self, text, timeout=60):
        """Waits until Orca has written text to its log."""
        with self.changed:
            if not self.changed.wait_for(lambda: any(text in line for line in self.log), timeout):
                pytest.fail(f"Orca did not log {text!r}")

    def expect(self, utterances, timeout=30):
        """Waits until Orca has said utterances, in that order, since the last step. Returns
        None, or what it did say when it did not say them within timeout seconds."""
        def found():
            position = self.seen
            for wanted in utterances:
                while position < len(self.said) and self.said[position] != wanted:
                    position += 1
                if position == len(self.said):
                    return None
                position += 1
            return position
        with self.changed:
            end = self.changed.wait_for(found, timeout)
            if end is None:
                missed = self.said[self.seen:]
                self.seen = len(self.said)
                return missed
            self.seen = end
            return None


@pytest.fixture
def desktop_session(new_session):
    """A desktop of the test's own: Xvfb, openbox, a session bus and the accessibility bus."""
    return new_session(wm="openbox", accessibility=True)


@pytest.fixture
def orca(desktop_session, tmp_path):
    """Orca on the session's buses; yields its Speech once it listens to the applications' events,
    which it starts doing after it has said that it is on."""
    # Orca runs once per user: beside a user's own screen reader this test cannot run.
    others = [p.pid for p in psutil.process_iter(["name", "uids"])
              if p.info["name"] == "orca" and p.info["uids"] and p.info["uids"].real == os.getuid()]
    if others:
        pytest.skip(f"another Orca runs for this user (pid {others[0]}), and Orca runs once a user")
    master, slave = pty.openpty()
    env = dict(desktop_session.env, GSETTINGS_BACKEND="memory",
               # No speech server: an address where none listens, and so none is started.
               SPEECHD_ADDRESS=f"unix_socket:{tmp_path / 'no-speech-server'}")
    said = tmp_path / "orca.out"  # what Orca prints itself, such as why it will not start
    speech = None
    with open(said, "w") as out:
        proc = subprocess.Popen(["orca", "--debug-file", os.ttyname(slave)], env=env,
                                stdout=out, stderr=subprocess.STDOUT)
    try:
        speech = Speech(master)
        # Orca starts only where no other Orca of the same user runs (a user's own screen reader,
        # or another test run's): it then says so and ends at once, which is told at once.
        deadline = time.monotonic() + 60
        while speech.expect(["Screen reader on."], timeout=1) is not None:
            if proc.poll() is not None:
                pytest.fail(f"Orca ended with status {proc.returncode} before it was on: "
                            f"{said.read_text().strip()}")
            if time.monotonic() > deadline:
                pytest.fail("Orca did not start within 60 s")
        speech.logged("ORCA: Starting registry")
        yield speech
    finally:
        end_tree(proc)
        if speech is not None:
            (tmp_path / "orca.log").write_text("\n".join(speech.log))
        os.close(slave)
        os.close(master)


def test_orca_says_each_control(desktop_session, orca):
    mixer = Mixer.start(desktop_session)
    # Every step is checked, so that one wrong announcement does not hide the next.
    wrong = []
    for keys, utterances in STEPS:
        mixer.key(*keys)
        said = orca.expect(utterances)
        if said is not None:
            wrong.append(f"after {keys or 'the start'}: wanted {utterances}, heard {said}")
    mixer.key("alt+e")
    assert mixer.status(30) == 0
    assert not wrong, "\n".join(wrong)
