"""The mixer as the tests see it from outside: where its controls are (from the design table), the
input that reaches them, and what its pixels, its boxes and the clipboard show.

    m = Mixer.start(session)                  # the window mapped and focused
    m.click("hsbRed", "track right")
    m.wait(lambda img: m.sample(img) == (35, 0, 0))
    assert m.read("Text1") == "23"            # over the accessibility bus: no focus moves
"""
import time
from collections import Counter

from harness import given
from harness.accessible import Window, connect
from harness.clipboard import TEXT_TARGETS
from harness.design import Design
from harness.processes import wait_for

# The sample's text as the window opens.
STORED_SAMPLE = " " * 80 + "\nEnter Text Here\n"

# The boxes that show computed values; the user's edits there are put back.
COMPUTED_BOXES = ["Text1", "Text2", "Text3", "txtHex"]


def colour_of(value):
    """(r, g, b) of a colour value 0x00BBGGRR."""
    return value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF


def binary():
    return given("COLOURMIXER", "the built program")


class Mixer:
    """The running program in a session: input through the session's XTest, read back by
    screenshots, the accessibility bus and the clipboard."""

    def __init__(self, session, program):
        self.session, self.program = session, program
        self.x, self.win, self.proc = session.x, program.win, program.proc
        self.design = Design.load()
        self._window = None

    @classmethod
    def start(cls, session, argv=None, focus=True, **start):
        """Starts the program and waits until its window is mapped and, with focus, has the
        keyboard focus (which a window manager gives a new window), so that the first keys reach
        it, and it stands where it stays (see settle), so that the first click does."""
        m = cls(session, session.start(argv or [binary()], **start))
        if focus:
            wait_for(lambda: (f := m.x.focus()) is not None and f.id == m.win.id, 30,
                     "the window to get the focus", 0.01)
            m.settle()
        return m

    def settle(self):
        """Returns once the window stands where it stays: the program moves a new window once its
        frame is known, so that the frame is centred, and a click sent before that move would land
        beside its control. Two pings: by the second answer the program has sent all that its
        handling of the frame's events asked for (the first can be answered before those events
        are delivered to the window); then the window manager has carried it out."""
        self.sync()
        self.sync()
        self.session.wm_sync()

    def status(self, timeout):
        return self.program.status(timeout)

    def end(self):
        self.session.end(self.program)

    # -- input -----------------------------------------------------------------------------------

    def point(self, name, part="centre"):
        return self.design.point(name, part)

    def move_to(self, name, part="centre"):
        """Moves the pointer onto a control; returns once the program has handled the move, as a
        hand takes the time to: moves sent faster than the program reads them reach it as one,
        and the pointer would not have left the control it passed through."""
        self.x.move_in(self.win, *self.point(name, part))
        self.sync()

    def click(self, name, part="centre", button=1, times=1):
        """Clicks a control; returns once the program has handled the click, as a hand gives
        it time to before the next key."""
        self.x.move_in(self.win, *self.point(name, part))
        self.x.click(button, times)
        self.sync()

    def key(self, *keys):
        """Keys as X names them ("Tab", "alt+e", "ctrl+v"), through the X server's input."""
        self.x.key(*keys)

    def repeat(self, key, times):
        self.x.repeat(key, times)

    def type(self, text):
        self.x.type(text)

    def paste(self, text, *keys, fetched=True, targets=TEXT_TARGETS):
        """Puts text on the clipboard (under the targets named) and presses keys that paste it
        ("End", "ctrl+v") into the control that has the focus; returns once the program has
        fetched it, unless fetched is False (a locked box does not)."""
        if fetched:
            self.session.clipboard.pasted(text, lambda: self.key(*keys), targets)
        else:
            self.session.clipboard.hold(text, targets)
            self.key(*keys)

    def sync(self):
        """Returns once the program has handled all the input sent to it so far: the window
        manager has let through what it holds (see Session.wm_sync), then the program has
        answered."""
        self.session.wm_sync()
        self.x.sync(self.win)

    # -- read-back -------------------------------------------------------------------------------

    def shot(self, path=None):
        return self.x.screenshot(self.win, path)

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
        r = self.design.rect(name).inset(inset)
        counts = Counter()
        # Row by row, three bytes a pixel: a screenshot is taken many times a second while a
        # test waits for a colour, and counting pixel by pixel cost more than the screenshot.
        for y in range(r.top, r.top + r.height):
            start = (y * img.width + r.left) * 3
            row = img.data[start:start + r.width * 3]
            counts.update(zip(row[0::3], row[1::3], row[2::3]))
        return counts

    def sample(self, img):
        """The sample box's background: the commonest colour inside its frame."""
        return self.colours(img, "txtColor", inset=3).most_common(1)[0][0]

    @property
    def window(self):
        """The window on the accessibility bus (harness.accessible.Window)."""
        if self._window is None:
            if not self.session.accessibility:
                raise RuntimeError("this session has no accessibility bus")
            atspi = connect(self.session.env, self.session.a11y_address)
            self._window = Window(atspi, self.program.pids(), len(self.design.controls))
        return self._window

    def accessible(self, name):
        """The control of the design table's name on the accessibility bus: the one at its
        place."""
        return self.window.at(self.design.rect(name))

    def read(self, name):
        """A box's text as a screen reader reads it, once the program has handled the input sent
        before: the focus, the selection and the clipboard stay as they are."""
        self.sync()
        return self.window.text(self.accessible(name))

    def focused(self):
        """The design table's names of the controls that say they have the focus."""
        self.sync()
        return [self._name_of(c) for c in self.window.children()
                if "focused" in self.window.states(c)]

    def _name_of(self, accessible):
        rect = self.window.rect(accessible)
        return next(name for name, c in self.design.controls.items() if tuple(c.rect) == rect)

    def copy_focused(self, timeout=30):
        """What Ctrl+A, Ctrl+C copy from the control that has the focus now; None when nothing is
        copied within timeout seconds."""
        return self.session.clipboard.copied(lambda: self.key("ctrl+a", "ctrl+c"), timeout)
