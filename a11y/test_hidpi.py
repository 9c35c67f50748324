"""The window on a high-resolution screen, read from the screen's pixels.

Each screen of SCREENS starts the program in Xvfb under openbox at its DPI (with Xft.dpi, which is
what Qt on X takes its scale from) and, given a scale factor, with QT_SCALE_FACTOR as well; once
more at 96 DPI for comparison. The ratio of device pixels to logical pixels is DPI / 96 times the
factor. The design table gives the design's rectangles, and designtable the background picture
exactly as the window paints it at that ratio (harness.design), so:

- the window is the client area scaled: 917 x 501 pixels at 1.5, 1222 x 668 at 2;
- every control covers its rectangle scaled (nearly every pixel inside differs from the picture)
  and reaches not past it (the ring of pixels just outside is the picture untouched);
- every pixel outside the controls is the scaled picture's, exactly: no seam, no shift, no gap,
  also after the sliders, the focus and the sample have been repainted;
- the ink of every caption and text (the pixels far from the control's ground colour) stands where
  the 96 DPI window has it, scaled, within a pixel or two: text grows with the window, is not cut
  off at an edge and wraps over the same lines.

A screen's cases share its screenshots, taken once: `-k 144dpi`, `-k 192dpi` or `-k 96dpi_scale2`
runs one screen (CTest's hidpi_144dpi, hidpi_192dpi, hidpi_96dpi_scale2). The first screenshot is
left as hidpi-DPI[-xFACTOR].png in the screen's folder of the pytest directory, such as
build/a11y/pytest-hidpi_144dpi/hidpi_144dpi0/hidpi-144.png under CTest.
"""
import math
import time
from collections import Counter

import pytest

from harness.design import Design, picture
from harness.mixer import Mixer
from harness.session import Session

# The screens: DPI and QT_SCALE_FACTOR.
SCREENS = {"144dpi": (144, 1.0), "192dpi": (192, 1.0), "96dpi_scale2": (96, 2.0)}
# Keys that repaint every part of the window: the sliders, the boxes, the sample's background and
# text colour, and the focus ring going round all the controls.
REPAINT_KEYS = ["End", "Tab", "Page_Down", "Tab", "Right", "Tab", "Escape"] + ["Tab"] * 8


def pytest_generate_tests(metafunc):
    """The cases of each control of the design table; of those with a caption or a text, for
    text_control."""
    controls = Design.load().controls
    if "control" in metafunc.fixturenames:
        metafunc.parametrize("control", list(controls))
    if "text_control" in metafunc.fixturenames:
        metafunc.parametrize("text_control",
                             [name for name, c in controls.items() if c.cls != "HScrollBar"])


def outer(rect, ratio):
    """The device pixels a logical rectangle touches, as x0, y0, x1, y1 (end exclusive)."""
    l, t, w, h = rect
    return (math.floor(l * ratio), math.floor(t * ratio), math.ceil((l + w) * ratio),
            math.ceil((t + h) * ratio))


def inner(rect, ratio):
    """The device pixels a logical rectangle covers whole."""
    l, t, w, h = rect
    return (math.ceil(l * ratio), math.ceil(t * ratio), math.floor((l + w) * ratio),
            math.floor((t + h) * ratio))


def ink(img, cls, rect, ratio):
    """The bounding box of a control's ink, or None: inside its frame (a label has none), the
    pixels that differ by more than 100 in a channel from the ground, the commonest colour along
    the edge of that area."""
    margin = 0 if cls == "Label" else math.ceil(3 * ratio)
    x0, y0, x1, y1 = inner(rect, ratio)
    x0, y0, x1, y1 = x0 + margin, y0 + margin, x1 - margin, y1 - margin
    edge = [img.pixel(x, y) for x in range(x0, x1) for y in (y0, y1 - 1)]
    edge += [img.pixel(x, y) for y in range(y0, y1) for x in (x0, x1 - 1)]
    ground = Counter(edge).most_common(1)[0][0]
    inked = [(x, y) for y in range(y0, y1) for x in range(x0, x1)
             if max(abs(a - b) for a, b in zip(img.pixel(x, y), ground)) > 100]
    if not inked:
        return None
    xs, ys = [p[0] for p in inked], [p[1] for p in inked]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def longest_run(img, ref, area):
    """The longest run of pixels inside area, along a row or a column, that are the picture's."""
    x0, y0, x1, y1 = area
    same = [[img.pixel(x, y) == ref.pixel(x, y) for x in range(x0, x1)] for y in range(y0, y1)]
    best = 0
    for line in same + [list(column) for column in zip(*same)]:
        run = 0
        for s in line:
            run = run + 1 if s else 0
            best = max(best, run)
    return best


