"""Fixtures for the tests that run the real program with real outside clients: a screen reader,
window managers.

    def test_something(x_server, window_manager, mixer): ...

x_server is a private Xvfb (a free display from -displayfd) and an Xlib connection to it (X);
window_manager starts the window manager its test is parametrised with (indirectly, by name);
buses gives a session bus and the accessibility bus; mixer starts the program (the
COLOURMIXER environment variable names it) and waits for its window. Input goes through XTest
and pixels come from GetImage, both over the test's own X connection. Everything a fixture starts
it ends by process id, with whatever that process started (psutil), also when the test fails;
each has a HOME and a runtime directory of its own under pytest's tmp_path.
"""
import os
import shutil
import subprocess
import time

import psutil
import pytest
from Xlib import X as Xc
from Xlib import XK
from Xlib import display as xdisplay
from Xlib import error as xerror
from Xlib.ext import xtest
from Xlib.protocol import event as xevent


def wait_for(predicate, timeout, what, interval=0.02):
    """predicate()'s first true result within timeout seconds; fails the test when there is none."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            pytest.fail(f"timed out waiting for {what}")
        time.sleep(interval)


def end_tree(proc, timeout=10):
    """Ends a process started by a fixture, and every process it started, by process id."""
    try:
        root = psutil.Process(proc.pid)
        tree = root.children(recursive=True) + [root]
    except psutil.NoSuchProcess:
        tree = []
    for p in tree:
        try:
            p.terminate()
        except psutil.NoSuchProcess:
            pass
    _, alive = psutil.wait_procs(tree, timeout=timeout)
    for p in alive:
        try:
            p.kill()
        except psutil.NoSuchProcess:
            pass
    if isinstance(proc, subprocess.Popen):
        proc.wait()


class X:
    """An Xlib connection to the test's X server, with what the tests ask of it."""

    def __init__(self, name):
        self.name = name
        self.d = xdisplay.Display(name)
        self.root = self.d.screen().root
        if not self.d.has_extension("XTEST"):
            raise RuntimeError("the X server has no XTest")

    def atom(self, name):
        return self.d.intern_atom(name)

    def prop(self, win, name):
        """The property's value (a list of numbers or a str), or None when it is not set."""
        try:
            p = win.get_full_property(self.atom(name), Xc.AnyPropertyType)
        except xerror.BadWindow:
            return None
        if p is None:
            return None
        value = p.value
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else list(value)

    def window(self, wid):
        return self.d.create_resource_object("window", wid)

    def client_of(self, pid):
        """The mapped top-level client window whose _NET_WM_PID is pid, or None."""
        def walk(win):
            try:
                tree = win.query_tree()
            except xerror.BadWindow:
                return None
            for child in tree.children:
                try:
                    mapped = child.get_attributes().map_state == Xc.IsViewable
                except xerror.BadWindow:
                    continue
                if mapped and self.prop(child, "_NET_WM_PID") == [pid]:
                    return child
                found = walk(child) if mapped else None
                if found:
                    return found
            return None
        return walk(self.root)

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

    def work_area(self):
        area = self.prop(self.root, "_NET_WORKAREA")
        if area and len(area) >= 4:
            return tuple(area[:4])
        g = self.root.get_geometry()
        return (0, 0, g.width, g.height)

    def pixels(self, rect):
        """The screen's pixels in rect (x, y, width, height) as a list of rows of (r, g, b)."""
        x, y, w, h = rect
        raw = self.root.get_image(x, y, w, h, Xc.ZPixmap, 0xFFFFFFFF).data
        rows = []
        for row in range(h):
            line = raw[row * w * 4:(row + 1) * w * 4]
            rows.append([(line[i + 2], line[i + 1], line[i]) for i in range(0, len(line), 4)])
        return rows

    def key(self, *names):
        """Presses and releases each key, such as "Tab", "Right" or "alt+r"."""
        for name in names:
            codes = []
            for part in name.split("+"):
                part = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L"}.get(part, part)
                code = self.d.keysym_to_keycode(XK.string_to_keysym(part))
                if not code:
                    raise ValueError(f"no key for {part}")
                codes.append(code)
            for code in codes:
                xtest.fake_input(self.d, Xc.KeyPress, code)
            for code in reversed(codes):
                xtest.fake_input(self.d, Xc.KeyRelease, code)
            self.d.sync()

    def message(self, win, name, data):
        """Sends the client message name about win to the root, as a pager or wmctrl does."""
        ev = xevent.ClientMessage(window=win, client_type=self.atom(name),
                                  data=(32, (list(data) + [0] * 5)[:5]))
        self.root.send_event(ev, event_mask=Xc.SubstructureRedirectMask |
                             Xc.SubstructureNotifyMask)
        self.d.sync()

    def close(self):
        self.d.close()


