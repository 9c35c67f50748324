"""Hostile and buggy neighbours: X clients of the test's own, on the session's display, that do to a
window what a broken or malicious program on the same desktop may do to it.

    with Owner(session.env["DISPLAY"], "never") as owner:   # holds the clipboard, never answers
        x.key("ctrl+v")
    with DragSource(display, "format 32") as source:
        source.drop(win, x, y)                               # XDND: enter, position, drop
    storm(display, win, seconds=5)                           # XMoveResizeWindow in a tight loop

Each client has its own connection and serves on a thread of its own, so that it answers (or
does not) while the test waits for the window. Nothing here waits for the window itself.
"""
import queue
import select
import threading
import time

from Xlib import X as Xc
from Xlib import Xatom
from Xlib import display as xdisplay
from Xlib import error as xerror
from Xlib.protocol import event as xevent

# What a hostile owner or source offers: the targets a text is asked for by.
OFFERED = ["UTF8_STRING", "text/plain;charset=utf-8", "text/plain"]

# The text of an owner or source that sends text: with characters beyond ASCII, so that a text
# read in the wrong unit size breaks them.
TEXT = "blue sky \u00e9t\u00e9 \u2014 clouds"

# Text with control characters besides its line break and tab: an escape sequence that would
# colour a terminal, a bell, a backspace, DEL and C1's NEL.
CONTROLS = "red\x1b[31m\x07 sky\tand\ncloud\x7f\x85s\x08"
CONTROLS_AS_TEXT = "red[31m sky\tand\nclouds"

# The ways a clipboard owner answers (or does not) a request for the clipboard:
#   never          takes the clipboard and answers nothing
#   other window   answers every request, but to a window of its own instead of the requestor
#   stalled INCR   answers TARGETS, starts the text in increments and sends none of them
#   endless INCR   answers TARGETS, sends the text in increments that never end
#   format 16/32   answers UTF8_STRING with the text in 16- or 32-bit units, as UTF-16 or UTF-32
#   nul            answers with a UTF-8 text that holds a NUL
#   controls       answers with CONTROLS
#   huge           answers with a property of HUGE bytes of text in short lines
#   text           answers as a well-behaved owner does, with TEXT
OWNER_MODES = ["never", "other window", "stalled INCR", "endless INCR", "format 16", "format 32",
               "nul", "controls", "huge", "text"]
HUGE = 8 * 1024 * 1024
HUGE_LINE = "huge text, line by line\n"
# The largest piece of a property put at once: under the request size with no BIG-REQUESTS.
PIECE = 200 * 1024


def _units(text, size):
    """The text as 16- or 32-bit units: UTF-16 or UTF-32, as a wrong-format owner sends it."""
    if size == 16:
        data = text.encode("utf-16-le")
        return [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]
    return [ord(c) for c in text]