def picture_errors(img, ref, covered):
    """The pixels outside the covered areas (x0, y0, x1, y1) that differ from the picture."""
    wrong = []
    for y in range(img.height):
        x = 0
        for x0, x1 in sorted((x0, x1) for x0, y0, x1, y1 in covered if y0 <= y < y1) + [
                (img.width, img.width)]:
            # Whole runs of the row at once, pixel by pixel only where they differ.
            shown = img.data[(y * img.width + x) * 3:(y * img.width + x0) * 3]
            stored = ref.data[(y * ref.width + x) * 3:(y * ref.width + x0) * 3]
            if shown != stored:
                wrong += [(px, y) for px in range(x, x0) if img.pixel(px, y) != ref.pixel(px, y)]
            x = max(x, x1)
    return wrong


def settled(mixer, path=None, timeout=30):
    """A screenshot of the window once two taken a moment apart agree: the window has handled the
    input sent to it and painted. The last one when they never agree within timeout. Also written
    to path as PNG when a path is given."""
    last = mixer.shot()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        time.sleep(0.15)
        img = mixer.shot()
        if img.data == last.data:
            break
        last = img
    if path:
        last.save(path)
    return last


def shoot(root, dpi, env, path=None):
    """Screenshots of the window after one Tab (the sample's caret then blinks no more) and after
    the repainting keys, in a session of its own at dpi under openbox, ended once they are
    taken."""
    with Session(root, dpi=dpi, env=env, accessibility=False) as s:
        m = Mixer.start(s)
        m.key("Tab")
        first = settled(m, path)
        m.key(*REPAINT_KEYS)
        later = settled(m)
    return first, later


class Screen:
    """A screen of SCREENS: its ratio, the picture scaled to it and the window's screenshots."""

    def __init__(self, dpi, factor, root):
        self.ratio = dpi / 96 * factor
        self.ref = picture(self.ratio)
        env = {"QT_SCALE_FACTOR": str(factor)} if factor != 1.0 else {}
        suffix = f"-x{factor:g}" if factor != 1.0 else ""
        self.shots = dict(zip(("at start", "after repainting"),
                              shoot(root, dpi, env, root / f"hidpi-{dpi}{suffix}.png")))
        self.first = self.shots["at start"]


@pytest.fixture(scope="module", params=SCREENS)
def screen(request, tmp_path_factory):
    """The screen's shots, shared by its cases (a session of the test's own for each case would
    shoot the same window again and again)."""
    return Screen(*SCREENS[request.param], tmp_path_factory.mktemp(f"hidpi_{request.param}"))


@pytest.fixture(scope="module")
def base(tmp_path_factory):
    """The window at 96 DPI, after one Tab."""
    first, _ = shoot(tmp_path_factory.mktemp("hidpi_96dpi"), 96, {})
    return first


@pytest.fixture
def design():
    return Design.load()


when = pytest.mark.parametrize("when", ["at start", "after repainting"])


def test_window_at_the_scaled_size(screen, design):
    width, height = design.client.width, design.client.height
    assert (screen.first.width, screen.first.height) == \
        (round(width * screen.ratio + 1e-9), round(height * screen.ratio + 1e-9))


@when
def test_controls_cover_their_scaled_rectangles(screen, design, when, control):
    img, ref, ratio = screen.shots[when], screen.ref, screen.ratio
    rect = design[control].rect
    x0, y0, x1, y1 = area = inner(rect, ratio)
    differing = sum(img.pixel(x, y) != ref.pixel(x, y)
                    for y in range(y0, y1) for x in range(x0, x1))
    share = differing / ((x1 - x0) * (y1 - y0))
    assert share > 0.9, f"{control} covers {share:.2f} of its rectangle"
    # A row or a column of the picture showing through is a gap between parts of the control,
    # such as its frame and its inside; a pixel or two is chance.
    run = longest_run(img, ref, area)
    assert run < 4, f"the picture shows through {control} for {run} pixels"
    x0, y0, x1, y1 = outer(rect, ratio)
    ring = [(x, y) for x in range(x0 - 1, x1 + 1) for y in (y0 - 1, y1)]
    ring += [(x, y) for y in range(y0, y1) for x in (x0 - 1, x1)]
    touched = [p for p in ring if img.pixel(*p) != ref.pixel(*p)]
    assert touched == [], f"{control} reaches past its rectangle"


@when
def test_picture_scaled_without_seams(screen, design, when):
    covered = [outer(c.rect, screen.ratio) for c in design.controls.values()]
    wrong = picture_errors(screen.shots[when], screen.ref, covered)
    assert len(wrong) == 0, f"the picture differs at {wrong[:10]} ..."


def test_text_scaled_in_proportion(screen, base, design, text_control):
    ratio = screen.ratio
    tolerance = 1 + ratio
    c = design[text_control]
    at96 = ink(base, c.cls, c.rect, 1.0)
    scaled = ink(screen.first, c.cls, c.rect, ratio)
    assert at96 is not None
    assert scaled is not None
    expected = [v * ratio for v in at96]
    off = max(abs(a - b) for a, b in zip(scaled, expected))
    assert off <= tolerance, f"{text_control}'s ink at {scaled}, scaled from 96 DPI {expected}"
