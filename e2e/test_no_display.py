"""Starting with no display to open the window on, or on one it cannot paint on (256 colours): the
program says in one line what is missing and ends with status 1; it neither aborts nor writes a
core file. scripts/run.sh says the same of no display before it sets anything up or builds.

    COLOURMIXER=path/to/colourmixer python3 -m pytest e2e/test_no_display.py
"""
import os
import resource
import subprocess
from pathlib import Path

import pytest

from harness.mixer import binary

TOP = Path(__file__).resolve().parents[1]

# Each case: what the environment names, and the line that says what is missing.
CASES = [
    pytest.param({}, "colourmixer: no display: neither DISPLAY nor WAYLAND_DISPLAY is set",
                 id="nothing set"),
    pytest.param({"DISPLAY": ":31999"}, 'colourmixer: cannot connect to the X display ":31999"',
                 id="X display not there"),
    pytest.param({"WAYLAND_DISPLAY": "no-such-wayland-socket", "QT_QPA_PLATFORM": "wayland"},
                 'colourmixer: cannot open its window on the display platform "wayland"',
                 id="Wayland display not there"),
]


def bare_environment(tmp_path, extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    runtime = tmp_path / "runtime"
    runtime.mkdir(mode=0o700)
    env.update({"XDG_RUNTIME_DIR": str(runtime), "DBUS_SESSION_BUS_ADDRESS": "disabled:"})
    env.update(extra)
    return env


def allow_core_files():
    """Lets the kernel write a core file, as a system that keeps them does, as far as the limit
    this process was given allows: under sudo the hard limit may be 0, and then no core file can
    be written at all."""
    try:
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    except (ValueError, OSError):
        _, hard = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


@pytest.mark.parametrize("extra, line", CASES)
def test_program_says_what_is_missing(tmp_path, extra, line):
    work = tmp_path / "work"
    work.mkdir()
    run = subprocess.run([binary()], env=bare_environment(tmp_path, extra),
                         cwd=work, capture_output=True, text=True, timeout=60,
                         preexec_fn=allow_core_files)
    assert run.returncode == 1, run.stderr
    lines = run.stderr.strip().splitlines()
    assert lines[-1].startswith(line), run.stderr
    assert "Reinstalling" not in run.stderr  # the installation is not what is wrong
    assert list(work.iterdir()) == []  # no core file, nothing at all


def test_run_script_says_so_before_building(tmp_path):
    # A run.sh that went on would set up and build: in a copy of the scripts with no project beside
    # them, that fails with a different message.
    scripts = tmp_path / "scripts"
    scripts.mkdir()
    for name in ("run.sh", "build.sh", "setup.sh"):
        (scripts / name).write_bytes((TOP / "scripts" / name).read_bytes())
        (scripts / name).chmod(0o755)
    run = subprocess.run(["bash", str(scripts / "run.sh")], env=bare_environment(tmp_path, {}),
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 1
    assert run.stderr.strip().splitlines() == [
        "run: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; start it from a graphical "
        "session"]


# Each case: the bits a pixel of the X display, and whether the window can be painted on it.
DEPTHS = [
    pytest.param(8, False, id="256 colours"),
    pytest.param(16, True, id="thousands of colours"),
]


@pytest.mark.parametrize("depth, paintable", DEPTHS)
def test_display_it_cannot_paint_on_is_said_in_one_line(new_session, tmp_path, depth, paintable):
    # Qt paints nothing on a display of 256 colours; the program says so rather than crash.
    session = new_session(depth=depth, wm="openbox", bus=False, accessibility=False)
    work = tmp_path / "work"
    work.mkdir()
    if paintable:
        program = session.start([binary()])
        session.x.request_close(program.win)
        assert program.status(30) == 0
        return
    run = subprocess.run([binary()], env=session.env, cwd=work, capture_output=True, text=True,
                         timeout=60, preexec_fn=allow_core_files)
    assert run.returncode == 1, run.stderr
    # The program's one line, and nothing from the toolkit (a sanitizer's summary may follow).
    said = run.stderr.split("\n-----")[0].strip().splitlines()
    assert said == ["colourmixer: cannot paint its window: the display shows 8 bits a pixel, and "
                    "the window needs at least 15 (thousands of colours)"], run.stderr
    assert list(work.iterdir()) == []  # no core file
