"""The window under the compositors of GNOME and KDE on Wayland, as their users run them: mutter
(GNOME's window manager on its own), GNOME Shell and KWin, each nested in a window of Xvfb
(harness.session.NESTED), typed and clicked into through the compositor's own input, and read
back by screenshots of what the compositor shows and over the accessibility bus.

Under mutter and GNOME Shell Qt draws the window's title bar (Qt's own "bradient" bar with mutter;
GNOME's adwaita bar from Qt 6.8 under GNOME Shell, as XDG_CURRENT_DESKTOP=GNOME asks, bradient in
Qt 6.4); KWin draws its own. Whatever way a maximised or full-screen window is asked for (Qt's
maximise button, a double-click on the title bar, the compositor's own keys for its maximise and
full-screen actions), the window turns it down unseen: the screen around it never changes, and
it stands where it stood, at its size, with the text the user typed. It opens with its design
intact, pixel for pixel what it shows under Xvfb alone (the caret aside), and with its icon in
Qt's bradient title bar; the close button (where the bar shows one) and Alt+F4 end it with status
0.

`-k mutter` (gnome_shell, kwin) runs one compositor's cases: CTest's compositor_mutter,
compositor_gnome_shell, compositor_kwin; libatspi takes one accessibility bus a process. A
compositor that is not installed, or has no nested mode the tests can drive, is skipped.
"""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import time

import pytest

from harness.mixer import Mixer
from harness.processes import wait_for
from harness.session import NESTED, Session

SIZE = (1024, 768)
TYPED = "Sunset "
# How far a pixel may stray from the desktop and still be the desktop: the compositors shade the
# desktop by a step or two around the active window.
TOLERANCE = 24
LEAST = 40  # more than the pointer's height or width

# Each compositor: the keys of its own maximise and full-screen actions (GNOME binds no key to full
# screen: the session binds Super+F, harness.session.GNOME_SETTINGS; KWin's is bound in its
# shortcuts file), whether Qt draws the title bar, and the environment of a program in its
# desktop.
COMPOSITORS = {
    "mutter": {"maximise": "super+Up", "fullscreen": "super+f", "qt_title_bar": True, "env": {}},
    "gnome-shell": {"maximise": "super+Up", "fullscreen": "super+f", "qt_title_bar": True,
                    "env": {"XDG_CURRENT_DESKTOP": "GNOME"}},
    "kwin": {"maximise": "super+Prior", "fullscreen": "super+f", "qt_title_bar": False,
             "env": {"XDG_CURRENT_DESKTOP": "KDE"}},
}
# Qt's bradient title bar: its maximise button's centre from the frame's right edge and top (see
# test_wayland.py).
BRADIENT_MAXIMISE = (40, 15)


def adwaita_title_bar(shell):
    """Whether Qt draws GNOME's own title bar (adwaita, Qt 6.8 and later under GNOME) rather than
    its bradient bar. Qt's adwaita bar takes its buttons from GNOME's settings portal, which the
    nested session does not run: it shows none, and no icon (a GNOME desktop shows the close box
    alone, GNOME's default)."""
    return shell == "gnome-shell" and bool(
        glob.glob("/usr/lib/*/qt6/plugins/wayland-decoration-client/libadwaita.so"))


def kwin_version():
    """KWin's version, (major, minor). KWin 6.7 (Debian unstable) takes no pointer input from
    XTest in its nested output, and draws a stand-in pointer hundreds of pixels high over its
    desktop: its cases run on KWin 5.27 and 6.3 (Debian 12 and 13). The binary runs from a copy,
    as harness.session runs it."""
    with tempfile.TemporaryDirectory() as d:
        copy = os.path.join(d, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), copy)
        out = subprocess.run([copy, "--version"], capture_output=True, text=True,
                             env={**os.environ, "QT_QPA_PLATFORM": "offscreen"}).stdout
    found = re.search(r"(\d+)\.(\d+)", out)
    return (int(found[1]), int(found[2])) if found else (0, 0)


def runs_here(shell):
    """Whether the compositor is installed and runs nested (GNOME's have no nested mode after
    GNOME 48)."""
    command = NESTED[shell][0]
    if not shutil.which(command):
        return False
    if shell == "kwin":
        return kwin_version() <= (6, 3)
    return "--nested" in subprocess.run([command, "--help"], capture_output=True,
                                        text=True).stdout


