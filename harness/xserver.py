"""The test's own connection to its X server: the windows there, input through XTest and pixels
through GetImage, all inside the test's process.

    x = X(":5")
    win = x.client_of({pid})                 # the program's mapped top-level window
    x.click_at(win, 100, 20)                 # window coordinates
    x.key("ctrl+a", "Tab"); x.type("Blue sky")
    img = x.screenshot(win)                  # img.pixel(x, y) -> (r, g, b)
"""
import struct
import time
import zlib

from Xlib import X as Xc
from Xlib import XK
from Xlib import display as xdisplay
from Xlib import error as xerror
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

from harness.processes import TimedOut, wait_for

# Modifier names as key names give them ("ctrl+a"), and the keys that hold them.
MODIFIERS = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L", "super": "Super_L"}


class Image:
    """Pixels as red, green and blue bytes, row by row."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, bytes(data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def save(self, path):
        """Writes the image to path as PNG."""
        row = self.width * 3
        raw = b"".join(b"\0" + self.data[y * row:(y + 1) * row] for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body)))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" +
                    chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class X:
    """An Xlib connection to the test's X server, with what the tests ask of it."""

    def __init__(self, name):
        self.name = name
        self.d = xdisplay.Display(name)
        self.root = self.d.screen().root
        if not self.d.has_extension("XTEST"):
            raise RuntimeError("the X server has no XTest")
        # Replies to pings come to the root window (see sync).
        self.root.change_attributes(event_mask=Xc.StructureNotifyMask)
        self._pings = 0
        self._probe = None  # a window of the test's own, for wm_sync

    def close(self):
        self.d.close()

    # -- windows and their properties ------------------------------------------------------------

    def atom(self, name):
        return self.d.intern_atom(name)

    def atom_name(self, atom):
        return self.d.get_atom_name(atom)

    def window(self, wid):
        return self.d.create_resource_object("window", wid)

    def prop(self, win, name):
        """The property's value (a list of numbers or a str), or None when it is not set."""
        try:
            p = win.get_full_property(self.atom(name), Xc.AnyPropertyType)
        except (xerror.BadWindow, xerror.BadAtom):
            return None
        if p is None:
            return None
        value = p.value
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else list(value)

    def _windows(self, win=None, mapped_only=True):
        """(window, attributes) of every window below win (the root), parents before children,
        from the bottom of the stack; with mapped_only only the viewable ones. Windows destroyed
        meanwhile are passed over."""
        try:
            children = (win or self.root).query_tree().children
        except xerror.BadWindow:
            return
        for child in children:
            try:
                attributes = child.get_attributes()
            except xerror.BadWindow:
                continue
            if mapped_only and attributes.map_state != Xc.IsViewable:
                continue
            yield child, attributes
            yield from self._windows(child, mapped_only)

    def _pid(self, win):
        pid = self.prop(win, "_NET_WM_PID")
        return pid[0] if pid else None

    def windows_of(self, pids):
        """The mapped windows whose _NET_WM_PID is one of pids, top-level clients and override-
        redirect windows such as tool tips alike, from the bottom of the stack."""
        return [win for win, _ in self._windows() if self._pid(win) in pids]

    def client_of(self, pids):
        """The mapped top-level client window of one of pids, or None: the first with a title (Qt
        also maps windows of its own for a moment as it starts)."""
        for win, attributes in self._windows():
            if (not attributes.override_redirect and self._pid(win) in pids and
                    self.prop(win, "WM_NAME")):
                return win
        return None

    def describe(self, pids):
        """What X knows of the windows of pids, mapped or not, for the report of a window that
        did not show."""
        states = []
        for win, attributes in self._windows(mapped_only=False):
            if self._pid(win) in pids:
                try:
                    g = win.get_geometry()
                    parent = win.query_tree().parent
                except xerror.BadWindow:
                    continue
                state = {Xc.IsUnmapped: "unmapped", Xc.IsUnviewable: "unviewable",
                         Xc.IsViewable: "viewable"}[attributes.map_state]
                where = "top-level" if parent.id == self.root.id else f"in {parent.id:#x}"
                wm_state = self.prop(win, "WM_STATE")
                states.append(f"{win.id:#x} {state} {g.width}x{g.height} {where}, WM_STATE "
                              f"{wm_state[0] if wm_state else None}")
        return "its windows: " + ", ".join(states) if states else "X has no window of it"

    def frame_of(self, win):
        """The window manager's frame around win: its ancestor that is a child of the root."""
        while True:
            parent = win.query_tree().parent
            if parent.id == self.root.id:
                return win
            win = parent

    def rect(self, win):
        """(x, y, width, height) of win on the screen."""
        g = win.get_geometry()
        pos = win.translate_coords(self.root, 0, 0)
        return (-pos.x, -pos.y, g.width, g.height)

    def viewable_window_of_size(self, width, height):
        """Whether a top-level window of this size is mapped and viewable, such as a nested
        compositor's output."""
        for child in self.root.query_tree().children:
            try:
                g = child.get_geometry()
                if (g.width, g.height) == (width, height) and \
                        child.get_attributes().map_state == Xc.IsViewable:
                    return True
            except xerror.BadWindow:  # gone since the listing
                pass
        return False

    def work_area(self):
        area = self.prop(self.root, "_NET_WORKAREA")
        if area and len(area) >= 4:
            return tuple(area[:4])
        g = self.root.get_geometry()
        return (0, 0, g.width, g.height)

    def focus(self):
        """The window that has the keyboard focus."""
        focus = self.d.get_input_focus().focus
        return focus if not isinstance(focus, int) else None

    def message(self, win, name, data):
        """Sends the client message name about win to the root, as a pager or wmctrl does."""
        ev = xevent.ClientMessage(window=win, client_type=self.atom(name),
                                  data=(32, (list(data) + [0] * 5)[:5]))
        self.root.send_event(ev, event_mask=Xc.SubstructureRedirectMask |
                             Xc.SubstructureNotifyMask)
        self.d.sync()

    def request_close(self, win):
        """Asks the window manager to close win, as its close box or a task bar does."""
        self.message(win, "_NET_CLOSE_WINDOW", [0, 2])

    def close_box(self, win):
        """The screen position of the close box that the window manager draws on win's frame:
        the rightmost of the small square windows above the client area (openbox's title
        layout puts the close box last)."""
        client_top = self.rect(win)[1]
        buttons = []

        def walk(w):
            for child in w.query_tree().children:
                if child.id == win.id:
                    continue
                x, y, width, height = self.rect(child)
                if (width == height and 8 <= width <= 40 and y + height <= client_top and
                        child.get_attributes().map_state == Xc.IsViewable):
                    buttons.append((x + width // 2, y + height // 2))
                walk(child)
        walk(self.frame_of(win))
        if not buttons:
            raise RuntimeError(f"no buttons on the frame of window {win.id:#x}")
        return max(buttons)

    def wm_sync(self, framing=False, timeout=30):
        """Returns once the window manager has handled every event and request that came before:
        it answers a request of the test's own in turn. That is a frame-extents request for a
        window of the test's own, or with framing, for a manager that answers none, the map of a
        fresh window, which the manager then frames (the window is destroyed again). A manager
        that grabs the button to focus a window holds the click until then, and keys sent
        meanwhile would reach the window first."""
        extents = self.atom("_NET_FRAME_EXTENTS")
        if self._probe is None:
            self._probe = self.root.create_window(0, 0, 10, 10, 0, self.d.screen().root_depth)
        probe = self._probe

        def ask():
            nonlocal probe
            if framing:
                probe = self.root.create_window(0, 0, 10, 10, 0, self.d.screen().root_depth)
                probe.map()
                self.d.sync()
            else:
                probe.delete_property(extents)
                self.message(probe, "_NET_REQUEST_FRAME_EXTENTS", [])

        def answered():
            if framing:
                # A manager busy with the probe may destroy the frame it is walked through
                # (kwin_x11 on a busy machine): it has not framed it yet.
                try:
                    return self.frame_of(probe).id != probe.id
                except xerror.BadWindow:
                    return False
            return probe.get_full_property(extents, Xc.AnyPropertyType)
        deadline = time.monotonic() + timeout
        # Asked again after a while, longer each time: a manager that is still starting passes
        # over what it is sent.
        wait = 0.05
        while True:
            ask()
            try:
                asked = time.monotonic()
                while time.monotonic() - asked < wait:
                    if answered():
                        return
                    time.sleep(0.002)
            finally:
                if framing:
                    probe.destroy()
                    self.d.sync()
            wait = min(2 * wait, 0.5)
            if time.monotonic() > deadline:
                raise TimedOut(f"timed out after {timeout} s waiting for the window manager to "
                               f"{'frame a window' if framing else 'answer a frame-extents request'}")

    def sync(self, win, timeout=30):
        """Returns once the client of win has handled every event the server sent it before: it
        answers a _NET_WM_PING after the events that came before it, in order."""
        self._pings += 1
        stamp = self._pings
        protocols = self.atom("WM_PROTOCOLS")
        ping = self.atom("_NET_WM_PING")
        self.d.sync()
        win.send_event(xevent.ClientMessage(window=win, client_type=protocols,
                                            data=(32, [ping, stamp, win.id, 0, 0])),
                       event_mask=0)
        self.d.flush()

        def answered():
            while self.d.pending_events():
                ev = self.d.next_event()
                if (ev.type == Xc.ClientMessage and ev.client_type == protocols and
                        ev.data[1][0] == ping and ev.data[1][1] == stamp):
                    return True
            return False
        wait_for(answered, timeout, "the program to answer a ping", 0.002)

    # -- input -----------------------------------------------------------------------------------

    def _keycodes(self, name):
        """The key codes of a chord such as "ctrl+a", "alt+shift+z" or "alt+27" (a number is a
        key code)."""
        codes = []
        for part in name.split("+"):
            if part.isdigit() and len(part) > 1:
                codes.append(int(part))
                continue
            keysym = XK.string_to_keysym(MODIFIERS.get(part, part))
            code = self.d.keysym_to_keycode(keysym)
            if not code:
                raise ValueError(f"no key for {part!r}")
            codes.append(code)
        return codes

    def key(self, *names, delay=0.005):
        """Presses and releases each key or chord in turn ("Tab", "ctrl+a", "KP_Left")."""
        for i, name in enumerate(names):
            if i:
                time.sleep(delay)
            codes = self._keycodes(name)
            for code in codes:
                xtest.fake_input(self.d, Xc.KeyPress, code)
            for code in reversed(codes):
                xtest.fake_input(self.d, Xc.KeyRelease, code)
            self.d.sync()

    def key_down(self, name):
        for code in self._keycodes(name):
            xtest.fake_input(self.d, Xc.KeyPress, code)
        self.d.sync()

    def key_up(self, name):
        for code in reversed(self._keycodes(name)):
            xtest.fake_input(self.d, Xc.KeyRelease, code)
        self.d.sync()

    def repeat(self, name, times, delay=0.001):
        """One key pressed times times in a row, as a held key repeats."""
        self.key(*[name] * times, delay=delay)

    def type(self, text, delay=0.005):
        """Types text as a user does on the current layout, with Shift where a character needs
        it."""
        shift = self._keycodes("Shift_L")[0]
        for i, char in enumerate(text):
            if i:
                time.sleep(delay)
            keysym = XK.string_to_keysym({"\n": "Return", " ": "space"}.get(char, char))
            if not keysym:
                keysym = ord(char)  # Latin-1 characters are their own keysyms
            codes = sorted(self.d.keysym_to_keycodes(keysym), key=lambda c: c[1])
            if not codes or codes[0][1] > 1:
                raise ValueError(f"no key types {char!r} on this layout")
            code, index = codes[0]
            if index:
                xtest.fake_input(self.d, Xc.KeyPress, shift)
            xtest.fake_input(self.d, Xc.KeyPress, code)
            xtest.fake_input(self.d, Xc.KeyRelease, code)
            if index:
                xtest.fake_input(self.d, Xc.KeyRelease, shift)
            self.d.sync()

    def move(self, x, y):
        """Moves the pointer to (x, y) on the screen."""
        xtest.fake_input(self.d, Xc.MotionNotify, x=int(x), y=int(y))
        self.d.sync()

    def move_in(self, win, x, y):
        """Moves the pointer to (x, y) in win's coordinates."""
        left, top, _, _ = self.rect(win)
        self.move(left + x, top + y)

    def button_down(self, button=1):
        xtest.fake_input(self.d, Xc.ButtonPress, button)
        self.d.sync()

    def button_up(self, button=1):
        xtest.fake_input(self.d, Xc.ButtonRelease, button)
        self.d.sync()

    def click(self, button=1, times=1, delay=0.005):
        """Clicks where the pointer is; buttons 4 and 5 are a notch of the wheel up and down."""
        for i in range(times):
            if i:
                time.sleep(delay)
            self.button_down(button)
            self.button_up(button)

    # -- pixels ----------------------------------------------------------------------------------

    def screenshot(self, win, path=None):
        """The window's pixels; also written to path as PNG when a path is given."""
        g = win.get_geometry()
        raw = win.get_image(0, 0, g.width, g.height, Xc.ZPixmap, 0xFFFFFFFF).data
        rgb = bytearray(g.width * g.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]
        img = Image(g.width, g.height, rgb)
        if path:
            img.save(path)
        return img

    def pixels(self, rect):
        """The screen's pixels in rect (x, y, width, height) as a list of rows of (r, g, b)."""
        x, y, w, h = rect
        raw = self.root.get_image(x, y, w, h, Xc.ZPixmap, 0xFFFFFFFF).data
        rows = []
        for row in range(h):
            line = raw[row * w * 4:(row + 1) * w * 4]
            rows.append(list(zip(line[2::4], line[1::4], line[0::4])))
        return rows


class StartupNotifications:
    """The startup-notification messages that X clients broadcast to the root window (the
    freedesktop.org startup notification protocol), read on a connection of their own so that no
    other wait takes their events. A program started with DESKTOP_STARTUP_ID=ID says
    "remove: ID=..." once it has finished starting, as GTK does at gdk_notify_startup_complete()."""

    def __init__(self, name):
        self.d = xdisplay.Display(name)
        self.d.screen().root.change_attributes(event_mask=Xc.PropertyChangeMask)
        self.begin = self.d.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self.more = self.d.intern_atom("_NET_STARTUP_INFO")
        self.d.sync()
        self._parts = {}  # sending window: the bytes of its message so far
        self.messages = []

    def close(self):
        self.d.close()

    def _read(self):
        # A message comes in pieces of 20 bytes, the first in a _NET_STARTUP_INFO_BEGIN, and
        # ends at its first NUL byte.
        while self.d.pending_events():
            ev = self.d.next_event()
            if ev.type != Xc.ClientMessage or ev.client_type not in (self.begin, self.more):
                continue
            sender = ev.window.id
            if ev.client_type == self.begin:
                self._parts[sender] = b""
            if sender not in self._parts:
                continue
            text = self._parts[sender] + bytes(ev.data[1])
            if b"\0" in text:
                self.messages.append(text.split(b"\0", 1)[0].decode("utf-8", "replace"))
                del self._parts[sender]
            else:
                self._parts[sender] = text

    def complete(self, startup_id):
        """Whether the program started with this DESKTOP_STARTUP_ID has said it has started."""
        self._read()
        ids = (f'ID="{startup_id}"', f"ID={startup_id}")
        return any(m.startswith("remove:") and any(i in m.split() for i in ids)
                   for m in self.messages)
