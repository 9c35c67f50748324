"""A private desktop session for the real program: an X server (Xvfb, on a free display) or a
Wayland compositor (weston: headless, or its desktop shell in a window of Xvfb; sway, headless),
a window manager, a session bus and the accessibility bus, as a user's desktop has them, and the
programs started in it.

    with Session(root, dpi=144, wm="openbox") as s:
        program = s.start([binary])          # waits until its window is mapped, under X
        s.x.key("Tab")                       # the test's own X connection (xserver.X)
        s.clipboard.hold("text")             # the clipboard (clipboard.Clipboard)

Everything a session starts, it ends on leaving the block by process id, with every process that
one started (psutil), also when starting failed half-way. Its clients get a HOME, XDG directories
and a runtime directory of their own under root; a session without a bus gives them a D-Bus
address that leads nowhere, so that no bus daemon is started on their behalf and left behind.
"""
import glob
import os
import pwd
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

from harness.clipboard import Clipboard
from harness.processes import end_tree, tree, wait_for
from harness.xserver import X, Image

# How each window manager is started: with no session manager, no compositor, and no panel or
# tool bar of its own where it has one (the work area is then the screen).
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
    "metacity": ["metacity", "--sm-disable", "--no-composite"],
    "fluxbox": ["fluxbox"],
    "icewm": ["icewm"],
    "i3": ["i3"],
    "kwin_x11": ["kwin_x11", "--replace"],
    # GNOME's window manager on X, as GNOME Shell runs it, without the shell's session.
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
}
# The managers that answer no frame-extents request (fluxbox lists it as supported, but does
# not): Session.wm_sync maps a window for them instead.
ANSWER_NO_FRAME_EXTENTS = {"fluxbox", "kwin_x11"}
# Their settings files, in the manager's HOME: no task bar or tool bar.
WINDOW_MANAGER_SETTINGS = {
    "icewm": (".icewm/preferences", "ShowTaskBar=0\n"),
    "fluxbox": (".fluxbox/init", "session.screen0.toolbar.visible: false\n"),
    # A settings file of its own keeps i3 from asking for one; it starts no bar.
    "i3": (".config/i3/config", "# i3 config file (v4)\nfont pango:monospace 8\n"),
}
# The desktop's colour under weston's desktop shell and sway: every other pixel is a window's.
DESKTOP = (32, 64, 96)
# The compositors that run nested, each in a window of Xvfb the size of the session at the top
# left of its screen, as GNOME Shell and KDE's KWin run on Wayland: GNOME's window manager alone
# (mutter), GNOME Shell, and KWin. {socket}, {display}, {width} and {height} are filled in.
NESTED = {
    "mutter": ["mutter", "--nested", "--wayland", "--no-x11", "--wayland-display={socket}"],
    "gnome-shell": ["gnome-shell", "--nested", "--wayland", "--no-x11",
                    "--wayland-display={socket}"],
    "kwin": ["kwin_wayland", "--x11-display", "{display}", "--socket", "{socket}", "--width",
             "{width}", "--height", "{height}", "--no-lockscreen"],
}
# GNOME's settings for the nested sessions, in GLib's key file: a key for full screen, which
# GNOME leaves unbound; no animations and no notices over the desktop, so that what the screen
# shows settles at once.
GNOME_SETTINGS = ("[org/gnome/desktop/wm/keybindings]\ntoggle-fullscreen=['<Super>f']\n"
                  "[org/gnome/desktop/interface]\nenable-animations=false\n"
                  "[org/gnome/desktop/notifications]\nshow-banners=false\n")
# GNOME Shell's top bar, whose clock changes as the minutes go: the rows of the screen that no
# test compares.
TOP_BAR = 40
# KWin's shortcuts: its full-screen action, which it leaves unbound, on Meta+F.
KWIN_SHORTCUTS = "[kwin]\nWindow Fullscreen=Meta+F,none,Make Window Fullscreen\n"
# What the session's clients do not take from the test's own environment.
OUTSIDE = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER",
           "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")


