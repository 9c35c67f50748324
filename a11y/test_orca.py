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
from harness.processes import end_tree, wait_for
from harness.xserver import StartupNotifications

SAMPLE_TIP = ("ENTER TEXT HERE click Text Color to set the text color to the displayed value. "
              "Move a slider to see text.")
TEXT_COLOUR = "Make The Background Color Text Color"
TEXT_COLOUR_DESCRIPTION = "Paints the sample's text in the mixed colour; the Escape key does the same"

# What differs between the Orca releases tried: 43 (Debian 12), 48 (Debian 13) and 51 (Debian
# unstable). Orca 51 ends no utterance with a full stop but a slider's, names a slider's
# orientation, and says a control's access key after its name (Exit's) or before its
# description (the "Hex Value" box takes the first channel label's, Alt+R). A newer Orca is
# held to the newest release's column.
RELEASES = {
    43: dict(stop=".", frame="Colour Mixer frame.", slider="{} scroll bar 0.",
             button="push button", exit_key=[], hex_description="Hex Value for RGB."),
    48: dict(stop=".", frame="Colour Mixer frame", slider="{} scroll bar 0 0 percent.",
             button="button", exit_key=[], hex_description="Hex Value for RGB."),
    51: dict(stop="", frame="Colour Mixer", slider="{} horizontal scroll bar 0 0 percent.",
             button="button", exit_key=["Alt+E"], hex_description="Alt+R Hex Value for RGB"),
}


def orca_release():
    """The installed Orca's major release: `orca --version` prints "43.1", or "Orca version
    48.1, AT-SPI2 version: 2.56.2"."""
    out = subprocess.run(["orca", "--version"], capture_output=True, text=True, timeout=60).stdout
    return int(re.search(r"(\d+)\.\d+", out).group(1))


def steps(release):
    """Keys pressed in turn, and what Orca of this release must say after them, in that order (it
    says other things as well, such as the name of each key). Red goes to 105, green to 1 and
    blue to 35: the hex value 690123 has no run of repeated digits, which Orca would count out."""
    said = RELEASES[max(r for r in RELEASES if r <= release)]
    stop = said["stop"]
    sample = [f"Sample text{stop}", f"Enter Text Here{stop}", SAMPLE_TIP]
    exit_button = [f"Exit {said['button']}{stop}", *said["exit_key"]]
    text_colour = f"{TEXT_COLOUR} {said['button']}{stop}"
    hex_value = [f"Hex Value text{stop}", f"690123 selected{stop}"]
    return [
        ((), [said["frame"], *sample]),
        (("Tab",), [said["slider"].format("Red")]),
        (("Page_Down",), ["35"]),
        (("Page_Down",), ["70"]),
        (("Page_Down",), ["105"]),
        (("Tab",), [said["slider"].format("Green")]),
        (("Right",), ["1"]),
        (("Tab",), [said["slider"].format("Blue")]),
        (("Page_Down",), ["35"]),
        (("Tab",), exit_button),
        (("Tab",), [*hex_value, said["hex_description"]]),
        (("Tab",), [f"Red Hex Value read only text{stop}", f"69{stop}"]),
        (("Tab",), [f"Green Hex Value text{stop}", f"1{stop}"]),
        (("Tab",), [f"Blue Hex Value text{stop}", f"23{stop}"]),
        (("Tab",), [text_colour, TEXT_COLOUR_DESCRIPTION + stop]),
        (("Tab",), sample),
        (("shift+Tab",), [text_colour]),
        # The channel labels' access keys lead to the "Hex Value" box, which keeps its own name.
        (("alt+r",), hex_value),
        (("shift+Tab",), exit_button),
        (("alt+b",), hex_value),
    ]


class Speech:
    """What Orca has said so far, read from its debug log as it writes it."""

    # The quoted text, then the voice that Orca would use: "'Exit push button.' voice=system"
    # (Orca 43), "'Exit button.' {'established': False}" (48), "'Exit button'{'established':
    # 'False', 'voice-type': 'default'}" (51), the voice's settings running on over more lines
    # at times.
    PATTERN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:\{.*)?$")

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
    """Orca on the session's buses; yields its Speech once it listens to the applications' events.
    Orca says so as any GTK program says it has started: it is given a startup-notification id,
    and it ends that startup ("remove: ID=...") on the X display once it has registered its
    listeners, right before it enters its main loop. That holds for every Orca release, whatever
    its log says."""
    # Orca runs once per user: beside a user's own screen reader this test cannot run.
    others = [p.pid for p in psutil.process_iter(["name", "uids"])
              if p.info["name"] == "orca" and p.info["uids"] and p.info["uids"].real == os.getuid()]
    if others:
        pytest.skip(f"another Orca runs for this user (pid {others[0]}), and Orca runs once a user")
    master, slave = pty.openpty()
    startup_id = f"colourmixer-orca-test-{os.getpid()}_TIME0"
    env = dict(desktop_session.env, GSETTINGS_BACKEND="memory", DESKTOP_STARTUP_ID=startup_id,
               # No speech server: an address where none listens, and so none is started.
               SPEECHD_ADDRESS=f"unix_socket:{tmp_path / 'no-speech-server'}")
    said = tmp_path / "orca.out"  # what Orca prints itself, such as why it will not start
    speech = None
    startup = StartupNotifications(desktop_session.env["DISPLAY"])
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
        wait_for(lambda: startup.complete(startup_id), 60, "Orca to say it has started")
        yield speech
    finally:
        startup.close()
        end_tree(proc)
        if speech is not None:
            (tmp_path / "orca.log").write_text("\n".join(speech.log))
        os.close(slave)
        os.close(master)


def test_orca_says_each_control(desktop_session, orca):
    mixer = Mixer.start(desktop_session)
    # Every step is checked, so that one wrong announcement does not hide the next.
    wrong = []
    release = orca_release()
    if release < min(RELEASES):
        pytest.skip(f"Orca {release} is older than any release this table was written for")
    for keys, utterances in steps(release):
        mixer.key(*keys)
        said = orca.expect(utterances)
        if said is not None:
            wrong.append(f"Orca {release}, after {keys or 'the start'}: wanted {utterances}, "
                         f"heard {said}")
    mixer.key("alt+e")
    assert mixer.status(30) == 0
    assert not wrong, "\n".join(wrong)
