"""The mixer window as the end-to-end tests see it from outside: where its controls are, what its
pixels and its boxes show, and the input that reaches them.

Every test script is run as `script.py COLOURMIXER DESIGNTABLE`: the built program and the tool that
prints the window's design table (designtable.cpp). Positions come from that table, so the tests
click where the window was built from, not at numbers of their own.

    with session() as x:
        m = Mixer.start(x)
        m.click_part("hsbRed", "track right")
        m.wait(lambda img: m.sample(img) == (35, 0, 0))
        assert m.read("Text1") == "23"

Scroll bars: the style draws an arrow button at each end, narrower than the bar is high, and the
thumb between them; at value 0 the thumb starts right after the left arrow. So a point a quarter of
the bar's height from an end is on an arrow, and a point one bar height in from the right end is on
the track unless the thumb stands within its own length of 255.
"""
import os
import sys
import subprocess
import time
import unittest
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import XSession, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURE = os.path.join(HERE, "..", "assets", "cloudy-sky.bmp")

# Set by main() from the command line.
BINARY = None
DESIGN_TABLE = None


class Rect:
    def __init__(self, left, top, width, height):
        self.left, self.top, self.width, self.height = left, top, width, height

    def inset(self, d):
        return Rect(self.left + d, self.top + d, self.width - 2 * d, self.height - 2 * d)

    def contains(self, x, y):
        return self.left <= x < self.left + self.width and self.top <= y < self.top + self.height

    def points(self):
        for y in range(self.top, self.top + self.height):
            for x in range(self.left, self.left + self.width):
                yield x, y


def design():
    """{name: Rect} of the window's controls, and "Form1" for the client area, in pixels."""
    out = subprocess.run([DESIGN_TABLE], check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        name, *numbers = line.split()
        table[name] = Rect(*map(int, numbers))
    return table


def session():
    """A private X server at 96 DPI with openbox, so that the window gets the focus and a frame."""
    return XSession(dpi=96, wm=True)


# The sample's text as the window opens, as Ctrl+A, Ctrl+C copy it.
STORED_SAMPLE = " " * 80 + "\nEnter Text Here\n"

# The boxes that show computed values; the user's edits there are put back.
COMPUTED_BOXES = ["Text1", "Text2", "Text3", "txtHex"]


def colour_of(value):
    """(r, g, b) of a colour value 0x00BBGGRR."""
    return value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF


class Mixer:
    """The running program in a session: input by xdotool, read back by screenshot and clipboard."""

    def __init__(self, x, app):
        self.x, self.app, self.table = x, app, design()

    @classmethod
    def start(cls, x, argv=None, **start):
        """Starts the program and waits until its window has the keyboard focus, which openbox
        gives a new window, so that the first keys reach it."""
        m = cls(x, x.start(argv or [BINARY], **start))
        wait_for(lambda: x.xdotool("getwindowfocus", "-f").strip() == m.app.wid, 30,
                 "the window to get the focus", 0.01)
        return m

    # -- input -----------------------------------------------------------------------------------

    def point(self, name, part="centre"):
        """A point of a control in client coordinates; for a scroll bar also "left arrow",
        "right arrow", "track right" and "thumb at 0" (see the module's note)."""
        r = self.table[name]
        mid = r.top + r.height // 2
        return {
            "centre": (r.left + r.width // 2, mid),
            "left arrow": (r.left + r.height // 4, mid),
            "right arrow": (r.left + r.width - 1 - r.height // 4, mid),
            "track right": (r.left + r.width - r.height, mid),
            "thumb at 0": (r.left + r.height, mid),
        }[part]

    def move_to(self, name, part="centre"):
        self.x.xdotool("mousemove", "--window", self.app.wid, *self.point(name, part))

    def click(self, name, part="centre", button=1):
        self.move_to(name, part)
        self.x.xdotool("click", button)

    def key(self, *keys):
        """Keys as xdotool names them ("Tab", "alt+e", "ctrl+v"), through the X server's input."""
        self.x.xdotool("key", "--delay", "5", *keys)

    def repeat(self, key, times):
        """One key pressed times times in a row, as a held key repeats."""
        self.x.xdotool("key", "--delay", "1", "--repeat", times, key)

    def type(self, text):
        self.x.xdotool("type", "--delay", "5", text)

    def paste(self, text, *keys, fetched=True):
        """Puts text on the clipboard and presses keys that paste it ("End", "ctrl+v") into the
        control that has the focus; returns once the program has fetched it, unless fetched is
        False (a locked box does not)."""
        self.x.paste(text, lambda: self.key(*keys), fetched=fetched)

    # -- read-back -------------------------------------------------------------------------------

    def shot(self, path=None):
        return self.x.screenshot(self.app.wid, path)

    def wait(self, condition, timeout=30):
        """Screenshots until condition(img) holds; returns the last one and whether it held, so a
        test can say what it saw instead. Input is handled by the program in its own time."""
        deadline = time.monotonic() + timeout
        while True:
            img = self.shot()
            if condition(img):
                return img, True
            if time.monotonic() > deadline:
                return img, False
            time.sleep(0.02)

    def colours(self, img, name, inset=0):
        """Counter of the colours inside a control's rectangle, less inset pixels at each side."""
        r = self.table[name].inset(inset)
        return Counter(img.pixel(x, y) for x, y in r.points())

    def sample(self, img):
        """The sample box's background: the commonest colour inside its frame."""
        return self.colours(img, "txtColor", inset=3).most_common(1)[0][0]

    def read(self, name):
        """A box's text as the user copies it: a click gives it the focus, Ctrl+A selects all,
        Ctrl+C copies. None when nothing was copied."""
        def copy():
            self.click(name)
            self.key("ctrl+a", "ctrl+c")
        return self.x.copied(copy)

    def copy_focused(self, timeout=30):
        """What Ctrl+A, Ctrl+C copy from the control that has the focus now; None when nothing is
        copied within timeout seconds."""
        return self.x.copied(lambda: self.key("ctrl+a", "ctrl+c"), timeout)


def main():
    """Runs the calling script's tests with the program and the design table from the command
    line."""
    global BINARY, DESIGN_TABLE
    if len(sys.argv) < 3:
        sys.exit(f"usage: {sys.argv[0]} COLOURMIXER DESIGNTABLE [unittest options]")
    BINARY, DESIGN_TABLE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(module="__main__", argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
