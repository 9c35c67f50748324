"""What the window shows under the wheel and the keys: a box that scrolls, the sample, is painted
whole again, and no pixel of its focus ring is left inside it; a long tool tip is wrapped to
lines narrower than the window, and a key ends it."""
import re
import subprocess
import unittest

import mixerwindow as mw


def other_windows(m):
    """The program's windows on the screen besides its main window, such as a tool tip."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(m.app.proc.pid)],
                           env=m.x.env, capture_output=True, text=True).stdout.split()
    return [wid for wid in found if wid != m.app.wid]


def width(m, wid):
    info = subprocess.run(["xwininfo", "-id", wid], env=m.x.env, capture_output=True,
                          text=True).stdout
    found = re.search(r"Width:\s+(\d+)", info)
    return int(found.group(1)) if found else None


class SampleView(unittest.TestCase):
    def test_scrolling_leaves_no_focus_ring_inside_the_sample(self):
        with mw.session() as x:
            m = mw.Mixer.start(x)
            # Eight lines in the sample, which has the focus and shows three: typing scrolls it
            # down line by line, the wheel back up.
            m.key("ctrl+a")
            for line in range(8):
                m.type(f"line {line}")
                m.key("Return")
            m.move_to("txtColor")
            x.xdotool("click", "--repeat", "3", "--delay", "20", 4)
            # Inside the ring the sample shows its background and white text, and the blends of
            # the two, all with as much red as blue; the ring's highlight colour has not.
            def clean(img):
                return all(abs(r - b) <= 8 for (r, g, b) in m.colours(img, "txtColor", inset=3))
            img, ok = m.wait(lambda img: clean(img) and m.sample(img) == mw.colour_of(0x400040))
            left = [c for c in m.colours(img, "txtColor", inset=3) if abs(c[0] - c[2]) > 8]
            self.assertTrue(ok, f"colours of the ring inside the sample: {left[:5]}")


class ToolTips(unittest.TestCase):
    def test_the_samples_tool_tip_is_wrapped_and_a_key_ends_it(self):
        with mw.session() as x:
            m = mw.Mixer.start(x)
            m.move_to("txtColor")
            tips = mw.wait_for(lambda: other_windows(m), 10, "the sample's tool tip")
            self.assertEqual(len(tips), 1)
            # One line of it was 631 pixels wide, more than the window.
            self.assertLess(width(m, tips[0]), m.table["Form1"].width * 2 // 3)
            m.key("ctrl+End")
            mw.wait_for(lambda: not other_windows(m), 5, "a key to end the tool tip")
            # The key went on to the sample.
            m.type("!")
            self.assertEqual(m.copy_focused(), mw.STORED_SAMPLE + "!")
            # Esc, which the text colour button takes whatever has the focus, ends one as well.
            m.move_to("hsbRed")
            m.move_to("txtColor")
            mw.wait_for(lambda: other_windows(m), 10, "the sample's tool tip again")
            m.key("Escape")
            mw.wait_for(lambda: not other_windows(m), 5, "Esc to end the tool tip")


if __name__ == "__main__":
    mw.main()
