"""Drags with the mouse. The sample's text is the user's: dragged from the sample and dropped on a
box that shows a computed value (Text1, Text2, Text3, txtHex), it stays in the sample, whether the
drag is a move or a copy; and every drag ends with the release of its button, also one whose first
motion already leaves the sample."""
import unittest

import mixerwindow as mw

TEXT = "hello world"


class SampleDrags(unittest.TestCase):
    def setUp(self):
        self.x = self.enterContext(mw.session())
        self.m = mw.Mixer.start(self.x)
        # The focus starts in the sample: the whole of it typed over, then selected.
        self.m.key("ctrl+a")
        self.m.type(TEXT)
        self.m.key("ctrl+a")
        r = self.m.table["txtColor"]
        # On the first line, in the middle: the centred text is selected there.
        self.inside = (r.left + r.width // 2, r.top + 12)

    def move(self, point):
        self.x.xdotool("mousemove", "--window", self.m.app.wid, *point)

    def drag(self, path, copy=False):
        """Presses the button inside the selection, moves along path (client points) with it held
        and releases it at the last point; with copy, Ctrl is held from before the press."""
        self.move(self.inside)
        if copy:
            self.x.xdotool("keydown", "ctrl")
        try:
            self.x.xdotool("mousedown", 1)
            for point in path:
                self.x.xdotool("sleep", "0.05")  # a hand's pace: the drop target answers each move
                self.move(point)
            self.x.xdotool("sleep", "0.1")
            self.x.xdotool("mouseup", 1)
        finally:
            if copy:
                self.x.xdotool("keyup", "ctrl")

    def test_a_drop_on_a_computed_box_leaves_the_sample_as_it_was(self):
        for box in mw.COMPUTED_BOXES:
            shown = self.m.read(box)
            self.m.click("txtColor")
            self.m.key("ctrl+a")
            for copy in (False, True):
                with self.subTest(box=box, copy=copy):
                    x, y = self.inside
                    target = self.m.point(box)
                    # Two short moves inside the sample start the drag there, then it goes over.
                    self.drag([(x + 8, y), (x + 16, y), ((x + target[0]) // 2, target[1]),
                               target], copy)
                    self.assertEqual(self.m.read("txtColor"), TEXT)
                    self.assertEqual(self.m.read(box), shown)
                    self.m.click("txtColor")
                    self.m.key("ctrl+a")

    def test_a_drag_that_leaves_the_sample_at_once_ends_with_its_release(self):
        r = self.m.table["txtColor"]
        below = (self.inside[0], r.top + r.height + 3)  # between the sample and the buttons
        self.drag([below])
        # No drag is left running: the keys reach the sample again, and the next click is a click,
        # not the drop of a drag that never ended.
        self.m.key("End")
        self.m.type("!")
        self.m.click("Text2")
        self.assertEqual(self.m.read("txtColor"), TEXT + "!")


if __name__ == "__main__":
    mw.main()
