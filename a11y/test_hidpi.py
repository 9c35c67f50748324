"""The window on a high-resolution screen, read from the screen's pixels.

    test_hidpi.py COLOURMIXER WINDOWREFERENCE DPI [SCALE_FACTOR]

Starts the program in Xvfb at DPI (with Xft.dpi, which is what Qt on X takes its scale from) and,
given a SCALE_FACTOR, with QT_SCALE_FACTOR as well, and once more at 96 DPI for comparison. The
ratio of device pixels to logical pixels is DPI / 96 times the factor. windowreference gives the
design's rectangles and the background picture exactly as the window paints it at that ratio, so:

- the window is the client area scaled: 917 x 501 pixels at 1.5, 1222 x 668 at 2;
- every control covers its rectangle scaled (nearly every pixel inside differs from the picture)
  and reaches not past it (the ring of pixels just outside is the picture untouched);
- every pixel outside the controls is the scaled picture's, exactly: no seam, no shift, no gap,
  also after the sliders, the focus and the sample have been repainted;
- the ink of every caption and text (the pixels far from the control's ground colour) stands where
  the 96 DPI window has it, scaled, within a pixel or two: text grows with the window, is not cut
  off at an edge and wraps over the same lines.

Screenshots are left as hidpi-DPI[-xFACTOR].png in the working directory.
"""
import math
import sys
import time
import unittest
from collections import Counter

from session import Reference, Session

BINARY, REFERENCE, DPI = sys.argv[1], sys.argv[2], int(sys.argv[3])
FACTOR = float(sys.argv[4]) if len(sys.argv) > 4 else 1.0
RATIO = DPI / 96 * FACTOR
# Keys that repaint every part of the window: the sliders, the boxes, the sample's background and
# text colour, and the focus ring going round all the controls.
REPAINT_KEYS = ["End", "Tab", "Page_Down", "Tab", "Right", "Tab", "Escape"] + ["Tab"] * 8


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


def settled(x, wid, path=None, timeout=30):
    """A screenshot of wid once two taken a moment apart agree: the window has handled the input
    sent to it and painted. The last one when they never agree within timeout. Also written to
    path as PNG when a path is given."""
    last = x.screenshot(wid)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        time.sleep(0.15)
        img = x.screenshot(wid)
        if img.data == last.data:
            break
        last = img
    if path:
        last.save(path)
    return last


def shoot(dpi, env, name):
    """Screenshots of the window after one Tab (the sample's caret then blinks no more) and after
    the repainting keys."""
    with Session(dpi=dpi, env=env, accessible=False) as s:
        app = s.start(BINARY)
        s.inner.xdotool("key", "--window", app.wid, "Tab")
        first = settled(s.inner, app.wid, name)
        for key in REPAINT_KEYS:
            s.inner.xdotool("key", "--window", app.wid, key)
        later = settled(s.inner, app.wid)
        return first, later


class HighDpiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ref = Reference(REFERENCE, RATIO)
        env = {"QT_SCALE_FACTOR": str(FACTOR)} if FACTOR != 1.0 else {}
        suffix = f"-x{FACTOR:g}" if FACTOR != 1.0 else ""
        cls.first, cls.later = shoot(DPI, env, f"hidpi-{DPI}{suffix}.png")
        cls.base, _ = shoot(96, {}, None)

    def shots(self):
        return (("at start", self.first), ("after repainting", self.later))

    def test_window_at_the_scaled_size(self):
        width, height = self.ref.client
        self.assertEqual((self.first.width, self.first.height),
                         (round(width * RATIO + 1e-9), round(height * RATIO + 1e-9)))

    def test_controls_cover_their_scaled_rectangles(self):
        for when, img in self.shots():
            for name, (cls, rect) in self.ref.controls.items():
                with self.subTest(when, control=name):
                    x0, y0, x1, y1 = area = inner(rect, RATIO)
                    differing = sum(img.pixel(x, y) != self.ref.pixel(x, y)
                                    for y in range(y0, y1) for x in range(x0, x1))
                    share = differing / ((x1 - x0) * (y1 - y0))
                    self.assertGreater(share, 0.9, f"{name} covers {share:.2f} of its rectangle")
                    # A row or a column of the picture showing through is a gap between parts of
                    # the control, such as its frame and its inside; a pixel or two is chance.
                    run = longest_run(img, self.ref, area)
                    self.assertLess(run, 4, f"the picture shows through {name} for {run} pixels")
                    x0, y0, x1, y1 = outer(rect, RATIO)
                    ring = [(x, y) for x in range(x0 - 1, x1 + 1) for y in (y0 - 1, y1)]
                    ring += [(x, y) for y in range(y0, y1) for x in (x0 - 1, x1)]
                    touched = [p for p in ring if img.pixel(*p) != self.ref.pixel(*p)]
                    self.assertEqual(touched, [], f"{name} reaches past its rectangle")

    def test_picture_scaled_without_seams(self):
        covered = [outer(rect, RATIO) for _, rect in self.ref.controls.values()]
        for when, img in self.shots():
            with self.subTest(when):
                wrong = picture_errors(img, self.ref, covered)
                self.assertEqual(len(wrong), 0, f"the picture differs at {wrong[:10]} ...")

    def test_text_scaled_in_proportion(self):
        tolerance = 1 + RATIO
        for name, (cls, rect) in self.ref.controls.items():
            if cls == "HScrollBar":
                continue
            with self.subTest(control=name):
                at96 = ink(self.base, cls, rect, 1.0)
                scaled = ink(self.first, cls, rect, RATIO)
                self.assertIsNotNone(at96)
                self.assertIsNotNone(scaled)
                expected = [v * RATIO for v in at96]
                off = max(abs(a - b) for a, b in zip(scaled, expected))
                self.assertLessEqual(off, tolerance,
                                     f"{name}'s ink at {scaled}, scaled from 96 DPI {expected}")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
