"""The window on two monitors side by side, read back from outside.

Xvfb's screen of 3200 x 1080 is split by RandR monitors into A, 1920 x 1080 on the left, and B,
1280 x 1024 on its right, as two monitors make it; Qt takes each for a screen of its own. Under
openbox and without a window manager:

- the window opens centred on the monitor that holds the pointer, else on the primary one, as
  GNOME Shell and KWin place a new window;
- a move or a drag across the monitors' boundary leaves it where it was put;
- across monitors of different scales (QT_SCREEN_SCALE_FACTORS "A=1;B=2"), a move onto the other
  monitor and back, however quick, leaves it at its design's size for the scale where it was
  dropped, and where it was dropped;
- a monitor that goes takes the window back onto the one left.

`-k openbox` runs the cases under openbox, `-k without_a_manager` those under none: CTest's
monitors_openbox and monitors_none.
"""
import time

import pytest

from harness.design import Design
from harness.mixer import Mixer
from harness.processes import wait_for

SIZE = (3200, 1080)
A = ("A", (0, 0, 1920, 1080))
B = ("B", (1920, 0, 1280, 1024))
MONITORS = dict([A, B])
# The program gets no session bus: here only the manager has a use for one.
NO_BUS = {"DBUS_SESSION_BUS_ADDRESS": "disabled:"}
# Longer than the window's turn-downs of a forced size take to settle.
SETTLED = 2.0


@pytest.fixture(params=["openbox", None], ids=["openbox", "without_a_manager"])
def wm(request):
    return request.param


@pytest.fixture
def start(new_session, wm):
    """start(pointer=None, primary="A", env={}) starts the program in a session of its own on
    the two monitors, with the pointer at `pointer` (screen coordinates) before it starts."""
    def go(pointer=None, primary="A", env=None):
        session = new_session(wm=wm, size=SIZE, bus=wm is not None, accessibility=False,
                              monitors=[A, B] if primary == "A" else [B, A])
        if pointer:
            session.x.move(*pointer)
        m = Mixer.start(session, focus=False, env={**NO_BUS, **(env or {})})
        if wm:
            m.session.wm_sync()
        m.settle()
        return m
    return go


def outer(m):
    """The window as the user sees it, frame included: (x, y, width, height) on the screen."""
    return m.x.rect(m.x.frame_of(m.win))


def centred_on(rect, monitor):
    x, y, width, height = rect
    mx, my, mw, mh = MONITORS[monitor]
    return abs(2 * x + width - 2 * mx - mw) <= 1 and abs(2 * y + height - 2 * my - mh) <= 1


def move(m, x, y):
    """Moves the window's client area to (x, y), as xdotool windowmove does: a configure request
    of the client, which openbox grants as asked (without a manager the server does)."""
    m.win.configure(x=x, y=y)
    m.x.d.sync()


def settled(m):
    """The window's client area's place and its size once they have stayed so for half a
    second: ((x, y), (width, height)) in the screen's pixels."""
    last = None
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        m.sync()
        x, y, width, height = m.x.rect(m.win)
        now = (x, y), (width, height)
        if now == last:
            return now
        last = now
        time.sleep(0.5)
    raise AssertionError(f"the window never settled: {last}")


@pytest.mark.parametrize("pointer,primary,monitor", [
    ((500, 500), "A", "A"),
    ((2500, 500), "A", "B"),
    ((500, 500), "B", "A"),
    # Below B, on no monitor: the primary one.
    ((2500, 1060), "A", "A"),
    ((2500, 1060), "B", "B"),
], ids=["pointer_on_primary", "pointer_on_other", "pointer_on_other_primary_b",
        "pointer_on_none_primary_a", "pointer_on_none_primary_b"])
def test_window_opens_on_the_pointers_monitor(start, pointer, primary, monitor):
    m = start(pointer=pointer, primary=primary)
    wait_for(lambda: centred_on(outer(m), monitor), 30,
             f"the window {outer(m)} centred on {monitor} {MONITORS[monitor]}")


@pytest.mark.parametrize("place", [(1700, 400), (1500, 700), (1800, 100)])
def test_window_moved_across_the_boundary_stays_where_it_was_put(start, place):
    """The window's middle crosses onto B; it stays where it was put, partly on each."""
    m = start()
    move(m, *place)
    where, size = settled(m)
    time.sleep(SETTLED)
    assert settled(m) == (where, size)
    assert where == place and size == design_size()


def test_window_dragged_across_the_boundary_stays_where_it_was_dropped(start, wm):
    """A drag by openbox's title bar, in steps as a hand makes it, dropped with the window's
    middle on B."""
    if wm is None:
        pytest.skip("without a manager there is no title bar to drag")
    m = start()
    x, y, width, _ = outer(m)
    client_x, client_y, _, _ = m.x.rect(m.win)
    grab = (client_x + width // 2, (y + client_y) // 2)  # the title bar's middle
    m.x.move(*grab)
    m.x.button_down(1)
    dx = 1657 - x
    for step in range(1, 21):
        m.x.move(grab[0] + dx * step // 20, grab[1])
        time.sleep(0.02)
    m.x.button_up(1)
    dropped = settled(m)
    time.sleep(SETTLED)
    assert settled(m) == dropped
    assert outer(m)[:2] == (1657, y)


@pytest.mark.parametrize("moves", [
    [(2200, 300)],
    [(2200, 300), (600, 300)],
    [(600, 300), (2200, 300)],
], ids=["onto_b", "onto_b_and_back", "onto_a_then_b"])
def test_window_across_scales_keeps_its_design_where_it_is_dropped(start, moves):
    """Onto B at twice A's scale and back, each move 0.3 s after the last: at the last drop the
    window has its design's size for that monitor's scale (twice the pixels on B), where it was
    dropped."""
    m = start(env={"QT_SCREEN_SCALE_FACTORS": "A=1;B=2"})
    for place in moves:
        move(m, *place)
        time.sleep(0.3)
    where, size = settled(m)
    time.sleep(SETTLED)
    assert settled(m) == (where, size)
    scale = 2 if moves[-1][0] >= MONITORS["B"][0] else 1
    width, height = design_size()
    assert where == moves[-1] and size == (width * scale, height * scale)


def test_window_comes_back_when_its_monitor_goes(start):
    m = start()
    move(m, 2300, 300)
    settled(m)
    m.session.set_monitors([A])

    def on_a():
        x, y, width, height = outer(m)
        return x >= 0 and y >= 0 and x + width <= 1920 and y + height <= 1080
    wait_for(on_a, 30, f"the window {outer(m)} back on A")


def design_size():
    client = Design.load().client
    return client.width, client.height