@pytest.fixture(scope="module", params=list(COMPOSITORS), ids=lambda s: s.replace("-", "_"))
def compositor(request, tmp_path_factory):
    shell = request.param
    if not runs_here(shell):
        pytest.skip(f"{shell} does not run nested here")
    with Session(tmp_path_factory.mktemp(shell), platform="wayland", shell=shell,
                 size=SIZE) as s:
        yield s


@pytest.fixture(scope="module")
def reference(tmp_path_factory):
    """The window as Xvfb shows it with no window manager: the client area's pixels."""
    with Session(tmp_path_factory.mktemp("reference"), wm=None, accessibility=False,
                 bus=False) as s:
        m = Mixer.start(s, focus=False)
        m.settle()
        img = m.shot()
        m.end()
        return img


def differs(a, b):
    return max(abs(p - q) for p, q in zip(a, b)) > TOLERANCE


def frame(session):
    """The window as the compositor shows it, title bar and shadows included: the bounding
    rectangle (x, y, width, height) of the rows and columns with more than LEAST pixels that are
    not the desktop's, or None."""
    width, height = session.size
    rows = session.x.pixels((0, 0, width, height))
    changed = [[differs(p, q) for p, q in zip(row, back)]
               for row, back in zip(rows, session.background)]
    ys = [y for y, row in enumerate(changed) if sum(row) > LEAST and y >= session.changing_rows]
    xs = [x for x in range(width)
          if sum(row[x] for row in changed[session.changing_rows:]) > LEAST]
    if not ys or not xs:
        return None
    return xs[0], ys[0], xs[-1] + 1 - xs[0], ys[-1] + 1 - ys[0]