class _Client:
    """A connection of its own with a thread that reads its events and runs calls given to it
    (python-xlib's connection is used by that thread alone)."""

    def __init__(self, display_name):
        self.d = xdisplay.Display(display_name)
        # What the window does with a window of the client's it was given (BadWindow for a
        # requestor that went) is no error of the client's.
        self.d.set_error_handler(lambda *error: None)
        self.root = self.d.screen().root
        self.win = self.root.create_window(0, 0, 1, 1, 0, Xc.CopyFromParent,
                                           event_mask=Xc.PropertyChangeMask)
        self.d.sync()
        self._calls = queue.Queue()
        self._running = True
        self.requests = []  # the targets asked for, by name, in order
        self._thread = threading.Thread(target=self._loop, daemon=True)

    def start(self):
        """Starts the client's thread, once the client is made: from then on its connection is
        the thread's alone."""
        self._thread.start()

    def atom(self, name):
        return self.d.intern_atom(name)

    def call(self, fn, timeout=30):
        """Runs fn() on the client's thread; returns its result."""
        done, result = threading.Event(), []
        self._calls.put(lambda: (result.append(fn()), done.set()))
        if not done.wait(timeout):
            raise RuntimeError("the hostile client's thread did not run a call")
        return result[0]

    def _loop(self):
        while self._running:
            try:
                while True:
                    self._calls.get_nowait()()
            except queue.Empty:
                pass
            try:
                while self.d.pending_events():
                    self.handle(self.d.next_event())
                self.tick()
                self.d.flush()
            except (xerror.BadWindow, xerror.BadAtom, xerror.BadMatch, xerror.BadValue):
                pass
            select.select([self.d.fileno()], [], [], 0.005)

    def handle(self, ev):
        pass

    def tick(self):
        pass

    def close(self):
        self._running = False
        self._thread.join(5)
        self.d.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class _Server(_Client):
    """Answers the requests for one selection as its mode says (OWNER_MODES)."""

    def __init__(self, display_name, mode, selection):
        if mode not in OWNER_MODES:
            raise ValueError(f"no owner mode {mode!r}")
        self.mode = mode
        super().__init__(display_name)
        self.selection = self.atom(selection)
        self._a = {n: self.atom(n) for n in ["TARGETS", "INCR", *OFFERED]}
        self._increments = {}  # (requestor id, property) -> (requestor, type)
        self._other = self.root.create_window(0, 0, 1, 1, 0, Xc.CopyFromParent)

    def own(self):
        self.call(lambda: self.win.set_selection_owner(self.selection, Xc.CurrentTime))

    def handle(self, ev):
        if ev.type == Xc.SelectionRequest and ev.selection == self.selection:
            self.requests.append(self.d.get_atom_name(ev.target))
            self._answer(ev)
        elif ev.type == Xc.PropertyNotify and ev.state == Xc.PropertyDelete:
            pending = self._increments.get((ev.window.id, ev.atom))
            if pending:
                requestor, kind = pending
                requestor.change_property(ev.atom, kind, 8, (TEXT + "\n").encode() * 100)

    def _answer(self, ev):
        a, mode = self._a, self.mode
        prop = ev.property or ev.target
        if mode == "never":
            return
        requestor = ev.requestor
        if mode == "other window":
            requestor = self._other
        if ev.target == a["TARGETS"]:
            requestor.change_property(prop, Xatom.ATOM, 32,
                                      [a["TARGETS"], *(a[t] for t in OFFERED)])
        elif ev.target in (a[t] for t in OFFERED):
            kind = ev.target
            if mode in ("stalled INCR", "endless INCR"):
                ev.requestor.change_attributes(event_mask=Xc.PropertyChangeMask)
                ev.requestor.change_property(prop, a["INCR"], 32, [1 << 20])
                if mode == "endless INCR":
                    self._increments[(ev.requestor.id, prop)] = (ev.requestor, kind)
            elif mode in ("format 16", "format 32"):
                size = int(mode.split()[1])
                requestor.change_property(prop, kind, size, _units(TEXT, size))
            elif mode == "huge":
                line = HUGE_LINE.encode()
                data = line * (HUGE // len(line))
                for i in range(0, len(data), PIECE):
                    requestor.change_property(prop, kind, 8, data[i:i + PIECE],
                                              mode=Xc.PropModeReplace if i == 0
                                              else Xc.PropModeAppend)
            else:
                text = {"nul": "blue\0sky", "controls": CONTROLS}.get(mode, TEXT)
                requestor.change_property(prop, kind, 8, text.encode())
        else:
            prop = Xc.NONE
        requestor.send_event(xevent.SelectionNotify(time=ev.time, requestor=ev.requestor,
                                                    selection=ev.selection, target=ev.target,
                                                    property=prop), event_mask=0)


class Owner(_Server):
    """Holds the CLIPBOARD from its start and answers for it as mode says (OWNER_MODES)."""

    def __init__(self, display_name, mode):
        super().__init__(display_name, mode, "CLIPBOARD")
        self.start()
        self.own()


# The ways a drag source answers a drop: the owner modes that a drop can meet.
DROP_MODES = ["never", "other window", "format 32", "nul", "controls", "text"]


class DragSource(_Server):
    """A drag source of XDND 5 that drags text over a window and drops it there; it owns the
    drag selection and answers the target's requests for the dropped text as mode says
    (DROP_MODES)."""

    def __init__(self, display_name, mode):
        super().__init__(display_name, mode, "XdndSelection")
        self._x = {n: self.atom(n) for n in ["XdndEnter", "XdndPosition", "XdndStatus",
                                             "XdndDrop", "XdndFinished", "XdndLeave",
                                             "XdndActionCopy"]}
        self.status = None  # the target's last XdndStatus: whether it accepts the drop
        self.start()

    def handle(self, ev):
        if ev.type == Xc.ClientMessage and ev.client_type == self._x["XdndStatus"]:
            self.status = bool(ev.data[1][1] & 1)
        else:
            super().handle(ev)

    def _send(self, target, name, data):
        target = self.d.create_resource_object("window", target.id)  # on this connection
        target.send_event(xevent.ClientMessage(window=target, client_type=self._x[name],
                                               data=(32, (list(data) + [0] * 5)[:5])),
                          event_mask=0)

    def enter(self, target, x, y):
        """Takes the drag selection and enters target (a top-level window) at (x, y) on the
        screen; returns at once, without waiting for the target's answer."""
        def send():
            self.win.set_selection_owner(self.selection, Xc.CurrentTime)
            types = [self._a[t] for t in OFFERED]
            self._send(target, "XdndEnter", [self.win.id, 5 << 24, *types])
        self.call(send)
        self.move(target, x, y)

    def move(self, target, x, y):
        """Moves the drag to (x, y) on the screen, as the pointer's motion does."""
        self.call(lambda: self._send(target, "XdndPosition", [self.win.id, 0, (x << 16) | y,
                                                             Xc.CurrentTime,
                                                             self._x["XdndActionCopy"]]))

    def drop(self, target):
        """Drops on target where the last position was; returns at once."""
        self.call(lambda: self._send(target, "XdndDrop", [self.win.id, 0, Xc.CurrentTime]))


# A point of the screen that the storm's first place of a window of the mixer's size covers and its
# second does not.
STORM_POINTER = (200, 150)


def storm(display_name, win, seconds, stop=None):
    """Moves and resizes win (a window id) as fast as a client of its own can ask, for seconds
    or until stop (a threading.Event) is set; returns how many requests it sent."""
    d = xdisplay.Display(display_name)
    target = d.create_resource_object("window", win)
    sent = 0
    deadline = time.monotonic() + seconds
    try:
        while time.monotonic() < deadline and not (stop and stop.is_set()):
            for i in range(500):
                if i % 2:
                    target.configure(x=120, y=90, width=500, height=300)
                else:
                    target.configure(x=260, y=180, width=700, height=420)
            sent += 500
            d.flush()
    finally:
        d.sync()
        d.close()
    return sent


# -- what the window does meanwhile ----------------------------------------------------------------


def frozen_for(x, win, action, timeout=180):
    """Runs action (input or a neighbour's doing) and returns the seconds until the window's
    client has handled it and answers a ping, or None when it did not within timeout. The window
    manager is let through first (X.wm_sync): a ping sent at once may overtake the input that
    went before."""
    start = time.monotonic()
    action()
    try:
        x.wm_sync()
        x.sync(win, timeout)
    except AssertionError:
        return None
    return time.monotonic() - start


def answers(x, win, timeout=180):
    """The seconds until the window's client answers a ping, or None."""
    start = time.monotonic()
    try:
        x.sync(win, timeout)
    except AssertionError:
        return None
    return time.monotonic() - start


def manager_answers(x, timeout=180):
    """The seconds until the window manager has handled all that came before (X.wm_sync), or
    None."""
    start = time.monotonic()
    try:
        x.wm_sync(timeout=timeout)
    except AssertionError:
        return None
    return time.monotonic() - start


def paste(x, display_name, win, mode, typed="!", timeout=180):
    """Ctrl+V into the window's focused box with an Owner of mode on the clipboard, then typed
    typed as soon as the owner is asked; returns (seconds until the window answers, the targets
    the owner was asked)."""
    with Owner(display_name, mode) as owner:
        def act():
            x.key("ctrl+v")
            deadline = time.monotonic() + 10
            while not owner.requests and time.monotonic() < deadline:
                time.sleep(0.001)
            x.type(typed)
        seconds = frozen_for(x, win, act, timeout)
        return seconds, list(owner.requests)


def drop(x, display_name, win, point, mode, timeout=60):
    """Drags text of a DragSource of mode over win (a top-level window) to point (the window's
    coordinates), moving a pixel to and fro, as a hand does, until the window answers whether it
    takes the drop, and drops it there if it does. Returns (seconds until that answer, seconds
    from the drop until the window answers a ping, whether the window accepted the drop, the
    targets the source was asked); a time is None when no answer came within timeout."""
    left, top, _, _ = x.rect(win)
    at = (left + point[0], top + point[1])
    with DragSource(display_name, mode) as source:
        start = time.monotonic()
        source.enter(win, *at)
        # Qt 6.4 sends its answer to a position without flushing its connection: it goes out with
        # whatever the window sends next. A ping's answer is flushed at once.
        step = 0
        while source.status is None and time.monotonic() < start + timeout:
            try:
                x.sync(win, timeout)
            except AssertionError:
                break
            time.sleep(0.01)
            if source.status is None:
                step += 1
                source.move(win, at[0] + step % 2, at[1])
        answered = time.monotonic() - start if source.status is not None else None
        accepted = bool(source.status)
        dropped = None
        if accepted:
            dropped = frozen_for(x, win, lambda: source.drop(win), timeout)
        else:
            source.call(lambda: source._send(win, "XdndLeave", [source.win.id]))
        return answered, dropped, accepted, list(source.requests)
