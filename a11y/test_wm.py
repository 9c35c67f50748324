"""The fixed window under real window managers, read back from outside.

Each window manager runs in an Xvfb of its own. Whatever a manager or another client asks of the
window (a size, maximised, full screen), the window keeps its design: it stays at its client size
of 611 x 334 and in the normal state where the manager lets it turn the request down, and where it
is given more pixels all the same, it paints every one of them. It opens centred in the work area
as the user sees it, frame included, and the manager's close request ends it with status 0.
"""
import pytest
import Xlib.error

from conftest import wait_for

DESIGN = (611, 334)
MANAGERS = ["openbox", "xfwm4", "metacity", "fluxbox", "icewm"]
STATES = ["_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
          "_NET_WM_STATE_FULLSCREEN"]


def barrier(x, wm):
    """Returns once the window manager has handled every request sent to it before: it answers a
    request that it takes in turn, for a fresh window of the test's own. That is a frame-extents
    request where the manager answers one (fluxbox lists it as supported, but does not), else
    mapping the window, which the manager then frames. Under no manager the X server alone has
    handled them once a round trip is done."""
    probe = x.root.create_window(0, 0, 10, 10, 0, x.d.screen().root_depth)
    try:
        if wm is None:
            x.d.sync()
            return
        if wm != "fluxbox":
            x.message(probe, "_NET_REQUEST_FRAME_EXTENTS", [])
            wait_for(lambda: x.prop(probe, "_NET_FRAME_EXTENTS") is not None, 30,
                     f"{wm} to answer a frame-extents request")
        else:
            probe.map()
            wait_for(lambda: x.frame_of(probe).id != probe.id, 30, f"{wm} to frame a window")
    finally:
        probe.destroy()
        x.d.sync()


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
    return sum(1 for r, row in enumerate(rows, top - y) for c, pixel in enumerate(row, left - x)
               if (c >= DESIGN[0] or r >= DESIGN[1]) and pixel == (0, 0, 0))


def keeps_design(mixer):
    """The window at its design's size and state, or, where the manager forces more pixels on it,
    every one of them painted."""
    size = tuple(mixer.x.rect(mixer.win)[2:])
    return (size == DESIGN and not states(mixer)) or unpainted(mixer) == 0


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


@pytest.mark.parametrize("request_name", REQUESTS)
@pytest.mark.parametrize("window_manager", MANAGERS, indirect=True)
def test_window_keeps_its_design(mixer, window_manager, request_name):
    REQUESTS[request_name](mixer)
    barrier(mixer.x, window_manager)
    wait_for(lambda: keeps_design(mixer), 30,
             f"the window to turn down the {request_name} or paint all it is given "
             f"(now {mixer.x.rect(mixer.win)[2:]}, {sorted(states(mixer))}, "
             f"{unpainted(mixer)} unpainted pixels)")


def test_window_keeps_its_size_without_a_manager(x_server, start_mixer):
    x, env = x_server
    mixer = start_mixer(env)
    # What the window offers a manager: moving and closing, no resizing, minimising or
    # maximising (Motif's flags: functions and decorations given; move 4, close 32).
    hints = x.prop(mixer.win, "_MOTIF_WM_HINTS")
    assert hints[:2] == [3, 4 | 32], hints
    request_size(mixer)
    barrier(x, None)
    wait_for(lambda: tuple(x.rect(mixer.win)[2:]) == DESIGN, 30,
             f"the window to return to its size (now {x.rect(mixer.win)[2:]})")


def test_window_paints_all_it_is_forced_to_take_without_a_manager(x_server, start_mixer):
    """A client that sizes the window again each time it returns, as an insisting manager does:
    the window gives in after some refusals, and then paints every pixel it has."""
    x, env = x_server
    mixer = start_mixer(env)
    forced = (900, 600)

    def size():
        return tuple(x.rect(mixer.win)[2:])
    for _ in range(10):
        request_size(mixer)
        barrier(x, None)
        wait_for(lambda: size() == DESIGN or (size() == forced and unpainted(mixer) == 0), 30,
                 f"the window to turn the size down or paint all of it (now {size()}, "
                 f"{unpainted(mixer)} unpainted pixels)")
        if size() == forced:
            break
    assert size() == forced, "the window never gave in"


@pytest.mark.parametrize("window_manager", MANAGERS, indirect=True)
def test_window_opens_centred_and_closes(mixer, window_manager):
    x = mixer.x
    area_x, area_y, area_w, area_h = x.work_area()

    def offset():
        fx, fy, fw, fh = x.rect(x.frame_of(mixer.win))
        return (2 * fx + fw - 2 * area_x - area_w, 2 * fy + fh - 2 * area_y - area_h)
    # Twice the offset between the frame's centre and the work area's: a frame of odd size is
    # centred to the pixel when it is off by one.
    wait_for(lambda: all(abs(d) <= 1 for d in offset()), 30,
             f"the frame centred in the work area {x.work_area()} (off by half {offset()}, "
             f"frame {x.rect(x.frame_of(mixer.win))})")
    x.message(mixer.win, "_NET_CLOSE_WINDOW", [0, 2])
    assert mixer.status(30) == 0
