"""The real program under valgrind's memcheck, driven through one session of use in a private X
server with openbox: start, slider events (arrow clicks, a track click, a thumb drag, keys), Esc,
then Exit by Alt+E. A session passes when the program ends by itself with status 0 and valgrind
reports no error and no definite leak (valgrind's exit status is 1 otherwise).

Two of the cases check the check. leakymixer is the window with a definite leak of its own in its
main(): valgrind must fail the session on it, since the suppressions cannot hide such a leak. With
exitrace preloaded, the program meets the order of events at exit under which Qt's D-Bus thread
data is lost (see valgrind.supp): that block must be there, and suppressed, and nothing else lost;
on a Qt that no longer loses it (6.11), nothing at all may be lost.

e2e/valgrind.supp silences what the toolkit's own libraries do at start and exit; it names no frame
of the program's code, so a fault or leak of the program's own is never hidden.

The programs: COLOURMIXER, and LEAKYMIXER and EXITRACE (the preloaded library), and QT_VERSION,
the Qt they are built on, from CTest.
"""
import re
import tempfile
import time
from pathlib import Path

import pytest

from harness import given
from harness.mixer import Mixer, binary
from harness.session import Session

SUPPRESSIONS = Path(__file__).with_name("valgrind.supp")

# Red 3 from three arrow clicks, green 35 from a page step; blue is dragged, then keys end it at 0.
SLIDERS = (3, 35, 0)

# fontconfig (2.14) loses a block for each of the user's configuration paths it builds from a long
# XDG_CONFIG_HOME (over about 91 characters), as it reads its configuration when the window is
# built: that leak is not the program's, and a home as short as a user's has none.
CONFIG_HOME_ROOM = 91


@pytest.fixture
def session():
    """A desktop with openbox, no session bus and no accessibility bus; its home in the temporary
    directory (TMPDIR), which is short, rather than deep in the build tree."""
    with tempfile.TemporaryDirectory(prefix="vg") as root:
        with Session(root, wm="openbox", bus=False, accessibility=False) as s:
            if len(s.env["XDG_CONFIG_HOME"]) > CONFIG_HOME_ROOM:
                raise RuntimeError(f"the session's XDG_CONFIG_HOME {s.env['XDG_CONFIG_HOME']} "
                                   "is too long for a clean run of fontconfig: set TMPDIR to a "
                                   "shorter directory")
            yield s


def lost_records(report):
    """The definite-leak records of a memcheck log; valgrind ends each record with an empty
    line."""
    return [record for record in re.split(r"\n==\d+== *\n", report)
            if "definitely lost in loss record" in record]


def drive(m):
    """One session of use: the sliders set to SLIDERS by arrow, track, thumb and keys, then Esc."""
    m.move_to("hsbRed", "right arrow")
    m.x.click(times=3, delay=0.2)  # red 3
    m.sync()
    m.click("hsbGreen", "track right")  # green 35
    x0, y = m.point("hsbBlue", "thumb at 0")
    m.move_to("hsbBlue", "thumb at 0")
    m.x.button_down()
    m.sync()
    for step in range(1, 11):  # a drag at a hand's pace
        time.sleep(0.01)
        m.x.move_in(m.win, x0 + 8 * step, y)
    m.x.button_up()
    m.sync()  # the drag's release before the keys
    m.key("Right", "Right", "End", "Home", "Left")  # blue back to 0
    m.key("Escape")


def qt_loses_manager_data():
    """Whether the Qt the program is built on loses its D-Bus manager thread's data in the exit
    race: Qt 6.4 and 6.8 do; Qt 6.11 releases it, and the race then leaves nothing to find."""
    version = tuple(int(n) for n in given("QT_VERSION", "the Qt version built on").split(".")[:2])
    return version < (6, 11)


# mode: the program, the library preloaded into it, the exit status valgrind must give, whether a
# definite leak of leakymixer's must be reported, whether a lost block must have been suppressed.
MODES = [
    pytest.param(None, None, 0, False, False, id="plain"),
    pytest.param("LEAKYMIXER", None, 1, True, False, id="finds_leaks"),
    pytest.param(None, "EXITRACE", 0, False, True, id="qt_exit_race"),
]


@pytest.mark.parametrize("program, preload, status, leak, suppressed", MODES)
def test_session_under_memcheck(session, tmp_path, program, preload, status, leak, suppressed):
    log = tmp_path / "memcheck.log"
    argv = ["valgrind", "--error-exitcode=1", "--leak-check=full", "--show-leak-kinds=definite",
            "--errors-for-leak-kinds=definite", "--num-callers=30",
            f"--suppressions={SUPPRESSIONS}", "--gen-suppressions=all", f"--log-file={log}",
            given(program, "a program built for this test") if program else binary()]
    started = time.monotonic()
    # The window shows slowly under valgrind; openbox then gives it the focus.
    m = Mixer.start(session, argv, timeout=180,
                    env={"LD_PRELOAD": given(preload, "a library built for this test")} if preload else None)
    print(f"window shown after {time.monotonic() - started:.1f} s under valgrind")
    drive(m)
    edge = m.design.rect("txtColor")
    edge = (edge.left + 4, edge.top + edge.height // 2)  # inside the frame, left of the text
    # The window answers slowly under valgrind: the last refresh is waited for.
    img, shown = m.wait(lambda img: img.pixel(*edge) == SLIDERS, timeout=60)
    if not shown:
        img.save(tmp_path / "window.png")
    m.key("alt+e")
    ended = m.status(180)
    report = log.read_text()
    summary = ("ERROR SUMMARY", "definitely lost", "suppressed:")
    print("\n".join(line for line in report.splitlines() if any(s in line for s in summary)))

    assert img.pixel(*edge) == SLIDERS, f"the sample shows {img.pixel(*edge)}\n{report}"
    assert ended == status, f"valgrind ended with status {ended}\n{report}"
    if leak:
        assert any("leakymixer.cpp" in record for record in lost_records(report)), \
            f"valgrind did not report the leak in leakymixer's main\n{report}"
    if suppressed and qt_loses_manager_data():
        # Without it the race did not happen, and the run shows nothing.
        assert re.search(r"suppressed: [1-9][\d,]* bytes", report), \
            f"with the exit race forced, no lost block was suppressed\n{report}"
