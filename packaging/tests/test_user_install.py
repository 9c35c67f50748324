"""The program installed for one user, as the README's Install section does it
(`cmake --install build --prefix ~/.local`), and started from its desktop entry the way a menu
starts it: by GLib's gio, whose loader of desktop entries GNOME's menu uses, with a PATH that
lacks ~/.local/bin, as a session's PATH often does. GLib passes over an entry whose program it
does not find.

COLOURMIXER_BUILD names the build tree to install from.
"""
import subprocess

import psutil

from harness import given
from harness.processes import wait_for

APP = "org.colourmixer.ColourMixer"


def test_entry_installed_for_one_user_starts_the_program(new_session, tmp_path):
    build = given("COLOURMIXER_BUILD", "the build tree to install from")
    home = tmp_path / "home"
    prefix = home / ".local"
    install = subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)],
                             capture_output=True, text=True, timeout=120)
    assert install.returncode == 0, install.stdout + install.stderr
    program = str(prefix / "bin" / "colourmixer")
    session = new_session(wm="openbox", bus=False, accessibility=False)
    env = dict(session.env, HOME=str(home), XDG_DATA_HOME=str(prefix / "share"),
               PATH="/usr/bin:/bin")
    entry = prefix / "share" / "applications" / f"{APP}.desktop"
    # The program inherits gio's output, and holds it open: a file, not a pipe to wait on.
    said = tmp_path / "gio.log"
    with open(said, "w") as out:
        launch = subprocess.run(["gio", "launch", str(entry)], env=env, stdout=out,
                                stderr=subprocess.STDOUT, timeout=60)
    assert launch.returncode == 0, f"gio launch: {said.read_text()}"
    # gio starts the program and returns; the program is the one process that runs the binary
    # just installed under this test's own folder.
    started = wait_for(lambda: [p for p in psutil.process_iter(["exe"])
                                if p.info["exe"] == program], 30, "the installed program")
    proc = started[0]
    try:
        win = wait_for(lambda: session.x.client_of([proc.pid]), 30, "its window")
        session.x.request_close(win)
        # Not the test's child: once it ends it is gone, or a zombie where nothing reaps it.
        wait_for(lambda: not proc.is_running() or proc.status() == psutil.STATUS_ZOMBIE, 30,
                 "the program to end on the close request")
    finally:
        if proc.is_running():
            proc.kill()
