"""The keyboard: Esc paints the sample's text in the sliders' colour whichever control has the
focus, the labels' access keys Alt+R, Alt+G and Alt+B reach txtHex, the first control after the
labels that takes the focus, and an Alt chord that is no access key types nothing. The access keys
and the standard shortcuts go by the key's place on the keyboard, also under a layout without Latin
letters. Every arrow key moves a focused scroll bar the way it points."""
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


    def test_an_alt_chord_that_is_no_access_key_types_nothing(self):
        with mw.session() as x:
            m = mw.Mixer.start(x)
            m.key("ctrl+a")
            m.type("kept")
            for box in ["txtColor", "txtHex", "Text2"]:
                with self.subTest(box):
                    m.click(box)
                    m.key("End", "alt+q", "alt+x", "alt+shift+z", "alt+5")
                    self.assertEqual(m.copy_focused(), {"txtColor": "kept", "txtHex": "000000",
                                                        "Text2": "0\n"}[box])


# X key codes of a PC keyboard (Linux input codes plus 8), by the letter a US layout gives them.
KEY_CODE = {"a": 38, "b": 56, "c": 54, "e": 26, "g": 42, "q": 24, "r": 27}


class NonLatinLayout(unittest.TestCase):
    def test_access_keys_and_shortcuts_by_the_place_of_the_key(self):
        with mw.session() as x:
            m = mw.Mixer.start(x)
            x.run(["setxkbmap", "ru"])

            def chord(modifier, letter):
                return f"{modifier}+{KEY_CODE[letter]}"  # a number is a key code to xdotool
            for letter in "rgb":
                with self.subTest(f"Alt+{letter}"):
                    m.click("txtColor")
                    m.key(chord("alt", letter))
                    copied = x.copied(lambda: m.key(chord("ctrl", "a"), chord("ctrl", "c")))
                    self.assertEqual(copied, "000000")
            m.click("txtColor")
            m.key(chord("alt", "q"))
            copied = x.copied(lambda: m.key(chord("ctrl", "a"), chord("ctrl", "c")))
            self.assertEqual(copied, mw.STORED_SAMPLE, "Alt+Q changed the sample")
            m.key(chord("alt", "e"))
            self.assertEqual(m.app.wait(10), 0, "Alt+E did not end the program")


class ScrollBarKeys(unittest.TestCase):
    def test_every_arrow_moves_the_way_it_points(self):
        with mw.session() as x:
            m = mw.Mixer.start(x)
            m.key("Tab", "Home")  # the focus starts in the sample; Tab reaches hsbRed
            m.repeat("Right", 100)
            red = 100
            img, ok = m.wait(lambda img: m.sample(img) == (red, 0, 0))
            self.assertTrue(ok, f"Right 100 times: the sample shows {m.sample(img)}")
            for key in ["Left", "Right", "KP_Left", "KP_Right"]:
                for modifier in ["", "shift+", "ctrl+", "alt+"]:
                    with self.subTest(modifier + key):
                        m.key(modifier + key)
                        red += 1 if "Right" in key else -1
                        img, ok = m.wait(lambda img: m.sample(img) == (red, 0, 0))
                        self.assertTrue(ok, f"{modifier + key} should give {red}: the sample "
                                            f"shows {m.sample(img)}")
                        red = m.sample(img)[0]


if __name__ == "__main__":
    mw.main()
