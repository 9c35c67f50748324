"""Sessions for the accessibility and high-resolution tests: X or Wayland, with the buses a screen
reader needs, all in a private runtime directory and all ended by process id.

    with Session("xcb", dpi=144) as s:      # Xvfb, openbox, a session bus, Xft.dpi 144
        app = s.start(binary)               # App: proc, and wid under X
        pyatspi = s.accessibility()         # pyatspi on this session's accessibility bus

    with Session("wayland") as s:           # weston's headless backend, a session bus
        ...

X comes from e2e/harness.py. The accessibility bus is at-spi-bus-launcher's, started by the test
rather than activated through the session bus so that the test knows its pid; the launcher runs the
bus daemon and that daemon the registry, and whatever of them is still running when the session
ends is ended by pid too. XDG_RUNTIME_DIR points into a temporary directory of the session's own,
which keeps the bus and compositor sockets apart from any real desktop's and from parallel tests.
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "e2e"))
from harness import App, Image, ProcessGroup, XSession, wait_for  # noqa: E402


def children_of(pids):
    """Process ids whose parent is in pids, and theirs, read from /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    found, frontier = set(), set(pids)
    while frontier:
        frontier = {p for p, parent in parents.items() if parent in frontier} - found
        found |= frontier
    return found


def end(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


class WaylandSession(ProcessGroup):
    """weston on its headless backend with a session bus; the XSession interface where it can."""

    def __init__(self, runtime_dir, env=None):
        super().__init__()
        self.runtime_dir = runtime_dir
        self.extra_env = env or {}

    def _start(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update({"XDG_RUNTIME_DIR": self.runtime_dir, "QT_QPA_PLATFORM": "wayland"})
        env.update(self.extra_env)
        self.env = env
        self._start_bus()
        # The kiosk shell starts no client of its own; an empty input method starts no keyboard.
        config = os.path.join(self.runtime_dir, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nshell=kiosk-shell.so\nidle-time=0\n[input-method]\npath=\n")
        socket = "wayland-mixer"
        self.log = open(os.path.join(self.runtime_dir, "weston.log"), "w")
        self.procs.append(subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={socket}",
             f"--config={config}"], env=env, stdout=self.log, stderr=subprocess.STDOUT))
        path = os.path.join(self.runtime_dir, socket)
        wait_for(lambda: os.path.exists(path) or self.procs[0].poll() is not None, 30, "weston")
        if self.procs[0].poll() is not None:
            raise RuntimeError("weston did not start")
        env["WAYLAND_DISPLAY"] = socket

    def start(self, argv, env=None, **popen):
        run_env = dict(self.env)
        run_env.update(env or {})
        proc = subprocess.Popen(argv if isinstance(argv, list) else [argv], env=run_env, **popen)
        self.procs.append(proc)
        return App(proc, None)

    def close(self):
        super().close()
        if getattr(self, "log", None):
            self.log.close()


class Session(ProcessGroup):
    """An X (platform "xcb") or Wayland session, with the accessibility bus running unless
    accessible is False."""

    def __init__(self, platform="xcb", dpi=96, env=None, accessible=True):
        super().__init__()
        self.platform, self.dpi, self.extra_env = platform, dpi, env or {}
        self.accessible = accessible
        self.inner = None
        self.launcher = None
        self.started = set()  # everything the launcher started, ended with it

    def _start(self):
        self.runtime_dir = tempfile.mkdtemp(prefix="mixer-a11y-")
        env = dict(self.extra_env, XDG_RUNTIME_DIR=self.runtime_dir)
        if self.platform == "wayland":
            self.inner = WaylandSession(self.runtime_dir, env).__enter__()
        else:
            self.inner = XSession(dpi=self.dpi, wm=True, bus=True, env=env).__enter__()
            # Qt on X takes its logical DPI, and with it the scale, from Xft.dpi alone.
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {self.dpi}\n",
                           text=True, env=self.inner.env, check=True)
        if self.accessible:
            self._start_accessibility_bus()

    @property
    def env(self):
        return self.inner.env

    def _start_accessibility_bus(self):
        self.launcher = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1",
             "--screen-reader=1"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.procs.append(self.launcher)

        def address():
            probe = subprocess.run(["dbus-send", "--session", "--print-reply=literal",
                                    "--dest=org.a11y.Bus", "/org/a11y/bus",
                                    "org.a11y.Bus.GetAddress"], env=self.env,
                                   capture_output=True, text=True)
            return probe.returncode == 0 and probe.stdout.strip()

        self.a11y_address = wait_for(address, 30, "the accessibility bus")
        self.started |= children_of([self.launcher.pid])

    def start(self, argv, env=None, **popen):
        """Starts the program; under X waits until its window is mapped."""
        if self.accessible:
            env = dict(env or {}, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        return self.inner.start(argv, env=env, **popen)

    def accessibility(self):
        """pyatspi, connected to this session's accessibility bus (one session per process)."""
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["AT_SPI_BUS_ADDRESS"] = self.a11y_address
        import pyatspi
        return pyatspi

    def close(self):
        if self.inner:
            self.inner.close()
        if self.launcher:
            self.started |= children_of([self.launcher.pid])
        super().close()  # the launcher
        end(self.started)
        self.started.clear()
        self.launcher = None
        if getattr(self, "runtime_dir", None):
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None


class Reference(Image):
    """The design's rectangles and, as its pixels, the background picture at a ratio, from
    windowreference."""

    def __init__(self, tool, ratio):
        self.ratio = ratio
        with tempfile.NamedTemporaryFile(suffix=".rgb") as f:
            lines = subprocess.run([tool, str(ratio), f.name], capture_output=True, text=True,
                                   check=True).stdout.splitlines()
            data = f.read()
        self.controls = {}
        for line in lines:
            name, cls, *rect = line.split()
            if cls == "Form":
                self.client = tuple(map(int, rect[2:]))
            else:
                self.controls[name] = (cls, tuple(map(int, rect)))
        super().__init__(*struct.unpack("<II", data[:8]), data[8:])