def changed_around(session, shown, seconds, path):
    """How many times, watched for this many seconds, the desktop changed just around the window
    shown at `shown` (x, y, width, height): to its left, right, above and below it. A window that
    takes a larger size, or a compositor that shows it maximised, changes it. The first change
    seen is written to path."""
    left, top, width, height = shown
    right, bottom = left + width + LEAST, top + height + LEAST
    points = [(left - LEAST, top + height // 2), (right, top + height // 2),
              (left + width // 2, bottom), (right, bottom)]
    if top - LEAST >= session.changing_rows:
        points.append((left + width // 2, top - LEAST))
    points = [(x, y) for x, y in points if 0 <= x < session.size[0] and 0 <= y < session.size[1]]
    seen = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if any(differs(session.x.pixels((x, y, 1, 1))[0][0], session.background[y][x])
               for x, y in points):
            if not seen:
                session.x.screenshot(session.x.root, path)  # what the user saw first
            seen += 1
    return seen


def client_guess(shown, width, height):
    """Where a client area of this size stands in the window shown (x, y, width, height): at the
    bottom middle, the title bar above it and equal borders around the rest."""
    left, top, shown_width, shown_height = shown
    border = (shown_width - width) // 2
    return left + border, top + shown_height - border - height


def client_at(session, shown, reference):
    """Where the client area stands on the screen: where the reference's first row is found near
    where client_guess puts it; None where it is not."""
    guess = client_guess(shown, reference.width, reference.height)
    first_row = [reference.pixel(x, 0) for x in range(reference.width)]
    for dy in range(-12, 13):
        for dx in range(-12, 13):
            x, y = guess[0] + dx, guess[1] + dy
            if x < 0 or y < 0 or x + reference.width > session.size[0]:
                continue
            if session.x.pixels((x, y, reference.width, 1))[0] == first_row:
                return x, y
    return None


@pytest.fixture
def mixer(compositor):
    shell = compositor.shell
    m = Mixer.start(compositor, focus=False, env=COMPOSITORS[shell]["env"])
    m.window  # on the bus with all its controls: painted and shown
    shown = []

    def still():
        shown.append(frame(compositor))
        return len(shown) > 1 and shown[-1] == shown[-2] and shown[-1] and \
            shown[-1][2] >= m.design.client.width
    wait_for(still, 30, "the window, standing still", interval=0.2)
    m.shown = shown[-1]
    m.client = client_guess(m.shown, m.design.client.width, m.design.client.height)
    yield m
    if m.status(0) is None:
        m.end()


def type_into_sample(m):
    session = m.session
    left, top = m.client
    sample = m.design.point("txtColor")
    session.x.move(left + sample[0], top + sample[1])
    session.x.click()
    session.x.type(TYPED)
    box = m.window.control("Sample", "text")
    wait_for(lambda: TYPED in m.window.text(box), 30, "the typed text in the sample")
    return box


def title_bar_point(m):
    """The middle of the title bar, above the client area, clear of its buttons."""
    left, top = m.client
    return left + m.design.client.width // 3, (m.shown[1] + top) // 2


def maximise_button(m):
    if not COMPOSITORS[m.session.shell]["qt_title_bar"]:
        pytest.skip("KWin draws the title bar: it offers no maximise on a window of one size")
    if adwaita_title_bar(m.session.shell):
        pytest.skip("Qt's adwaita bar shows GNOME's buttons: by default close alone")
    left, top, width, _ = m.shown
    right, middle = BRADIENT_MAXIMISE
    m.session.x.move(left + width - right - 1, top + middle)
    m.session.x.move(left + width - right, top + middle)
    m.session.x.click()


def title_double_click(m):
    m.session.x.move(*title_bar_point(m))
    m.session.x.click(times=2, delay=0.05)


def compositor_key(action):
    def ask(m):
        m.session.x.key(COMPOSITORS[m.session.shell][action])
    return ask


ASKS = {
    "maximise_button": maximise_button,
    "title_double_click": title_double_click,
    "maximise_key": compositor_key("maximise"),
    "fullscreen_key": compositor_key("fullscreen"),
}


def test_design_intact_with_icon(compositor, mixer, reference, tmp_path):
    place = client_at(compositor, mixer.shown, reference)
    compositor.x.screenshot(compositor.x.root, tmp_path / "window.png")
    assert place, "the client area is not where the design's first row is"
    x, y = place
    rows = compositor.x.pixels((x, y, reference.width, reference.height))
    caret = mixer.design.rect("txtColor")
    differing = [(cx, cy) for cy, row in enumerate(rows) for cx, p in enumerate(row)
                 if p != reference.pixel(cx, cy) and not caret.contains(cx, cy)]
    assert not differing, f"{len(differing)} pixels differ from Xvfb's, e.g. {differing[:5]}"
    if COMPOSITORS[compositor.shell]["qt_title_bar"] and not adwaita_title_bar(compositor.shell):
        # Qt draws the window's icon at the title bar's left end: more colours than the bar's.
        left, top = mixer.shown[:2]
        bar = compositor.x.pixels((left, top, 48, y - top))
        assert len({p for row in bar for p in row}) > 24, "no icon in the title bar"


@pytest.mark.parametrize("asked", list(ASKS))
def test_maximise_and_full_screen_turned_down_unseen(compositor, mixer, asked, tmp_path):
    box = type_into_sample(mixer)
    changed = 0
    for n in range(2):
        ASKS[asked](mixer)
        changed += changed_around(compositor, mixer.shown, 1.5,
                                  tmp_path / f"changed-{asked}-{n + 1}.png")
        assert mixer.status(0) is None, f"{asked} number {n + 1} ended the program"
        mixer.session.x.type(TYPED)
    compositor.x.screenshot(compositor.x.root, tmp_path / f"after-{asked}.png")
    assert changed == 0, f"the screen around the window changed {changed} times"
    assert frame(compositor) == mixer.shown, "the window left its size or place"
    wait_for(lambda: mixer.window.text(box).count(TYPED) == 3, 30, "all the typed text kept")


CLOSES = ["close_button", "alt_f4"]


@pytest.mark.parametrize("close", CLOSES)
def test_closed_with_status_0(compositor, mixer, close):
    if close == "close_button":
        if adwaita_title_bar(compositor.shell):
            pytest.skip("Qt's adwaita title bar shows no buttons without GNOME's settings portal")
        left, top, width, _ = mixer.shown
        client_left, client_top = mixer.client
        # The close button is the rightmost of the bar, in its middle.
        x = left + width - (client_left - left) - 17
        compositor.x.move(x - 1, (top + client_top) // 2)
        compositor.x.move(x, (top + client_top) // 2)
        compositor.x.click()
    else:
        # Alt+F4 goes to the active window: the click on the title bar makes it so, in the
        # compositor's own time on a busy machine.
        compositor.x.move(*title_bar_point(mixer))
        compositor.x.click()
        wait_for(lambda: "active" in mixer.window.states(mixer.window.frame), 30,
                 "the window to be active")
        # As a hand presses it: Alt held a moment before F4 and after it.
        compositor.x.key_down("Alt_L")
        time.sleep(0.1)
        compositor.x.key("F4")
        time.sleep(0.1)
        compositor.x.key_up("Alt_L")
    assert mixer.status(30) == 0
