"""A private X session for driving the real program from outside.

    with XSession(dpi=96, wm=True) as x:
        app = x.start(binary)            # waits for the program's window to be mapped
        x.xdotool("mousemove", "--window", app.wid, "10", "10", "click", "1")
        img = x.screenshot(app.wid)      # img.pixel(x, y) -> (r, g, b)
        text = x.clipboard()
        text = x.copied(lambda: x.xdotool("key", "ctrl+a", "ctrl+c"))  # fresh, never stale

Everything it starts (Xvfb, the window manager, a D-Bus session bus, the program) it ends on leaving
the block, by process id, also when a test fails. Xvfb picks a free display itself (-displayfd).
The program gets a D-Bus address that leads nowhere unless the session has a bus of its own, so that
no bus daemon is started on its behalf and left behind. The window manager gets a HOME of its own
and the programs a runtime directory (XDG_RUNTIME_DIR) of their own unless the caller gives one,
both in a temporary directory removed on leaving: so neither openbox's log nor Qt's fallback runtime
directory lands outside it.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time


def _start_time(pid):
    """When the process started, in clock ticks since boot; None when there is no such process."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[19])
    except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
        return None


def wait_for(predicate, timeout, what, interval=0.05):
    """predicate()'s first true result within timeout seconds; raises when there is none."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(interval)
    raise RuntimeError(f"timed out waiting for {what}")


class Image:
    """Pixels as red, green and blue bytes, row by row."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def save(self, path):
        """Writes the image to path as PNG."""
        subprocess.run(["convert", "-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-",
                        path], input=self.data, check=True)


class App:
    def __init__(self, proc, wid):
        self.proc, self.wid = proc, wid

    def wait(self, timeout):
        """The exit status, or None if the program is still running after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def end(self):
        """Ends the program if it is still running, and waits for it."""
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)


class ProcessGroup:
    """What a session starts, ended together by process id on leaving its `with` block, also when
    starting failed half-way. A subclass starts its processes in _start, keeps the Popen objects in
    procs and the session bus's pid in bus_pid, and ends anything else in close."""

    env = None  # the environment of everything the session starts

    def __init__(self):
        self.procs = []
        self.bus_pid = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        pass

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
        if self.bus_pid:
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.bus_pid = None

    def _start_bus(self):
        """A session bus of the session's own; dbus-daemon forks, so its pid is kept, not a Popen."""
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, capture_output=True, text=True,
                             check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"], self.bus_pid = out[0], int(out[1])


