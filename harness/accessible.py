"""The program's window on the accessibility bus, as a screen reader reads it: pyatspi, in the
test's process.

libatspi connects to one accessibility bus for the life of a process, the one its environment
names when it is first used: every test of one run uses the same desktop session's bus (see
fixtures.desktop), and connect() refuses a second one.
"""
import os
import time

from harness.processes import wait_for

_bus = None  # the address pyatspi is connected to, once it is


def role(name):
    """This system's name for an AT-SPI role, given as its Atspi.Role member ("PUSH_BUTTON"):
    libatspi calls that one "push button" up to at-spi2-core 2.46 and "button" from 2.56 on, so
    the tests ask it rather than spell the name themselves."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi.role_get_name(getattr(Atspi.Role, name))


def connect(env, a11y_address):
    """pyatspi, connected to the accessibility bus at a11y_address (whose session bus env
    names)."""
    global _bus
    if _bus is not None and _bus != a11y_address:
        raise RuntimeError("pyatspi is connected to another session's accessibility bus already: "
                           "one desktop session a process")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
    os.environ["AT_SPI_BUS_ADDRESS"] = a11y_address
    import pyatspi
    _bus = a11y_address
    return pyatspi


class Window:
    """One program's frame on the bus, found by the program's process id."""

    def __init__(self, pyatspi, pids, children, timeout=30):
        self.atspi = pyatspi
        self.pids = set(pids)
        self.frame = wait_for(lambda: self._find(children), timeout,
                              f"the program's window on the accessibility bus ({children} "
                              "controls)")

    def _find(self, children):
        for app in self.atspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() in self.pids and app.childCount:
                    frame = app.getChildAtIndex(0)
                    if frame.childCount == children:
                        return frame
            except Exception:  # an application leaving the bus just then
                pass
        return None

    def children(self):
        return [self.frame.getChildAtIndex(i) for i in range(self.frame.childCount)]

    def control(self, name, role=None):
        """The one control of that accessible name (and role)."""
        matches = [c for c in self.children()
                   if c.name == name and (role is None or c.getRoleName() == role)]
        assert len(matches) == 1, f"{len(matches)} controls named {name!r}"
        return matches[0]

    def rect(self, accessible):
        """The control's rectangle in the window's device pixels."""
        coords = self.atspi.DESKTOP_COORDS
        fx, fy, _, _ = self.frame.queryComponent().getExtents(coords)
        x, y, w, h = accessible.queryComponent().getExtents(coords)
        return x - fx, y - fy, w, h

    def at(self, rect):
        """The control whose rectangle in the window is rect (x, y, width, height)."""
        matches = [c for c in self.children() if self.rect(c) == tuple(rect)]
        assert len(matches) == 1, f"{len(matches)} controls at {rect}"
        return matches[0]

    def states(self, accessible):
        return {self.atspi.stateToString(s) for s in accessible.getState().getStates()}

    def focused(self):
        """The accessible names of the controls that say they have the focus."""
        return [c.name for c in self.children() if "focused" in self.states(c)]

    @staticmethod
    def text(accessible):
        return accessible.queryText().getText(0, -1)

    def sync(self):
        """Returns once the program has answered a call made now (one that no cache answers):
        what reached it over the bus before, such as the registry's news of a new listener, it
        has handled."""
        self.frame.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)

    def press(self, name):
        action = self.control(name, role("PUSH_BUTTON")).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press"))


class Events:
    """The bus's events of some types, as (type, source name, source role, detail1), in order of
    arrival: what a screen reader listens to. Collected while pump() runs the main loop.

    A program sends only the events that some client listens to, and learns of a new listener
    from the registry: given the program's window, this returns once the program has heard of
    these listeners, so that the input that follows has its events sent."""

    def __init__(self, types, window=None):
        from gi.repository import Atspi, GLib
        self.context = GLib.MainContext.default()
        self.seen = []
        self.listener = Atspi.EventListener.new(self._on)
        self.types = types
        for t in types:
            self.listener.register(t)
        if window is not None:
            window.sync()

    def _on(self, event):
        self.seen.append((event.type, event.source.name, event.source.getRoleName(),
                          event.detail1))

    def pump(self, until, timeout=30):
        """Runs the main loop until until(seen) holds; returns the events seen so far."""
        deadline = time.monotonic() + timeout
        while not until(self.seen) and time.monotonic() < deadline:
            while self.context.iteration(False):
                pass
            time.sleep(0.01)
        return self.seen

    def close(self):
        for t in self.types:
            self.listener.deregister(t)
