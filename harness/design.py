"""The window's design table, as the tool designtable prints it from the sources the window is
built from: so the tests click and look where the window was built, not at numbers of their own.

    design = Design.load()           # the tool named by DESIGNTABLE
    design["hsbRed"].rect            # Rect(left, top, width, height), pixels at 96 DPI
    design.point("hsbRed", "right arrow")

Scroll bars: the style draws an arrow button at each end, narrower than the bar is high, and the
thumb between them; at value 0 the thumb starts right after the left arrow. So a point a quarter of
the bar's height from an end is on an arrow, and a point one bar height in from the right end is on
the track unless the thumb stands within its own length of 255.
"""
import functools
import struct
import subprocess
import tempfile

from harness import given
from harness.xserver import Image


class Rect:
    def __init__(self, left, top, width, height):
        self.left, self.top, self.width, self.height = left, top, width, height

    def __iter__(self):
        return iter((self.left, self.top, self.width, self.height))

    def __eq__(self, other):
        return tuple(self) == tuple(other)

    def __repr__(self):
        return f"Rect{tuple(self)}"

    def inset(self, d):
        return Rect(self.left + d, self.top + d, self.width - 2 * d, self.height - 2 * d)

    def contains(self, x, y):
        return self.left <= x < self.left + self.width and self.top <= y < self.top + self.height

    def points(self):
        for y in range(self.top, self.top + self.height):
            for x in range(self.left, self.left + self.width):
                yield x, y


class Control:
    def __init__(self, name, cls, rect):
        self.name, self.cls, self.rect = name, cls, rect


class Design:
    """The client area ("Form1") and the controls in tab order, by name."""

    def __init__(self, lines):
        self.controls = {}
        for line in lines:
            name, cls, *numbers = line.split()
            rect = Rect(*map(int, numbers))
            if cls == "Form":
                self.client = rect
            else:
                self.controls[name] = Control(name, cls, rect)

    @classmethod
    @functools.lru_cache(maxsize=None)
    def load(cls, tool=None):
        tool = tool or tool_path()
        return cls(subprocess.run([tool], check=True, capture_output=True,
                                  text=True).stdout.splitlines())

    def __getitem__(self, name):
        return self.controls[name]

    def rect(self, name):
        return self.client if name == "Form1" else self.controls[name].rect

    def point(self, name, part="centre"):
        """A point of a control in client coordinates; for a scroll bar also "left arrow",
        "right arrow", "track right" and "thumb at 0" (see the module's note)."""
        r = self.rect(name)
        mid = r.top + r.height // 2
        return {
            "centre": (r.left + r.width // 2, mid),
            "left arrow": (r.left + r.height // 4, mid),
            "right arrow": (r.left + r.width - 1 - r.height // 4, mid),
            "track right": (r.left + r.width - r.height, mid),
            "thumb at 0": (r.left + r.height, mid),
        }[part]


def tool_path():
    return given("DESIGNTABLE", "the built designtable tool")


def picture(ratio, tool=None):
    """The background picture as the window paints it at ratio device pixels to a logical one."""
    with tempfile.NamedTemporaryFile(suffix=".rgb") as f:
        subprocess.run([tool or tool_path(), str(ratio), f.name], check=True,
                       capture_output=True)
        data = f.read()
    return Image(*struct.unpack("<II", data[:8]), data[8:])
