"""The window under Wayland compositors that draw no title bar, where Qt draws its own, with
minimise and maximise buttons beside the close box whatever the window's flags say.

weston's desktop shell runs in a window of Xvfb (harness.session, shell "desktop"): the test types
into the sample and clicks the title bar's buttons through XTest, finds the window on the
screenshot as all that is not the desktop's colour, and reads the sample's text over the
accessibility bus. Neither button may end the program or lose what the user typed; maximise
leaves the window at its one size. sway (shell "sway", headless, "border csd") is read back
through grim: no control may show the desktop through it. One entry each (wayland_desktop,
wayland_sway): libatspi takes one accessibility bus a process.
"""
import pytest

from harness.mixer import Mixer
from harness.processes import wait_for
from harness.session import DESKTOP, Session

# Qt's title bar (its "bradient" decoration, the same in Qt 6.4, 6.8 and 6.11): 30 pixels high
# above the client area and 3 pixels of border on the other sides; its buttons are 18 pixels
# wide and 5 apart, 8 pixels from the right edge, centred in the bar. The centre of each, from
# the frame's right edge and its top.
TITLE_BAR, BORDER = 30, 3
BUTTONS = {"maximise": (40, 15), "minimise": (63, 15)}
ROUNDS = {"maximise": 3, "minimise": 1}  # a minimised window is gone from the screen
TYPED = "Sunset "
LEAST = 40  # more than the pointer's height or width
TEXT_COLOUR = "Make The Background Color Text Color"


@pytest.fixture(scope="module")
def weston(tmp_path_factory):
    with Session(tmp_path_factory.mktemp("weston"), platform="wayland", shell="desktop",
                 size=(1024, 768)) as s:
        yield s


def frame(session):
    """The window as weston shows it (frame_of)."""
    width, height = session.size
    return frame_of(session.x.pixels((0, 0, width, height)), width)


def frame_of(rows, width):
    """The window on a screen of these rows of pixels, title bar and border included: the
    bounding rectangle (x, y, width, height) of the rows and columns with more than LEAST pixels
    that are not the desktop's (which leaves out weston's pointer), or None when there are
    none."""
    ys = [y for y, row in enumerate(rows) if sum(p != DESKTOP for p in row) > LEAST]
    xs = [x for x in range(width) if sum(row[x] != DESKTOP for row in rows) > LEAST]
    if not ys or not xs:
        return None
    return xs[0], ys[0], xs[-1] + 1 - xs[0], ys[-1] + 1 - ys[0]


@pytest.mark.parametrize("button", list(BUTTONS))
def test_title_bar_button_keeps_program_and_sample(weston, button, tmp_path):
    m = Mixer.start(weston, focus=False)
    try:
        m.window  # on the bus with all its controls: painted and shown
        client = m.design.rect("Form1")
        size = (client.width + 2 * BORDER, client.height + TITLE_BAR + BORDER)
        left, top, *shown = wait_for(lambda: (f := frame(weston)) and f[2:] == size and f, 30,
                                     "the window with its title bar")
        sample = m.design.point("txtColor")
        weston.x.move(left + BORDER + sample[0], top + TITLE_BAR + sample[1])
        weston.x.click()
        weston.x.type(TYPED)
        sample_box = m.window.control("Sample", "text")
        wait_for(lambda: TYPED in m.window.text(sample_box), 30, "the typed text in the sample")
        right, middle = BUTTONS[button]
        # weston now and then leaves a maximise request unanswered: three rounds, for the
        # window that stays on the screen, with the user typing on between them. Under weston, a
        # maximised window that stays smaller than the screen ends the program (a protocol error)
        # as soon as weston sees its next frame.
        for _ in range(ROUNDS[button]):
            # Two moves, so that the pointer moves over the button whatever stood there before.
            for nudge in (1, 0):
                weston.x.move(left + size[0] - right - nudge, top + middle)
            weston.x.click()
            weston.x.type(TYPED)
            if m.status(1) is not None:
                break
        assert m.status(3) is None, f"the {button} button ended the program"
        weston.x.screenshot(weston.x.root, tmp_path / f"after-{button}.png")
        assert TYPED in m.window.text(sample_box)
        if button == "maximise":
            assert frame(weston) == (left, top, *size), "the window left its size or place"
    finally:
        m.end()


# The controls that fill their background: labels and text boxes.
OPAQUE = ["Red", "Green", "Blue", "Label1", "Text1", "Text2", "Text3", "txtHex", "txtColor"]


@pytest.fixture(scope="module")
def sway(tmp_path_factory):
    with Session(tmp_path_factory.mktemp("sway"), platform="wayland", shell="sway",
                 size=(1024, 768)) as s:
        yield s


def see_through(img, m, left, top):
    """The controls of OPAQUE with a pixel of the desktop's colour inside their borders."""
    return [name for name in OPAQUE
            if any(img.pixel(left + x, top + y) == DESKTOP
                   for x, y in m.design.rect(name).inset(2).points())]


def test_controls_opaque_under_sway_with_qt_title_bar(sway, tmp_path):
    """sway, asked for no title bar of its own ("border csd"), shows Qt's; the window shows no
    desktop through its controls, at start and once the text colour button has painted the
    sample anew."""
    m = Mixer.start(sway, focus=False)
    try:
        m.window
        client = m.design.rect("Form1")
        size = (client.width + 2 * BORDER, client.height + TITLE_BAR + BORDER)

        def shown():
            img = sway.grim()
            rows = [[img.pixel(x, y) for x in range(img.width)] for y in range(img.height)]
            return img, frame_of(rows, img.width)
        img, (left, top, *_) = wait_for(lambda: (s := shown())[1] and s[1][2:] == size and s, 30,
                                         "the window with its title bar")
        img.save(tmp_path / "start.png")
        assert see_through(img, m, left + BORDER, top + TITLE_BAR) == []
        m.window.press(TEXT_COLOUR)
        m.window.text(m.window.control("Sample", "text"))  # the press is handled
        wait_for(lambda: not see_through(sway.grim(), m, left + BORDER, top + TITLE_BAR), 10,
                 "the controls to show no desktop after the press")
    finally:
        sway.grim().save(tmp_path / "end.png")
        m.end()