class XSession(ProcessGroup):
    def __init__(self, dpi=96, size="1280x1024", wm=False, bus=False, env=None):
        super().__init__()
        self.dpi, self.size, self.wm, self.bus = dpi, size, wm, bus
        self.extra_env = env or {}
        self.others = []  # (pid, start time) of processes that one of procs started, see end_also
        self.private = None

    # -- set-up and tear-down --------------------------------------------------------------------

    def _start(self):
        self._start_x()
        if self.bus:
            self._start_bus()
        if self.wm:
            self._start_wm()

    def close(self):
        for pid, started in self.others:
            if _start_time(pid) == started:  # still that process, not a later one with its pid
                os.kill(pid, signal.SIGKILL)
        self.others.clear()
        super().close()
        if self.private:
            shutil.rmtree(self.private, ignore_errors=True)
            self.private = None

    def _start_x(self):
        self.private = tempfile.mkdtemp(prefix="e2e-session-")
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
        if "XDG_RUNTIME_DIR" not in env:
            env["XDG_RUNTIME_DIR"] = os.path.join(self.private, "runtime")
            os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
        env.update(self.extra_env)
        self.env = env

    def _start_wm(self):
        wm_home = os.path.join(self.private, "wm-home")
        os.mkdir(wm_home)
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable"],
                                           env=dict(self.env, HOME=wm_home),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

        def running():
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                   capture_output=True, text=True)
            return "window id" in probe.stdout
        wait_for(running, 30, "the window manager")

    # -- the program -----------------------------------------------------------------------------

    def start(self, argv, env=None, timeout=60, window_name=None, **popen):
        """Starts the program and waits until its window is mapped; returns an App.

        The window is found by the program's process id, or by its title when window_name is given
        (for a program started through another, such as strace, whose pid is not the window's)."""
        run_env = dict(self.env)
        run_env.update(env or {})
        proc = subprocess.Popen(argv if isinstance(argv, list) else [argv], env=run_env, **popen)
        self.procs.append(proc)
        by = ["--name", f"^{re.escape(window_name)}$"] if window_name else ["--pid", str(proc.pid)]

        # xdotool gives up on an X error, such as a window that is destroyed while it walks the
        # tree (the previous program's, or one the program makes and drops as it starts): ask
        # again until the window is there.
        def window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", *by], env=self.env,
                                   capture_output=True, text=True)
            return found.stdout.split()[-1:] or proc.poll() is not None
        try:
            wid = wait_for(window, timeout, f"a window of pid {proc.pid}")
        except RuntimeError as timed_out:
            raise RuntimeError(f"{timed_out}: {self._windows_of(by)}") from None
        if wid is True:
            raise RuntimeError(f"the program ended with status {proc.returncode} before showing")
        return App(proc, wid[0])

    def _windows_of(self, by):
        """What X knows of the windows that a search by `by` finds, visible or not, for a report of
        a window that did not show: each one's map state and geometry, or xdotool's own error."""
        found = subprocess.run(["xdotool", "search", *by], env=self.env, capture_output=True,
                               text=True)
        if not found.stdout.split():
            return f"xdotool finds no window ({found.stderr.strip() or 'no error'})"
        states = []
        for wid in found.stdout.split():
            info = subprocess.run(["xwininfo", "-id", wid], env=self.env, capture_output=True,
                                  text=True).stdout
            state = re.search(r"Map State: (\w+)", info)
            size = re.search(r"-geometry (\S+)", info)
            states.append(f"{wid} {state.group(1) if state else '?'} {size.group(1) if size else ''}")
        return "its windows: " + ", ".join(states)

    def end_also(self, pid):
        """Ends pid with the session as well: a process that one of the session's own started and
        may leave running, such as the program that strace traces."""
        self.others.append((pid, _start_time(pid)))

    # -- input and read-back ---------------------------------------------------------------------

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def run(self, argv):
        """Runs an X client of the session to its end, such as setxkbmap."""
        return subprocess.run(argv, env=self.env, check=True, capture_output=True, text=True).stdout

    def screenshot(self, wid, path=None):
        """The window's pixels; also written to path as PNG when a path is given."""
        geometry = subprocess.run(["xwininfo", "-id", str(wid)], env=self.env, check=True,
                                  capture_output=True, text=True).stdout
        size = {k.strip(): v.strip() for k, v in
                (line.split(":", 1) for line in geometry.splitlines() if ":" in line)}
        width, height = int(size["Width"]), int(size["Height"])
        raw = subprocess.run(["import", "-window", str(wid), "-depth", "8", "rgb:-"],
                             env=self.env, check=True, capture_output=True).stdout
        img = Image(width, height, raw)
        if path:
            img.save(path)
        return img

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                              capture_output=True, text=True, timeout=30).stdout

    def set_clipboard(self, text, timeout=30):
        """Makes text the clipboard's content, served by an xclip this session ends. Returns that
        xclip's process; it ends by itself when another client takes the clipboard.

        The xclip is verbose: it writes a line to its log (the process's `log` attribute) each time
        it has served the content, so paste() can tell when the program has fetched it."""
        log = tempfile.NamedTemporaryFile(dir=self.private, prefix="clipboard-", suffix=".log",
                                          delete=False)
        proc = subprocess.Popen(["xclip", "-verbose", "-i", "-selection", "clipboard"],
                                env=self.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=log, text=True)
        log.close()
        proc.log = log.name
        self.procs.append(proc)
        proc.stdin.write(text)
        proc.stdin.close()
        wait_for(lambda: self.clipboard() == text, timeout, "xclip to take the clipboard", 0.01)
        return proc

    @staticmethod
    def _transfers_served(holder):
        """How many times holder has sent its content; queries for the list of formats alone do
        not count. xclip writes "Waiting for selection request number N" before it waits for the
        Nth request, so the highest N less one have been served."""
        with open(holder.log) as log:
            numbers = [int(n) for n in re.findall(r"selection request number (\d+)", log.read())]
        return max(numbers, default=1) - 1

    def paste(self, text, action, fetched=True, timeout=30):
        """Puts text on the clipboard and runs action (input that should paste it). When fetched,
        waits until the program has fetched the text, so that nothing that takes the clipboard
        next (a copy's marker, say) can be pasted instead; raises when it never does. The
        holder's first transfer is set_clipboard's own check, the program's is its second."""
        holder = self.set_clipboard(text)
        action()
        if fetched:
            wait_for(lambda: self._transfers_served(holder) >= 2, timeout,
                     "the program to fetch the clipboard", 0.01)

    def copied(self, action, timeout=30):
        """Runs action (input that should copy something) and returns the clipboard's new content,
        or None when nothing was copied within timeout seconds. The clipboard holds a marker of its
        own before, so a stale content is never taken for a fresh copy."""
        marker = f"e2e-marker-{time.monotonic_ns()}"
        holder = self.set_clipboard(marker)
        try:
            action()
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                text = self.clipboard()
                if text != marker:
                    return text
                time.sleep(0.01)
            return None
        finally:
            if holder.poll() is None:
                holder.terminate()
            holder.wait()
            self.procs.remove(holder)

    def close_box(self, wid):
        """The screen position of the close box that the window manager draws on wid's frame.

        The frame is wid's parent; its buttons are small square windows above the client area, and
        openbox's title layout puts the close box rightmost."""
        tree = subprocess.run(["xwininfo", "-children", "-id", str(wid)], env=self.env,
                              check=True, capture_output=True, text=True).stdout
        frame = re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1)
        info = subprocess.run(["xwininfo", "-id", str(wid)], env=self.env, check=True,
                              capture_output=True, text=True).stdout
        client_top = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        tree = subprocess.run(["xwininfo", "-tree", "-id", frame], env=self.env, check=True,
                              capture_output=True, text=True).stdout
        buttons = []
        for w, h, x, y in re.findall(r"(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)", tree):
            w, h, x, y = int(w), int(h), int(x), int(y)
            if w == h and 8 <= w <= 40 and y + h <= client_top:
                buttons.append((x + w // 2, y + h // 2))
        if not buttons:
            raise RuntimeError(f"no buttons on the frame of window {wid}")
        return max(buttons)
