"""The fixed window under real window managers, read back from outside.

Each window manager runs in an Xvfb of its own (a session of the test's own, with a session bus for
the manager; the program gets none). Whatever a manager or another client asks of the window (a
size, maximised, full screen), the window keeps its design: it turns every request down and returns
to its client size of 611 x 334, its normal state and its place, however many requests came
before; where a client insists, the window is given more pixels all the same and paints every one
of them. The managers offer no resizing. The window opens centred in the work area as the user sees
it, frame included, comes back into the work area when the screen shrinks, and the manager's close
request ends it with status 0.

`-k openbox` (xfwm4, metacity, fluxbox, icewm, i3, kwin_x11, mutter) runs the cases of one manager, `-k
without_a_manager` those under none: CTest's wm_openbox ... wm_none.
"""
import shutil
import subprocess
import time
from pathlib import Path

import pytest
import Xlib.error

from harness.design import Design
from harness.mixer import Mixer
from harness.processes import wait_for
from harness.xserver import Image

MANAGERS = ["openbox", "xfwm4", "metacity", "fluxbox", "icewm", "i3", "kwin_x11", "mutter"]
STATES = ["_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
          "_NET_WM_STATE_FULLSCREEN"]
# The program gets no session bus: here only the manager has a use for one.
NO_BUS = {"DBUS_SESSION_BUS_ADDRESS": "disabled:"}


def runs_on_x(wm):
    """Whether the manager runs on X here: GNOME's mutter has no X11 backend after GNOME 48
    (Debian unstable's mutter 51 has none); kwin_x11 is not among the suite's packages (see
    scripts/packages/tests) and runs where it is installed."""
    if wm == "kwin_x11":
        return shutil.which("kwin_x11") is not None
    if wm != "mutter":
        return True
    return "--x11" in subprocess.run(["mutter", "--help"], capture_output=True, text=True).stdout


@pytest.fixture
def mixer(new_session, wm):
    """The program in a session of its own under the window manager wm (None: none), its window
    mapped; a manager gives it the focus in its own time, and none gives none."""
    if not runs_on_x(wm):
        pytest.skip(f"{wm} has no X11 backend here")
    session = new_session(wm=wm, bus=wm is not None, accessibility=False)
    return Mixer.start(session, focus=False, env=NO_BUS)


def design_size():
    """The client area's size in the design table."""
    client = Design.load().client
    return client.width, client.height


def states(mixer):
    atoms = mixer.x.prop(mixer.win, "_NET_WM_STATE") or []
    return {mixer.x.d.get_atom_name(a) for a in atoms} & set(STATES)


def unpainted(mixer):
    """How many of the client's pixels beyond its design's area nothing has painted: those the X
    server leaves black. (The design's area is the controls' and the picture's.) Only the pixels
    on the screen count, the only ones that can be read or seen; None when the window moved or
    changed its size between the look-up of its place and the read, so that the read failed."""
    x, y, width, height = mixer.x.rect(mixer.win)
    screen = mixer.x.root.get_geometry()
    left, top = max(x, 0), max(y, 0)
    right, bottom = min(x + width, screen.width), min(y + height, screen.height)
    if right <= left or bottom <= top:
        return 0
    try:
        rows = mixer.x.pixels((left, top, right - left, bottom - top))
    except Xlib.error.BadMatch:
        return None
    design_width, design_height = design_size()
    return sum(1 for r, row in enumerate(rows, top - y) for c, pixel in enumerate(row, left - x)
               if (c >= design_width or r >= design_height) and pixel == (0, 0, 0))


# The colour the window paints beyond its design's area, in a size it was given in to.
WINDOW_COLOUR = (239, 239, 239)


def shows_forced_size(mixer):
    """Whether the window shows any of a larger size forced on it: a pixel of the window's
    colour just beyond the design's area, to its right, below it or beyond its corner. A window
    that holds its painting while it turns the size down shows none (an X window with no
    background shows what the X server leaves there: black, here)."""
    x, y, width, height = mixer.x.rect(mixer.win)
    design_width, design_height = design_size()
    screen = mixer.x.root.get_geometry()
    for cx, cy in [(design_width + 10, 10), (10, design_height + 10),
                   (design_width + 10, design_height + 10)]:
        on_screen = 0 <= x + cx < screen.width and 0 <= y + cy < screen.height
        if cx < width and cy < height and on_screen:
            try:
                if mixer.x.pixels((x + cx, y + cy, 1, 1))[0][0] == WINDOW_COLOUR:
                    return True
            except Xlib.error.BadMatch:  # the window changed between the look-up and the read
                pass
    return False


