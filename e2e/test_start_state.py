"""The window as it opens. No procedure runs at start, so it shows the stored values although the
sliders stand at 0: a dark purple sample with white text, the labels in their colours, the picture
everywhere the controls leave free, and the boxes' stored texts."""
import subprocess
import unittest

import mixerwindow as mw

STORED_TEXTS = [
    ("txtColor", " " * 80 + "\nEnter Text Here\n"),
    ("Text1", "0\n"),
    ("Text2", "0\n"),
    ("Text3", "0\n"),
    ("txtHex", "000000"),
]

LABEL_COLOURS = [
    ("Red", (255, 0, 0)),
    ("Green", (0, 255, 0)),
    ("Blue", (0, 0, 255)),
    ("Label1", (192, 192, 192)),
]


class StartState(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        x = cls.enterClassContext(mw.session())
        cls.m = mw.Mixer.start(x)
        # The first screenshot that shows the sample painted at all, before any input.
        cls.img, _ = cls.m.wait(lambda img: cls.m.sample(img) != (0, 0, 0))

    def test_sample_is_dark_purple_with_white_text(self):
        self.assertEqual(self.m.sample(self.img), mw.colour_of(0x400040))
        white = self.m.colours(self.img, "txtColor", inset=3)[(255, 255, 255)]
        self.assertGreater(white, 100, "the sample's text is not white")

    def test_labels_show_their_colours(self):
        for name, colour in LABEL_COLOURS:
            with self.subTest(name):
                self.assertEqual(self.m.colours(self.img, name).most_common(1)[0][0], colour)

    def test_picture_shows_around_the_controls(self):
        # Unscaled at 96 DPI, with its top left corner at the client area's: pixel for pixel.
        picture = subprocess.run(["convert", mw.PICTURE, "-depth", "8", "rgb:-"], check=True,
                                 capture_output=True).stdout
        width = int(subprocess.run(["identify", "-format", "%w", mw.PICTURE], check=True,
                                   capture_output=True, text=True).stdout)
        controls = [r for name, r in self.m.table.items() if name != "Form1"]
        seen, differ = 0, []
        for x, y in self.m.table["Form1"].points():
            if any(r.contains(x, y) for r in controls):
                continue
            seen += 1
            i = (y * width + x) * 3
            if self.img.pixel(x, y) != tuple(picture[i:i + 3]):
                differ.append((x, y))
        self.assertGreater(seen, 100000)
        self.assertEqual(differ[:10], [], f"{len(differ)} of {seen} pixels differ from the picture")

    def test_boxes_hold_their_stored_texts(self):
        for name, text in STORED_TEXTS:
            with self.subTest(name):
                self.assertEqual(self.m.read(name), text)


if __name__ == "__main__":
    mw.main()
