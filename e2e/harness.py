"""A private X session for driving the real program from outside.

    with XSession(dpi=96, wm=True) as x:
        app = x.start(binary)            # waits for the program's window to be mapped
        x.xdotool("mousemove", "--window", app.wid, "10", "10", "click", "1")
        img = x.screenshot(app.wid)      # img.pixel(x, y) -> (r, g, b)
        text = x.clipboard()

Everything it starts (Xvfb, the window manager, a D-Bus session bus, the program) it ends on leaving
the block, by process id, also when a test fails. Xvfb picks a free display itself (-displayfd).
The program gets a D-Bus address that leads nowhere unless the session has a bus of its own, so that
no bus daemon is started on its behalf and left behind.
"""
import os
import signal
import subprocess
import time


class Image:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


class App:
    def __init__(self, proc, wid):
        self.proc, self.wid = proc, wid

    def wait(self, timeout):
        """The exit status, or None if the program is still running after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None


class XSession:
    def __init__(self, dpi=96, size="1280x1024", wm=False, bus=False, env=None):
        self.dpi, self.size, self.wm, self.bus = dpi, size, wm, bus
        self.extra_env = env or {}
        self.procs = []
        self.env = None

    # -- set-up and tear-down --------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start_x()
            if self.bus:
                self._start_bus()
            if self.wm:
                self._start_wm()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.procs.clear()
        if getattr(self, "bus_pid", None):
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.bus_pid = None

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{self.size}x24",
             "-dpi", str(self.dpi), "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(xvfb)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update({"DISPLAY": f":{display}", "DBUS_SESSION_BUS_ADDRESS": "disabled:",
                    "QT_QPA_PLATFORM": "xcb"})
        env.update(self.extra_env)
        self.env = env

    def _start_bus(self):
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, capture_output=True, text=True,
                             check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"], self.bus_pid = out[0], int(out[1])

    def _start_wm(self):
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                   capture_output=True, text=True)
            if "window id" in probe.stdout:
                return
            time.sleep(0.05)
        raise RuntimeError("the window manager did not start")

    # -- the program -----------------------------------------------------------------------------

    def start(self, argv, env=None, timeout=20, **popen):
        """Starts the program and waits until its window is mapped; returns an App."""
        run_env = dict(self.env)
        run_env.update(env or {})
        proc = subprocess.Popen(argv if isinstance(argv, list) else [argv], env=run_env, **popen)
        self.procs.append(proc)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(proc.pid)], env=self.env, capture_output=True, text=True,
                               timeout=timeout)
        wids = found.stdout.split()
        if not wids:
            raise RuntimeError(f"no window for pid {proc.pid}: {found.stderr}")
        return App(proc, wids[-1])

    # -- input and read-back ---------------------------------------------------------------------

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def screenshot(self, wid, path=None):
        """The window's pixels; also written to path as PNG when a path is given."""
        geometry = subprocess.run(["xwininfo", "-id", str(wid)], env=self.env, check=True,
                                  capture_output=True, text=True).stdout
        size = {k.strip(): v.strip() for k, v in
                (line.split(":", 1) for line in geometry.splitlines() if ":" in line)}
        width, height = int(size["Width"]), int(size["Height"])
        raw = subprocess.run(["import", "-window", str(wid), "-depth", "8", "rgb:-"],
                             env=self.env, check=True, capture_output=True).stdout
        if path:
            subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", path],
                           input=raw, check=True)
        return Image(width, height, raw)

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                              capture_output=True, text=True, timeout=5).stdout
