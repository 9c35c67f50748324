"""The sliders under the mouse and the keyboard: a click on the track moves a slider by 35, a click
on an arrow by 1, both stop at the ends, and a thumb drag repaints the sample at every step while
the button is still held. Each move shows in the sample's background and in the hex boxes."""
import unittest

import mixerwindow as mw

SLIDERS = [("hsbRed", "Text1", 0), ("hsbGreen", "Text2", 1), ("hsbBlue", "Text3", 2)]


def combined(rgb):
    return "".join(f"{c:02X}" for c in rgb)


class SliderTest(unittest.TestCase):
    def setUp(self):
        self.x = self.enterContext(mw.session())
        self.m = mw.Mixer.start(self.x)

    def assertSample(self, rgb, message=""):
        img, ok = self.m.wait(lambda img: self.m.sample(img) == rgb)
        self.assertTrue(ok, f"{message}: the sample shows {self.m.sample(img)}, not {rgb}")


class TrackAndArrows(SliderTest):
    def test_three_track_clicks_give_35_70_105(self):
        rgb = [0, 0, 0]
        for slider, box, channel in SLIDERS:
            for value, text in [(35, "23"), (70, "46"), (105, "69")]:
                with self.subTest(slider=slider, value=value):
                    self.m.click(slider, "track right")
                    rgb[channel] = value
                    self.assertSample(tuple(rgb), f"{slider} clicked to {value}")
                    self.assertEqual(self.m.read(box), text)
            self.assertEqual(self.m.read("txtHex"), combined(rgb))

    def test_track_click_from_240_stops_at_255(self):
        self.m.key("Tab")  # the focus starts in the sample; Tab reaches hsbRed
        self.m.repeat("Right", 240)
        self.assertSample((240, 0, 0), "Right 240 times")
        self.m.click("hsbRed", "track right")
        self.assertSample((255, 0, 0), "a track click from 240")
        self.assertEqual(self.m.read("Text1"), "FF")
        self.m.click("hsbRed", "track right")
        self.m.click("hsbRed", "right arrow")
        # One step back shows where it stood: at 255, not beyond.
        self.m.click("hsbRed", "left arrow")
        self.assertSample((254, 0, 0), "clicks at 255, then the left arrow")
        self.assertEqual(self.m.read("Text1"), "FE")
        self.assertEqual(self.m.read("txtHex"), "FE0000")

    def test_arrows_step_by_1_and_stop_at_0(self):
        self.m.click("hsbGreen", "left arrow")
        self.m.click("hsbGreen", "right arrow")
        self.m.click("hsbGreen", "right arrow")
        self.assertSample((0, 2, 0), "left arrow at 0, then the right arrow twice")
        self.m.click("hsbGreen", "left arrow")
        self.assertSample((0, 1, 0), "then the left arrow")
        self.assertEqual(self.m.read("Text2"), "1")


class ThumbDrag(SliderTest):
    def test_sample_follows_every_step_of_a_drag(self):
        left, y = self.m.point("hsbRed", "thumb at 0")
        r = self.m.table["hsbRed"]
        self.x.xdotool("mousemove", "--window", self.m.app.wid, left, y, "mousedown", 1)
        seen, previous = [], 0
        try:
            # Steps of 40 pixels with the button held, until the thumb stands at the right end.
            for x in range(left + 40, r.left + r.width + 40, 40):
                self.x.xdotool("mousemove", "--window", self.m.app.wid, x, y)
                img, ok = self.m.wait(lambda img: self.m.sample(img)[1:] == (0, 0) and
                                      self.m.sample(img)[0] > previous)
                colour = self.m.sample(img)
                self.assertTrue(ok, f"mid-drag at x={x} the sample still shows {colour}, "
                                    f"after reds {seen}")
                previous = colour[0]
                seen.append(previous)
                if previous == 255:
                    break
        finally:
            self.x.xdotool("mouseup", 1)
        self.assertGreaterEqual(len(seen), 8)
        self.assertEqual(seen[-1], 255)
        self.assertSample((255, 0, 0), "after the release")
        self.assertEqual(self.m.read("Text1"), "FF")
        self.assertEqual(self.m.read("txtHex"), "FF0000")


if __name__ == "__main__":
    mw.main()
