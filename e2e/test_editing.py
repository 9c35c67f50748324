"""Typing and pasting. The hex boxes show nothing but the sliders' values: whatever the user types
or pastes into Text2, Text3 or txtHex is put back at once, and the locked Text1 takes no edit at
all. The sample box is the user's: what is typed or pasted there stays, also when the sliders
move."""
import unittest

import mixerwindow as mw

PASTED = "12345"
LOCKED = {"Text1"}

# Edits as a user makes them in a box that has the focus: (what, input given the Mixer and whether
# the box is locked, multi-line boxes only). A locked box does not fetch a paste.
EDITS = [
    ("a character typed at the end", lambda m, locked: (m.key("End"), m.type("x")), False),
    ("all typed over", lambda m, locked: (m.key("ctrl+a"), m.type("7")), False),
    ("all deleted", lambda m, locked: m.key("ctrl+a", "BackSpace"), False),
    ("a line break", lambda m, locked: m.key("End", "Return"), True),
    ("a paste", lambda m, locked: m.paste(PASTED, "End", "ctrl+v", fetched=not locked), False),
]


def edit_cases(boxes):
    for box, multi_line, text in boxes:
        for what, edit, multi_line_only in EDITS:
            if multi_line or not multi_line_only:
                yield box, what, edit, text


class ComputedBoxes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        x = cls.enterClassContext(mw.session())
        cls.m = m = mw.Mixer.start(x)
        # Red 255, green 128, blue 10 by the keyboard: Tab from the sample reaches hsbRed.
        m.key("Tab", "End", "Tab")
        m.repeat("Right", 128)
        m.key("Tab")
        m.repeat("Right", 10)
        img, ok = m.wait(lambda img: m.sample(img) == (255, 128, 10))
        assert ok, f"the sliders did not reach 255, 128, 10: the sample shows {m.sample(img)}"

    def test_edits_are_put_back_at_once(self):
        boxes = [("Text1", True, "FF"), ("Text2", True, "80"), ("Text3", True, "A"),
                 ("txtHex", False, "FF800A")]
        for box, what, edit, text in edit_cases(boxes):
            with self.subTest(box=box, edit=what):
                self.m.click(box)
                edit(self.m, box in LOCKED)
                self.assertEqual(self.m.copy_focused(), text)
        self.assertEqual(self.m.sample(self.m.shot()), (255, 128, 10))


class BeforeTheFirstRefresh(unittest.TestCase):
    def test_an_edit_puts_back_the_text_of_the_sliders_at_0(self):
        # The stored "0" and line break gives way to the computed "0"; txtHex's stored text is the
        # computed one already.
        with mw.session() as x:
            m = mw.Mixer.start(x)
            for box, text in [("Text2", "0"), ("Text3", "0"), ("txtHex", "000000")]:
                with self.subTest(box):
                    m.click(box)
                    m.type("x")
                    self.assertEqual(m.copy_focused(), text)
            self.assertEqual(m.sample(m.shot()), mw.colour_of(0x400040))


class SampleText(unittest.TestCase):
    def test_typed_and_pasted_text_stays_across_slider_moves(self):
        with mw.session() as x:
            m = mw.Mixer.start(x)
            # The focus starts in the sample: typing needs no click.
            m.key("ctrl+a")
            m.type("Blue sky")
            m.key("Return")
            m.paste("and clouds", "ctrl+v")
            kept = "Blue sky\nand clouds"
            self.assertEqual(m.copy_focused(), kept)
            m.click("hsbBlue", "track right")
            m.click("hsbRed", "right arrow")
            img, ok = m.wait(lambda img: m.sample(img) == (1, 0, 35))
            self.assertTrue(ok, f"the sample shows {m.sample(img)}")
            self.assertEqual(m.read("txtColor"), kept)
            m.click("hsbGreen", "track right")
            self.assertEqual(m.read("txtColor"), kept)


if __name__ == "__main__":
    mw.main()
