"""An installed colour mixer, started on a display of its own as its desktop entry starts it, and
ended as a user ends it: it opens a window whose class is the entry's StartupWMClass (what docks and
task bars match the window to its entry by), paints the window with its background picture, and
exits with status 0 after Alt+E.

INSTALLED_PROGRAM names the installed program and INSTALLED_ENTRY its desktop entry
(check-deb-runs.sh and check-dpkg-roundtrip.sh set them); DESIGNTABLE the design-table tool of the
build the package was made from, whose picture the window must show.
"""
import subprocess

from Xlib import X as Xc

from harness import given
from harness.design import Rect, picture
from harness.mixer import Mixer
from harness.processes import wait_for


def startup_wm_class(entry):
    """The entry's StartupWMClass, or None."""
    with open(entry) as f:
        for line in f:
            if line.startswith("StartupWMClass="):
                return line.rstrip("\n").split("=", 1)[1]
    return None


def rows(img, rect):
    """The pixels of rect in img, row by row, as bytes."""
    return [img.data[(y * img.width + rect.left) * 3:(y * img.width + rect.left + rect.width) * 3]
            for y in range(rect.top, rect.top + rect.height)]


def test_installed_program_opens_its_window_and_ends_on_alt_e(new_session, tmp_path):
    binary, entry = given("INSTALLED_PROGRAM", "the installed program (see this file's head)"), given("INSTALLED_ENTRY", "its desktop entry (see this file's head)")
    expected = startup_wm_class(entry)
    assert expected, f"{entry} has no StartupWMClass"
    session = new_session(size=(1024, 768), wm=None, bus=False, accessibility=False)
    log = tmp_path / "program.log"
    with open(log, "w") as out:
        m = Mixer.start(session, [binary], focus=False, stdout=out, stderr=subprocess.STDOUT)

    wm_class = session.x.prop(m.win, "WM_CLASS") or ""
    assert wm_class.split("\0")[1:2] == [expected], \
        f"window class {wm_class!r}, the entry expects {expected}"

    # The picture is built into the binary. The strip above the controls shows only the picture:
    # sky and clouds in many colours, where a window without its picture is one flat colour. A
    # window just mapped may not be painted yet: it is looked at until it shows the picture.
    design = m.design
    strip = Rect(0, 0, design.client.width, min(c.rect.top for c in design.controls.values()))
    want = rows(picture(1.0), strip)
    img, shown = m.wait(lambda img: rows(img, strip) == want, timeout=30)
    colours = len({img.pixel(x, y) for x, y in strip.points()})
    assert colours > 20, f"the top strip has {colours} colours: its background picture is missing"
    if not shown:
        img.save(tmp_path / "window.png")
    assert shown, "the top strip is not the background picture as the build paints it"

    # No window manager gives the window the focus: it is given by hand, as a pager would.
    m.win.set_input_focus(Xc.RevertToPointerRoot, Xc.CurrentTime)
    wait_for(lambda: (f := m.x.focus()) is not None and f.id == m.win.id, 30,
             "the window to get the focus")
    m.sync()  # the focus taken before the keys
    m.key("alt+e")
    status = m.status(30)
    assert status is not None, "the program still runs 30 s after Alt+E"
    assert status == 0, f"the program exited with status {status}: {log.read_text()}"
