"""The keyboard: Esc paints the sample's text in the sliders' colour whichever control has the
focus, and the labels' access keys Alt+R, Alt+G and Alt+B reach txtHex, the first control after the
labels that takes the focus."""
import unittest

import mixerwindow as mw


def focus_stops(blue):
    """The controls that take the focus, in tab order, and what Ctrl+A, Ctrl+C copy from each while
    blue stands at `blue` and red and green at 0 (None: a slider or a button copies nothing)."""
    return [
        ("txtColor", " " * 80 + "\nEnter Text Here\n"),
        ("hsbRed", None), ("hsbGreen", None), ("hsbBlue", None), ("cmdClose", None),
        ("txtHex", f"0000{blue:02X}"),
        ("Text1", "0"), ("Text2", "0"), ("Text3", f"{blue:X}"),
        ("tColor", None),
    ]


class Escape(unittest.TestCase):
    def test_escape_paints_the_text_from_every_control(self):
        with mw.session() as x:
            m = mw.Mixer.start(x)
            text_colour = (255, 255, 255)
            for stop in range(10):
                blue = 24 * (stop + 1)
                name, copied = focus_stops(blue)[stop]
                with self.subTest(name):
                    if stop:
                        m.key("Tab")
                    # The wheel over hsbBlue moves it by 3 a notch and leaves the focus where it is.
                    m.move_to("hsbBlue")
                    x.xdotool("click", "--repeat", "8", "--delay", "5", 5)
                    back = (0, 0, blue)
                    img, ok = m.wait(lambda img: m.sample(img) == back)
                    self.assertTrue(ok, f"the wheel did not move hsbBlue: {m.sample(img)}")
                    # The text still shows in the colour of the last Esc, on the new background...
                    self.assertGreater(m.colours(img, "txtColor", inset=3)[text_colour], 50,
                                       f"no text in {text_colour} on {back}")
                    m.key("Escape")
                    # ...and Esc paints it in the background's colour: the sample turns plain.
                    img, ok = m.wait(lambda img: set(m.colours(img, "txtColor", inset=3)) == {back})
                    others = m.colours(img, "txtColor", inset=3)
                    del others[back]
                    text_colour = back if ok else others.most_common(1)[0][0]
                    self.assertTrue(ok, f"after Esc the sample shows {others.most_common(3)} "
                                        f"besides {back}")
                    if stop:
                        focused = m.copy_focused(timeout=30 if copied else 0.5)
                        self.assertEqual(focused, copied, f"the focus is not on {name}")


class AccessKeys(unittest.TestCase):
    def test_alt_r_g_b_focus_txthex(self):
        with mw.session() as x:
            m = mw.Mixer.start(x)
            for key in ["alt+r", "alt+g", "alt+b"]:
                with self.subTest(key):
                    m.click("txtColor")
                    m.key(key)
                    # Only txtHex holds this text; the sample, where the focus was, does not.
                    self.assertEqual(m.copy_focused(), "000000")


if __name__ == "__main__":
    mw.main()
