"""Nothing persisted: one session of use under strace, with an empty HOME, XDG directories, TMPDIR
and working directory of its own. It fails when the program (or anything it starts) creates, changes
or removes any file anywhere, or names any socket address but the X display's.

Only file calls that succeeded count as writes: Qt makes sure of its runtime directory by a mkdir
that fails with EEXIST, and a failed call changes nothing. Device files under /dev (not /dev/shm)
may be opened for writing: that talks to a device and stores nothing. The session has no D-Bus
session bus and no accessibility bus (see harness/session.py); where one runs, Qt connects to it for
accessibility, which this check would report. What the user reads back is read from the clipboard,
since the copies belong to the use. The README names what the toolkit itself would write, and how
the set-up keeps it out.
"""
import glob
import os
import re

from harness.mixer import Mixer, binary

# File calls that only look: any other file call that succeeds changed the file system.
LOOKS = {"access", "faccessat", "faccessat2", "stat", "lstat", "newfstatat", "fstatat64", "statx",
         "readlink", "readlinkat", "statfs", "getxattr", "lgetxattr", "listxattr", "llistxattr",
         "execve", "execveat", "chdir", "getcwd", "inotify_add_watch"}
OPENS = {"open", "openat", "openat2", "creat"}
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE")
# Socket calls that name an address; the other socket calls work on a socket already connected.
ADDRESSED = {"connect", "bind", "sendto", "sendmsg", "sendmmsg"}
SOCKET_ONLY = {"socket", "socketpair", "getsockname", "getpeername", "getsockopt", "setsockopt",
               "recvfrom", "recvmsg", "recvmmsg", "shutdown", "listen", "accept", "accept4"}

CALL = re.compile(r"^(?P<name>\w+)\((?P<args>.*)\)\s+= (?P<result>-?\d+|\?)")
SOCKET_PATH = re.compile(r'sun_path=@?"([^"]*)"')


def writes_and_sockets(log_lines, display):
    """The calls of an strace log that changed the file system, and those that named a socket
    address other than the X display's."""
    x_socket = f"/tmp/.X11-unix/X{display.lstrip(':').split('.')[0]}"
    writes, sockets = [], []
    for line in log_lines:
        call = CALL.match(line)
        if not call or call["name"] in SOCKET_ONLY:
            continue
        name, args = call["name"], call["args"]
        if name in ADDRESSED:
            target = SOCKET_PATH.search(args)
            if "sa_family=" in args and not (target and target[1] == x_socket):
                sockets.append(line)  # counted whether or not it succeeded
        elif call["result"] == "?" or int(call["result"]) < 0 or name in LOOKS:
            continue
        elif name in OPENS and name != "creat" and not any(f in args for f in WRITE_FLAGS):
            continue
        elif name in OPENS and re.search(r'"/dev/(?!shm/)', args):
            continue
        else:
            writes.append(line)
    return writes, sockets


def use(m):
    """A little of everything: each slider, typing, a paste, a copy, Esc, Tab, Alt+R, Alt+E."""
    m.click("hsbRed", "track right")
    m.click("hsbGreen", "right arrow")
    m.click("hsbBlue", "track right")
    img, ok = m.wait(lambda img: m.sample(img) == (35, 1, 35), timeout=30)
    assert ok, f"the sample shows {m.sample(img)}"
    m.click("txtColor")
    m.type("Kept nowhere")
    m.click("Text2")
    m.paste("pasted", "ctrl+v")
    assert m.copy_focused() == "1"
    m.key("Escape", "Tab", "alt+r")
    assert m.copy_focused() == "230123"
    m.key("alt+e")


def test_a_session_writes_no_file_and_reaches_only_the_display(new_session, tmp_path):
    root = tmp_path / "persist"
    root.mkdir()
    dirs = {name: root / name for name in
            ["home", "work", "config", "cache", "data", "state", "runtime", "tmp", "log"]}
    for path in dirs.values():
        path.mkdir(mode=0o700)
    env = {key: str(dirs[name]) for key, name in [
        ("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
        ("XDG_DATA_HOME", "data"), ("XDG_STATE_HOME", "state"), ("XDG_RUNTIME_DIR", "runtime"),
        ("TMPDIR", "tmp")]}
    log = str(dirs["log"] / "trace")
    session = new_session(bus=False, accessibility=False)
    # The window is the tracee's: the session finds it by the pids of strace's tree, and ends
    # the tracee with strace.
    trace = ["strace", "-ff", "-qq", "-o", log, "-e", "trace=%file,%network", binary()]
    m = Mixer.start(session, trace, env=env, cwd=dirs["work"])
    use(m)
    status = m.status(timeout=30)
    display = session.env["DISPLAY"]
    assert status == 0

    lines = []
    for path in sorted(glob.glob(log + ".*")):
        with open(path) as f:
            lines += f.read().splitlines()
    assert len(lines) > 100, "strace recorded next to nothing"
    writes, sockets = writes_and_sockets(lines, display)
    assert not writes, "the session wrote to the file system:\n" + "\n".join(writes)
    assert not sockets, ("the session reached a socket besides the display's:\n" +
                         "\n".join(sockets))
    left = {name: os.listdir(path) for name, path in dirs.items() if name != "log"}
    assert left == {name: [] for name in left}, "files were left behind"