def wait_unseen(mixer, predicate, timeout, what):
    """wait_for(predicate, ...), looking at the window between tries: the size forced on it
    must never show (shows_forced_size)."""
    seen = []

    def done():
        seen.append(shows_forced_size(mixer))
        return predicate()
    wait_for(done, timeout, what, interval=0.005)
    assert not any(seen), f"the window showed the size forced on it, {what}"


def request_size(mixer):
    # As xdotool windowsize asks it: a configure request of the client window.
    mixer.win.configure(width=900, height=600)
    mixer.x.d.sync()


def request_state(*names):
    def request(mixer):
        x = mixer.x
        x.message(mixer.win, "_NET_WM_STATE", [1, *[x.atom(n) for n in names], 1])
    return request


REQUESTS = {
    "resize": request_size,
    "maximise": request_state("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"),
    "fullscreen": request_state("_NET_WM_STATE_FULLSCREEN"),
}
# What the user asks, one request after another: each is turned down on its own, however many
# came before, and a refused maximise spends nothing of a full screen asked later.
ASKED = {
    "resize": ["resize"] * 3,
    "maximise": ["maximise"] * 3,
    "fullscreen": ["fullscreen"] * 3,
    "maximise_then_fullscreen": ["maximise", "fullscreen"],
}
# Longer than a window manager takes to answer the window's turn-down: the user's next request
# is a new one, not the manager insisting.
USER_PAUSE = 2


# The managers whose frame window reaches beyond the frame the user sees, by invisible borders
# for resizing that they leave on a fixed window too (mutter: a pixel in 43, more in 48): the
# frame the user sees is the client and the frame's extents (_NET_FRAME_EXTENTS) around it.
INVISIBLE_BORDERS = {"mutter"}


