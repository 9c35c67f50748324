"""The clipboard (the CLIPBOARD selection) as another application on the desktop meets it: held
and served by a window of the test's own, and read by asking its owner for its text.

    clip = Clipboard(":5")
    clip.hold("pasted")          # served until another client takes the clipboard
    clip.hold("<b>x</b>", ["text/html"])   # offered under these targets alone
    n = clip.served              # how many times its text has been fetched
    clip.text()                  # whoever holds it now: its text, "" when none is there
    clip.close()

The holder answers requests on a thread of its own, over a connection of its own, so that it serves
while the test sends input or waits for a program; a large text goes in increments (INCR), as
the ICCCM asks for one over the request size.
"""
import threading
import time

from Xlib import X as Xc
from Xlib import Xatom
from Xlib import display as xdisplay
from Xlib.protocol import event as xevent

from harness.processes import wait_for

TEXT_TARGETS = ["UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"]
CHUNK = 64 * 1024  # bytes of a text served at once; a larger text goes in increments


class Clipboard:
    def __init__(self, display_name):
        self._owner = xdisplay.Display(display_name)
        self._reader = xdisplay.Display(display_name)
        self._owner_win = self._owner.screen().root.create_window(
            0, 0, 1, 1, 0, Xc.CopyFromParent, event_mask=Xc.PropertyChangeMask)
        self._reader_win = self._reader.screen().root.create_window(0, 0, 1, 1, 0,
                                                                    Xc.CopyFromParent)
        self._owner.sync()
        atoms = ["CLIPBOARD", "TARGETS", "TIMESTAMP", "INCR", "HARNESS_WAKE", "HARNESS_CLIP",
                 *TEXT_TARGETS]
        self._a = {name: self._owner.intern_atom(name) for name in atoms}
        self._held = None  # the text held, as bytes, while this holds the clipboard
        self._targets = []  # the targets it is offered under
        self._wanted = None  # (text, targets, Event) that the thread is to take ownership for
        self._increments = {}  # (requestor's window id, property) -> what remains
        self._lock = threading.Lock()
        self.served = 0
        self._running = True
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    # -- the holder ------------------------------------------------------------------------------

    def hold(self, text, targets=TEXT_TARGETS, timeout=30):
        """Takes the clipboard with text, offered (as UTF-8) under the targets named; returns once
        the X server names this its owner."""
        done = threading.Event()
        with self._lock:
            self._wanted = (text.encode("utf-8"), [self._owner.intern_atom(t) for t in targets],
                            done)
        self._wake()
        if not done.wait(timeout):
            raise RuntimeError("the clipboard could not be taken")

    @property
    def holding(self):
        """Whether the clipboard is still this one's: no other client has taken it since."""
        return self._held is not None

    def _wake(self):
        ev = xevent.ClientMessage(window=self._owner_win, client_type=self._a["HARNESS_WAKE"],
                                  data=(32, [0] * 5))
        self._reader.send_event(self._owner_win, ev, event_mask=0)
        self._reader.flush()

    def _serve(self):
        d = self._owner
        while self._running:
            ev = d.next_event()
            if ev.type == Xc.ClientMessage and ev.client_type == self._a["HARNESS_WAKE"]:
                with self._lock:
                    wanted, self._wanted = self._wanted, None
                if wanted:
                    text, targets, done = wanted
                    self._owner_win.set_selection_owner(self._a["CLIPBOARD"], Xc.CurrentTime)
                    if d.get_selection_owner(self._a["CLIPBOARD"]) == self._owner_win:
                        self._held, self._targets = text, targets
                        done.set()
            elif ev.type == Xc.SelectionClear:
                self._held = None
            elif ev.type == Xc.SelectionRequest:
                self._answer(ev)
            elif ev.type == Xc.PropertyNotify and ev.state == Xc.PropertyDelete:
                self._next_increment(ev.window.id, ev.atom)

    def _answer(self, ev):
        d, a = self._owner, self._a
        prop = ev.property or ev.target
        text = self._held
        ok = text is not None
        if ok and ev.target == a["TARGETS"]:
            ev.requestor.change_property(prop, Xatom.ATOM, 32,
                                         [a["TARGETS"], a["TIMESTAMP"], *self._targets])
        elif ok and ev.target == a["TIMESTAMP"]:
            ev.requestor.change_property(prop, Xatom.INTEGER, 32, [Xc.CurrentTime])
        elif ok and ev.target in self._targets:
            kind = a["UTF8_STRING"] if ev.target == a["TEXT"] else ev.target
            if len(text) > CHUNK:
                ev.requestor.change_attributes(event_mask=Xc.PropertyChangeMask)
                ev.requestor.change_property(prop, a["INCR"], 32, [len(text)])
                self._increments[(ev.requestor.id, prop)] = (ev.requestor, kind, text)
            else:
                ev.requestor.change_property(prop, kind, 8, text)
            self.served += 1
        else:
            ok = False
        reply = xevent.SelectionNotify(time=ev.time, requestor=ev.requestor,
                                       selection=ev.selection, target=ev.target,
                                       property=prop if ok else Xc.NONE)
        ev.requestor.send_event(reply, event_mask=0)
        d.flush()

    def _next_increment(self, window, prop):
        """The requestor has taken the last increment: sends the next, or the empty one that ends
        the transfer."""
        pending = self._increments.get((window, prop))
        if not pending:
            return
        requestor, kind, rest = pending
        requestor.change_property(prop, kind, 8, rest[:CHUNK])
        if rest:
            self._increments[(window, prop)] = (requestor, kind, rest[CHUNK:])
        else:
            del self._increments[(window, prop)]
        self._owner.flush()

    # -- the reader ------------------------------------------------------------------------------

    def text(self, timeout=30):
        """The clipboard's text as its owner serves it; "" when it has no owner or the owner has
        no text."""
        d = self._reader
        clip, target = d.intern_atom("CLIPBOARD"), d.intern_atom("UTF8_STRING")
        prop = d.intern_atom("HARNESS_CLIP")
        if d.get_selection_owner(clip) == Xc.NONE:
            return ""
        self._reader_win.convert_selection(clip, target, prop, Xc.CurrentTime)
        d.flush()
        deadline = time.monotonic() + timeout
        while True:
            while d.pending_events():
                ev = d.next_event()
                if ev.type == Xc.SelectionNotify and ev.selection == clip:
                    if ev.property == Xc.NONE:
                        return ""
                    value = self._reader_win.get_full_property(prop, Xc.AnyPropertyType)
                    self._reader_win.delete_property(prop)
                    if value is None:
                        return ""
                    if value.property_type == d.intern_atom("INCR"):
                        raise RuntimeError("the clipboard's owner sends its text in increments")
                    data = value.value
                    return data.decode("utf-8") if isinstance(data, bytes) else str(data)
            if time.monotonic() > deadline:
                raise RuntimeError("the clipboard's owner did not answer")
            time.sleep(0.002)

    def copied(self, action, timeout=30):
        """Runs action (input that should copy something) and returns the clipboard's new text,
        or None when nothing was copied within timeout seconds. The clipboard holds a marker of
        this one's before, so that a stale text is never taken for a fresh copy."""
        marker = f"harness-marker-{time.monotonic_ns()}"
        self.hold(marker)
        action()
        deadline = time.monotonic() + timeout
        while True:
            if not self.holding:
                text = self.text()
                if text != marker:
                    return text
            if time.monotonic() > deadline:
                return None
            time.sleep(0.005)

    def pasted(self, text, action, targets=TEXT_TARGETS, timeout=30):
        """Holds text under targets and runs action (input that should paste it); returns once the
        text has been fetched, so that nothing that takes the clipboard next can be pasted
        instead."""
        self.hold(text, targets)
        before = self.served
        action()
        wait_for(lambda: self.served > before, timeout, "the program to fetch the clipboard",
                 0.005)

    def close(self):
        self._running = False
        try:
            self._wake()
            self._thread.join(5)
        finally:
            self._reader.close()
            if not self._thread.is_alive():
                self._owner.close()