@pytest.fixture
def home(tmp_path):
    """A HOME, XDG directories and a runtime directory of the test's own."""
    env = {"HOME": str(tmp_path / "home"), "XDG_RUNTIME_DIR": str(tmp_path / "runtime"),
           "XDG_CONFIG_HOME": str(tmp_path / "home/.config"),
           "XDG_CACHE_HOME": str(tmp_path / "home/.cache"),
           "XDG_DATA_HOME": str(tmp_path / "home/.local/share")}
    for path in env.values():
        os.makedirs(path, mode=0o700, exist_ok=True)
    return env


@pytest.fixture
def x_server(home):
    """Xvfb on a free display; yields (X, environment for its clients)."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                             "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                            pass_fds=[write_fd], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_fd)
    try:
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            pytest.fail("Xvfb did not start")
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                            "AT_SPI_BUS_ADDRESS")}
        env.update(home, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="disabled:")
        x = X(env["DISPLAY"])
        try:
            yield x, env
        finally:
            x.close()
    finally:
        end_tree(xvfb)


# How each window manager is started: with no session manager, no compositor, and no panel or
# tool bar of its own where it has one (the work area is then the screen).
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
    "metacity": ["metacity", "--sm-disable", "--no-composite"],
    "fluxbox": ["fluxbox"],
    "icewm": ["icewm"],
}


@pytest.fixture
def window_manager(request, x_server, session_bus):
    """The window manager named by the test's parameter, running once it has claimed the screen;
    yields its name."""
    name = request.param
    x, env = x_server
    if name == "icewm":
        # No task bar: the work area is the whole screen, as under the other managers.
        prefs = os.path.join(env["HOME"], ".icewm")
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(prefs, "preferences"), "w") as f:
            f.write("ShowTaskBar=0\n")
    if name == "fluxbox":
        prefs = os.path.join(env["HOME"], ".fluxbox")
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(prefs, "init"), "w") as f:
            f.write("session.screen0.toolbar.visible: false\n")
    # As in a desktop session, the manager has a session bus (xfwm4 reads its settings over it);
    # it has no use for the accessibility bus.
    wm_env = dict(env, DBUS_SESSION_BUS_ADDRESS=session_bus, NO_AT_BRIDGE="1")
    wm = subprocess.Popen(WINDOW_MANAGERS[name], env=wm_env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    try:
        def claimed():
            check = x.prop(x.root, "_NET_SUPPORTING_WM_CHECK")
            return check and x.prop(x.window(check[0]), "_NET_SUPPORTING_WM_CHECK") == check
        wait_for(lambda: claimed() or wm.poll() is not None, 30, f"{name} to start")
        if wm.poll() is not None:
            pytest.fail(f"{name} ended with status {wm.returncode}")
        yield name
    finally:
        end_tree(wm)


@pytest.fixture
def session_bus(x_server):
    """A session bus of the test's own; yields its address. Whatever it starts on a client's
    request (such as a settings daemon) ends with it."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           env=x_server[1], stdout=subprocess.PIPE, text=True)
    try:
        yield bus.stdout.readline().strip()
    finally:
        end_tree(bus)


@pytest.fixture
def buses(x_server, session_bus):
    """A session bus and the accessibility bus, as a desktop session with a screen reader has;
    yields the environment for their clients."""
    env = dict(x_server[1], DBUS_SESSION_BUS_ADDRESS=session_bus)
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately",
                                 "--a11y=1", "--screen-reader=1"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def address():
            probe = subprocess.run(["dbus-send", "--session", "--print-reply=literal",
                                    "--dest=org.a11y.Bus", "/org/a11y/bus",
                                    "org.a11y.Bus.GetAddress"], env=env, capture_output=True,
                                   text=True)
            return probe.returncode == 0 and probe.stdout.strip()
        wait_for(address, 30, "the accessibility bus")
        yield env
    finally:
        end_tree(launcher)


class Mixer:
    """The running program: its process, its client window and the test's X connection."""

    def __init__(self, proc, x, win):
        self.proc, self.x, self.win = proc, x, win

    def status(self, timeout):
        """The exit status, or None while it still runs after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None


@pytest.fixture
def start_mixer(x_server):
    """start_mixer(env) starts the program in env and returns a Mixer once its window is mapped."""
    x, _ = x_server
    started = []

    def start(env):
        proc = subprocess.Popen([os.environ["COLOURMIXER"]], env=env)
        started.append(proc)
        win = wait_for(lambda: proc.poll() is not None or x.client_of(proc.pid), 30,
                       "the program's window")
        if win is True:
            pytest.fail(f"the program ended with status {proc.returncode} before showing")
        return Mixer(proc, x, win)

    yield start
    for proc in started:
        end_tree(proc)


@pytest.fixture
def mixer(x_server, window_manager, start_mixer):
    """The program under the test's window manager."""
    return start_mixer(x_server[1])


def pytest_configure(config):
    if not os.environ.get("COLOURMIXER") or not shutil.which(os.environ["COLOURMIXER"]):
        raise pytest.UsageError("COLOURMIXER must name the built program")