def seen_frame(mixer, wm):
    """The window's frame as the user sees it: (x, y, width, height) on the screen."""
    x = mixer.x
    if wm not in INVISIBLE_BORDERS:
        return x.rect(x.frame_of(mixer.win))
    left, right, top, bottom = x.prop(mixer.win, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
    cx, cy, cw, ch = x.rect(mixer.win)
    return cx - left, cy - top, cw + left + right, ch + top + bottom


def frame_place(mixer):
    return tuple(mixer.x.rect(mixer.x.frame_of(mixer.win))[:2])


def known_fault(wm, asked):
    # fluxbox deletes _NET_WM_STATE as the window leaves full screen, and Qt ignores the deletion:
    # it takes the next full screen for no change and never tells the window, which stays full
    # screen. (fluxbox's own reports of the window's place are a pixel off, too.)
    if wm == "fluxbox" and asked == "fullscreen":
        return [pytest.mark.xfail(reason="Qt misses a second full screen under fluxbox",
                                  strict=False)]
    return []


@pytest.mark.parametrize("wm,asked", [pytest.param(wm, asked, marks=known_fault(wm, asked))
                                      for wm in MANAGERS for asked in ASKED])
def test_window_keeps_its_design(mixer, wm, asked):
    """Every request is turned down unseen: the window returns to its size and its normal state,
    with its frame where it stood before (none of the managers insists), and of what was forced
    on it shows nothing in between."""
    mixer.settle()
    place = frame_place(mixer)
    for n, request_name in enumerate(ASKED[asked]):
        if n:
            time.sleep(USER_PAUSE)
        REQUESTS[request_name](mixer)
        mixer.session.wm_sync()
        wait_unseen(mixer, lambda: tuple(mixer.x.rect(mixer.win)[2:]) == design_size() and
                 not states(mixer) and frame_place(mixer) == place, 30,
                 f"the window to turn down {request_name} number {n + 1} and stand where it stood "
                 f"(now {mixer.x.rect(mixer.win)[2:]}, {sorted(states(mixer))}, frame at "
                 f"{frame_place(mixer)}, was at {place})")


without_a_manager = pytest.mark.parametrize("wm", [None], ids=["none"])


@without_a_manager
def test_window_keeps_its_size_without_a_manager(mixer):
    x = mixer.x
    # What the window offers a manager: moving and closing, no resizing, minimising or
    # maximising (Motif's flags: functions and decorations given; move 4, close 32).
    hints = x.prop(mixer.win, "_MOTIF_WM_HINTS")
    assert hints[:2] == [3, 4 | 32], hints
    request_size(mixer)
    mixer.session.wm_sync()
    wait_unseen(mixer, lambda: tuple(x.rect(mixer.win)[2:]) == design_size(), 30,
                f"the window to return to its size (now {x.rect(mixer.win)[2:]})")


@without_a_manager
def test_window_paints_all_it_is_forced_to_take_without_a_manager(mixer):
    """A client that sizes the window again each time it returns, as an insisting manager does:
    the window gives in after some refusals, and then paints every pixel it has."""
    x = mixer.x
    forced = (900, 600)

    def size():
        return tuple(x.rect(mixer.win)[2:])
    for _ in range(10):
        request_size(mixer)
        mixer.session.wm_sync()
        wait_for(lambda: size() == design_size() or (size() == forced and unpainted(mixer) == 0),
                 30, f"the window to turn the size down or paint all of it (now {size()}, "
                 f"{unpainted(mixer)} unpainted pixels)")
        if size() == forced:
            break
    assert size() == forced, "the window never gave in"


@pytest.mark.parametrize("wm", MANAGERS)
def test_window_offers_no_resizing(mixer, wm):
    """What the manager lets the user do with the window (its menu, its frame's borders and
    handles): no resizing or maximising. icewm reads it from the window's Motif hints alone, and
    without them offers resizing, with wider borders and resize handles at the frame's corners."""
    mixer.settle()
    names = {mixer.x.atom_name(a) for a in mixer.x.prop(mixer.win, "_NET_WM_ALLOWED_ACTIONS") or []}
    offered = names & {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                       "_NET_WM_ACTION_MAXIMIZE_VERT"}
    assert not offered, f"{wm} offers {sorted(offered)}"


@pytest.mark.parametrize("wm", MANAGERS)
def test_window_opens_centred_and_closes(mixer, wm):
    x = mixer.x
    area_x, area_y, area_w, area_h = x.work_area()

    def offset():
        fx, fy, fw, fh = seen_frame(mixer, wm)
        return (2 * fx + fw - 2 * area_x - area_w, 2 * fy + fh - 2 * area_y - area_h)
    # Twice the offset between the frame's centre and the work area's: a frame of odd size is
    # centred to the pixel when it is off by one.
    wait_for(lambda: all(abs(d) <= 1 for d in offset()), 30,
             f"the frame centred in the work area {x.work_area()} (off by half {offset()}, "
             f"frame {seen_frame(mixer, wm)})")
    x.request_close(mixer.win)
    assert mixer.status(30) == 0


def icons(mixer):
    """The window's icons as _NET_WM_ICON holds them: {(width, height): ARGB pixels, row by row}."""
    data = mixer.x.prop(mixer.win, "_NET_WM_ICON") or []
    found = {}
    while len(data) >= 2:
        width, height = data[0], data[1]
        found[(width, height)] = data[2:2 + width * height]
        data = data[2 + width * height:]
    return found


@pytest.mark.parametrize("wm", [*MANAGERS, pytest.param(None, id="without_a_manager")])
def test_window_shows_its_own_icon(mixer, wm):
    """The window's icon, which title bars, task bars and window lists show: the program's own in
    each size it sets, not none (no manager gives one) nor a manager's stand-in (openbox sets its
    own where the program sets none). The program's is a dark tile whose corners are clear, with
    white where its three lights meet."""
    found = wait_for(lambda: icons(mixer), 30, "_NET_WM_ICON")
    assert {(16, 16), (32, 32), (48, 48)} <= set(found), sorted(found)
    for (width, height), pixels in found.items():
        corner, centre = pixels[0], pixels[(height * 17 // 32) * width + width // 2]
        assert corner >> 24 == 0, f"{width}x{height}: the corner is not clear: {corner:08x}"
        assert centre == 0xffffffff, f"{width}x{height}: the centre is {centre:08x}, not white"


@without_a_manager
def test_window_takes_the_icon_themes_icon(new_session, wm):
    """Where the icon theme holds the program's icon (the package installs it there; here the
    user's own icons hold a plain red one in its place), the window shows the theme's once it has
    painted its first frame, in place of its built-in copy."""
    session = new_session(wm=wm, bus=False, accessibility=False)
    apps = Path(session.env["XDG_DATA_HOME"], "icons", "hicolor", "48x48", "apps")
    apps.mkdir(parents=True)
    Image(48, 48, bytes([255, 0, 0]) * 48 * 48).save(apps / "org.colourmixer.ColourMixer.png")
    mixer = Mixer.start(session, focus=False, env=NO_BUS)
    wait_for(lambda: set(icons(mixer).get((48, 48), [0])) == {0xffff0000}, 30,
             "the theme's red icon in _NET_WM_ICON")


# The managers that keep a work area (_NET_WORKAREA) of the root window's size. Qt takes its screens
# from the RandR outputs, whose modes Xvfb cannot change; i3, like no manager at all, keeps no work
# area, and the window would not learn of the change here.
WORK_AREA = [wm for wm in MANAGERS if wm != "i3"]


@pytest.mark.parametrize("wm", WORK_AREA)
def test_window_comes_back_onto_a_screen_that_shrinks(mixer, wm):
    """The screen shrinks under the window (a monitor of another size, a smaller mode): the
    window's frame comes back into the work area, where openbox and xfwm4 would leave most of it
    off the screen."""
    x = mixer.x
    mixer.settle()
    # Xvfb's RandR sets the screen's size, but not its one output's mode (xrandr reports that
    # and ends with status 1).
    subprocess.run(["xrandr", "--fb", "800x600"], env=mixer.session.env, capture_output=True)
    root = x.root.get_geometry()
    assert (root.width, root.height) == (800, 600)

    def inside():
        ax, ay, aw, ah = x.work_area()
        fx, fy, fw, fh = x.rect(x.frame_of(mixer.win))
        return ax <= fx and ay <= fy and fx + fw <= ax + aw and fy + fh <= ay + ah
    wait_for(inside, 30, f"the frame {x.rect(x.frame_of(mixer.win))} in the work area "
                         f"{x.work_area()}")


# The managers that put a window taller than the screen with its client area's top at the work
# area's, title bar above the screen, wherever the window asks to stand (icewm moves it back).
CLIENT_ON_SCREEN = {"icewm"}


@pytest.mark.parametrize("wm", [*MANAGERS, None], ids=[*MANAGERS, "without_a_manager"])
def test_window_on_a_screen_smaller_than_it_keeps_its_title_bar_on_the_screen(new_session, wm):
    # 640 x 300: the window with its frame is taller than the screen. Its frame's top (the title
    # bar, which moves and closes it) and its left edge stay in the work area, and it is centred
    # across.
    if not runs_on_x(wm):
        pytest.skip(f"{wm} has no X11 backend here")
    session = new_session(wm=wm, size=(640, 300), bus=wm is not None, accessibility=False)
    mixer = Mixer.start(session, focus=False, env=NO_BUS)
    x = mixer.x
    area_x, area_y, area_w, _ = x.work_area()

    def placed():
        fx, fy, fw, _ = seen_frame(mixer, wm)
        top = fy if wm not in CLIENT_ON_SCREEN else x.rect(mixer.win)[1]
        # At the top, give or take the border that fluxbox draws outside its frame window.
        return (0 <= top - area_y <= 1 and fx >= area_x and
                abs(2 * fx + fw - 2 * area_x - area_w) <= 1)
    if wm is not None:
        mixer.session.wm_sync()
    wait_for(placed, 30, f"the frame {seen_frame(mixer, wm)} at the top of the work area "
                         f"{x.work_area()}, centred across")
    if wm is not None:
        x.request_close(mixer.win)
        assert mixer.status(30) == 0