class Program:
    """A program started in a session: its process, and its window under X."""

    def __init__(self, proc, win):
        self.proc, self.win = proc, win

    def status(self, timeout):
        """The exit status, or None while it still runs after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def pids(self):
        """The program's process id and those of the processes it started (a tracer's
        tracee)."""
        return {p.pid for p in tree(self.proc.pid)} or {self.proc.pid}

    def end(self):
        """Ends the program, and what it started, if it still runs."""
        end_tree(self.proc)


class Session:
    """platform "xcb" (Xvfb) or "wayland" (weston); wm: a name of WINDOW_MANAGERS or None; bus:
    a session bus; accessibility: the accessibility bus too, and the programs' bridge to it on.
    Under Wayland, shell "kiosk" runs weston headless, with no input; shell "desktop" runs its
    desktop shell, where Qt draws the window's title bar, in a window of Xvfb at the top left of
    its screen, the size of the session: the test's X connection types and clicks into it
    through weston and reads it back by screenshots. Shell "sway" runs sway headless, with no
    input, its windows' title bars drawn by Qt ("border csd"); Session.grim() reads the screen.
    monitors splits Xvfb's screen into RandR monitors, as two monitors side by side make it:
    [(name, (x, y, width, height)), ...], the first one primary (see set_monitors)."""

    def __init__(self, root, platform="xcb", dpi=96, size=(1280, 1024), wm="openbox", bus=True,
                 accessibility=True, env=None, depth=24, shell="kiosk", monitors=None):
        self.root = Path(root)
        # weston is its own window manager.
        self.platform, self.dpi, self.size, self.depth = platform, dpi, size, depth
        self.shell = shell
        self.monitors = monitors
        self.wm = wm if platform == "xcb" else None
        self.bus, self.accessibility = bus or accessibility, accessibility
        self.extra_env = env or {}
        self.procs = []  # what the session itself started, ended last to first
        self.programs = []
        self.x = None
        self.background = None  # a nested compositor's desktop, rows of pixels
        self.changing_rows = 0  # the rows at its top that change by themselves (TOP_BAR)
        self._wm_proc = None
        self._clipboard = None
        self.a11y_address = None
        self.runtime = None
        self._sway_runtime = None

    # -- set-up and tear-down --------------------------------------------------------------------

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
        home = self.root / "home"
        self.env = {k: v for k, v in os.environ.items() if k not in OUTSIDE}
        # The runtime directory holds the sockets of the buses and of a compositor, whose paths
        # must stay short: it goes beside the caller's own, not in a deep test directory.
        self.runtime = tempfile.mkdtemp(prefix="session-",
                                        dir=os.environ.get("XDG_RUNTIME_DIR") or None)
        self.env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                        XDG_CACHE_HOME=str(home / ".cache"),
                        XDG_DATA_HOME=str(home / ".local/share"),
                        XDG_STATE_HOME=str(home / ".local/state"), XDG_RUNTIME_DIR=self.runtime,
                        DBUS_SESSION_BUS_ADDRESS="disabled:")
        for key in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                    "XDG_STATE_HOME"):
            os.makedirs(self.env[key], mode=0o700, exist_ok=True)
        self.env.update(self.extra_env)
        if self.platform == "wayland":
            if self.shell == "desktop" or self.shell in NESTED:
                self._start_x()
            self._start_bus()
            if self.shell == "sway":
                self._start_sway()
            elif self.shell in NESTED:
                self._start_nested()
            else:
                self._start_weston()
        else:
            self._start_x()
            if self.monitors:
                self.set_monitors(self.monitors)
            if self.bus:
                self._start_bus()
        if self.accessibility:
            self._start_accessibility_bus()
        if self.wm:
            self._start_wm()

    def close(self):
        for program in reversed(self.programs):
            program.end()
        self.programs.clear()
        if self._clipboard:
            self._clipboard.close()
            self._clipboard = None
        if self.x:
            self.x.close()
            self.x = None
        if self._wm_proc:
            # Only a moment's grace: fluxbox's handler of SIGTERM talks to the X server itself,
            # and so waits for ever on Xlib's lock when the signal comes while fluxbox is inside
            # a request of its own, as it often is for a while after it has framed, resized or
            # let go of a window. What a manager leaves undone at its end matters to no test.
            end_tree(self._wm_proc, timeout=0.5)
            self.procs.remove(self._wm_proc)
            self._wm_proc = None
        for proc in reversed(self.procs):
            end_tree(proc)
        self.procs.clear()
        for directory in (self.runtime, self._sway_runtime):
            if directory:
                shutil.rmtree(directory, ignore_errors=True)
        self.runtime = self._sway_runtime = None

    def _popen(self, argv, env=None, **popen):
        popen.setdefault("stdout", subprocess.DEVNULL)
        popen.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(argv, env=env or self.env, **popen)
        self.procs.append(proc)
        return proc

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        width, height = self.size
        self._popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                     f"{width}x{height}x{self.depth}", "-dpi", str(self.dpi), "-nolisten", "tcp",
                     "-noreset"], pass_fds=[write_fd])
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env.update(DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb")
        self.x = X(self.env["DISPLAY"])
        # Qt on X takes its logical DPI, and with it its scale, from Xft.dpi alone.
        subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {self.dpi}\n", text=True,
                       env=self.env, check=True)

    def set_monitors(self, monitors, primary=None):
        """Makes the screen's RandR monitors these, [(name, (x, y, width, height)), ...]; the
        first takes over Xvfb's one output (whose monitor the server makes by itself otherwise),
        the others stand for outputs of their own. primary names the primary one (by default the
        first). The monitors there before are removed. At 96 DPI: 3.78 pixels a millimetre."""
        primary = primary or monitors[0][0]
        listed = subprocess.run(["xrandr", "--listmonitors"], env=self.env, check=True,
                                capture_output=True, text=True).stdout.splitlines()[1:]
        for line in listed:  # " 0: *A 1920/508x1080/286+0+0  screen"
            name = line.split()[1].lstrip("*+")
            if name != "screen":
                subprocess.run(["xrandr", "--delmonitor", name], env=self.env, check=True)
        for i, (name, (x, y, width, height)) in enumerate(monitors):
            geometry = f"{width}/{round(width / 3.78)}x{height}/{round(height / 3.78)}+{x}+{y}"
            subprocess.run(["xrandr", "--setmonitor", ("*" if name == primary else "") + name,
                            geometry, "screen" if i == 0 else "none"], env=self.env, check=True,
                           capture_output=True)

    def _start_bus(self):
        bus = self._popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        """at-spi-bus-launcher, started by the session rather than activated through the session
        bus, so that the session knows its pid; it runs the bus daemon and that the registry."""
        self._popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1",
                     "--screen-reader=1"])

        def address():
            probe = subprocess.run(["dbus-send", "--session", "--print-reply=literal",
                                    "--dest=org.a11y.Bus", "/org/a11y/bus",
                                    "org.a11y.Bus.GetAddress"], env=self.env,
                                   capture_output=True, text=True)
            return probe.returncode == 0 and probe.stdout.strip()
        self.a11y_address = wait_for(address, 30, "the accessibility bus")

    def _start_wm(self):
        if self.wm not in WINDOW_MANAGERS:
            raise ValueError(f"no window manager {self.wm!r}")
        if self.wm in WINDOW_MANAGER_SETTINGS:
            path, text = WINDOW_MANAGER_SETTINGS[self.wm]
            settings = Path(self.env["HOME"], path)
            settings.parent.mkdir(parents=True, exist_ok=True)
            settings.write_text(text)
        # As in a desktop session, the manager has the session bus (xfwm4 reads its settings
        # over it); it has no use for the accessibility bus.
        wm = self._wm_proc = self._popen(WINDOW_MANAGERS[self.wm],
                                         env=dict(self.env, NO_AT_BRIDGE="1"))
        x = self.x

        def claimed():
            check = x.prop(x.root, "_NET_SUPPORTING_WM_CHECK")
            return check and x.prop(x.window(check[0]), "_NET_SUPPORTING_WM_CHECK") == check
        wait_for(lambda: claimed() or wm.poll() is not None, 30, f"{self.wm} to start")
        if wm.poll() is not None:
            raise RuntimeError(f"{self.wm} ended with status {wm.returncode}")
        # A manager claims the screen before it has finished starting: it is ready for a window
        # once it answers in its event loop.
        self.wm_sync()

    def _start_weston(self):
        # The kiosk shell starts no client of its own; an empty input method starts no keyboard.
        # The desktop shell's own client paints the background in one colour (DESKTOP), with no
        # panel.
        config = os.path.join(self.runtime, "weston.ini")
        backend = ["--backend=headless-backend.so"]
        shell = "kiosk-shell.so\n"
        if self.shell == "desktop":
            width, height = self.size
            backend = ["--backend=x11-backend.so", "--use-pixman", f"--width={width}",
                       f"--height={height}"]
            shell = ("desktop-shell.so\n[shell]\npanel-position=none\nbackground-image=\n"
                     "background-color=0xff%02x%02x%02x\n" % DESKTOP)
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\nshell=" + shell + "[input-method]\npath=\n")
        socket = "wayland-mixer"
        log = open(self.root / "weston.log", "w")
        weston = self._popen(["weston", *backend, f"--socket={socket}", f"--config={config}"],
                             stdout=log, stderr=subprocess.STDOUT)
        log.close()
        path = os.path.join(self.runtime, socket)
        wait_for(lambda: os.path.exists(path) or weston.poll() is not None, 30, "weston")
        if weston.poll() is not None:
            raise RuntimeError(f"weston did not start: {(self.root / 'weston.log').read_text()}")
        self.env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
        if self.x:
            # Ready once the desktop shell's client has painted the background (weston may draw
            # its pointer at the top left); weston follows the pointer from its first move after
            # that, here into the bottom right corner.
            width, height = self.size
            wait_for(lambda: self.x.pixels((0, height - 1, 1, 1)) == [[DESKTOP]], 30,
                     "weston's desktop")
            self.x.move(width - 1, height - 1)
            self.x.move(width - 2, height - 2)

    def _start_nested(self):
        """One of NESTED, in a window of Xvfb; ready once it has painted its desktop, which
        Session.background then holds."""
        socket = "wayland-mixer"
        width, height = self.size
        argv = [a.format(socket=socket, display=self.env["DISPLAY"], width=width, height=height)
                for a in NESTED[self.shell]]
        # The session's bus stands for the system's too: GNOME Shell asks the system bus for
        # logind, polkit and the network, and a test's shell has no business with the machine's
        # (a container has none at all); on the session's bus it finds none of them and goes on.
        env = dict(self.env, MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{width}x{height}",
                   GSETTINGS_BACKEND="keyfile", DBUS_SYSTEM_BUS_ADDRESS=self.env["DBUS_SESSION_BUS_ADDRESS"])
        keyfile = Path(self.env["XDG_CONFIG_HOME"], "glib-2.0/settings/keyfile")
        keyfile.parent.mkdir(parents=True, exist_ok=True)
        keyfile.write_text(GNOME_SETTINGS)
        Path(self.env["XDG_CONFIG_HOME"], "kglobalshortcutsrc").write_text(KWIN_SHORTCUTS)
        if self.shell == "kwin":
            # A container may refuse to run kwin_wayland with the file capability it is installed
            # with (it raises its limits with it): a copy has none.
            copy = os.path.join(self.runtime, "kwin_wayland")
            shutil.copy(shutil.which(argv[0]), copy)
            argv[0] = copy
        log = open(self.root / f"{self.shell}.log", "w")
        compositor = self._popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        path = os.path.join(self.runtime, socket)
        wait_for(lambda: os.path.exists(path) or compositor.poll() is not None, 60, self.shell)
        if compositor.poll() is not None:
            raise RuntimeError(f"{self.shell} did not start: "
                               f"{(self.root / f'{self.shell}.log').read_text()}")
        self.env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
        # Once the compositor's window is mapped, the pointer into its bottom right corner, out
        # of the way; then the desktop as painted: the same twice in a row.
        last = []

        def painted():
            if not self.x.viewable_window_of_size(width, height):
                return False
            if not last:
                self.x.move(width - 2, height - 2)
                self.x.move(width - 1, height - 1)
            last.append(self.x.pixels((0, 0, width, height)))
            return len(last) > 1 and last[-1] == last[-2]
        wait_for(painted, 60, f"{self.shell}'s desktop", interval=0.3)
        if self.shell == "gnome-shell":
            # GNOME Shell opens with its overview; the user leaves it for the desktop.
            self.x.key("Escape")
            last.clear()
            wait_for(painted, 60, "GNOME Shell's desktop", interval=0.3)
            self.changing_rows = TOP_BAR
        self.background = last[-1]

    def _start_sway(self):
        """sway refuses to run as root: run by root, it runs as nobody, in a runtime directory of
        nobody's under /tmp (the session's own is root's alone), whose socket the session's
        clients are given by its path."""
        run = self._sway_runtime = tempfile.mkdtemp(prefix="sway-")
        config = os.path.join(run, "config")
        width, height = self.size
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {width}x{height} "
                    f"bg #{'%02x%02x%02x' % DESKTOP} solid_color\n"
                    'for_window [app_id=".*"] border csd\n')
        user = {}
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(run, nobody.pw_uid, nobody.pw_gid)
            user = dict(user=nobody.pw_uid, group=nobody.pw_gid, extra_groups=[])
        env = dict(self.env, HOME=run, XDG_RUNTIME_DIR=run, WLR_BACKENDS="headless",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        log = open(self.root / "sway.log", "w")
        sway = self._popen(["sway", "-c", config], env=env, stdout=log, stderr=subprocess.STDOUT,
                           **user)
        log.close()
        sockets = lambda: [p for p in glob.glob(os.path.join(run, "wayland-*"))
                           if not p.endswith(".lock")]
        socket = wait_for(lambda: sockets() or sway.poll() is not None, 30, "sway")
        if sway.poll() is not None:
            raise RuntimeError(f"sway did not start: {(self.root / 'sway.log').read_text()}")
        self.env.update(WAYLAND_DISPLAY=socket[0], QT_QPA_PLATFORM="wayland")

    def grim(self):
        """The screen of a sway session, as harness.xserver.Image."""
        ppm = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env, check=True,
                             capture_output=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        assert header, "grim wrote no 8-bit PPM"
        return Image(int(header[1]), int(header[2]), ppm[header.end():])

    # -- what the tests use ----------------------------------------------------------------------

    @property
    def clipboard(self):
        if self._clipboard is None:
            self._clipboard = Clipboard(self.env["DISPLAY"])
        return self._clipboard

    def wm_sync(self):
        """Returns once the window manager has handled all that came before (X.wm_sync); with no
        manager, once the X server has."""
        if self.wm:
            self.x.wm_sync(framing=self.wm in ANSWER_NO_FRAME_EXTENTS)
        else:
            self.x.d.sync()

    def end(self, program):
        """Ends a program started in the session, and forgets it: a session that serves many
        tests keeps no list of the programs that they have ended."""
        program.end()
        self.programs.remove(program)

    def run(self, argv):
        """Runs a client of the session to its end, such as setxkbmap; returns its output."""
        return subprocess.run(argv, env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def start(self, argv, env=None, timeout=60, **popen):
        """Starts a program; under X, returns once its window is mapped (found by the process id
        of the program or of a process it started, such as a tracer's tracee)."""
        run_env = dict(self.env)
        if self.accessibility:
            run_env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        run_env.update(env or {})
        proc = subprocess.Popen(argv, env=run_env, **popen)
        program = Program(proc, None)
        self.programs.append(program)
        if self.platform == "wayland":
            return program
        try:
            program.win = wait_for(lambda: proc.poll() is not None or
                                   self.x.client_of(program.pids()), timeout,
                                   f"a window of pid {proc.pid}")
        except AssertionError as timed_out:
            raise AssertionError(f"{timed_out}: {self.x.describe(program.pids())}") from None
        if program.win is True:
            raise AssertionError(f"the program ended with status {proc.returncode} before "
                                 "showing its window")
        return program
