"""The ways out: Exit (by click, Space and Alt+E) and the window manager's close (its close box and
its Alt+F4), each ending the program at once with status 0, without asking, though the user has
typed into the sample. The window manager closes by sending WM_DELETE_WINDOW; a killed or crashed
client would not end with 0."""
import time
import unittest

import mixerwindow as mw


def click_close_box(m):
    m.x.xdotool("mousemove", *m.x.close_box(m.app.wid), "click", 1)


WAYS = [
    ("Alt+E", lambda m: m.key("alt+e")),
    ("a click on Exit", lambda m: m.click("cmdClose")),
    ("Space on Exit", lambda m: m.key("Tab", "Tab", "Tab", "Tab", "space")),
    ("the close box", click_close_box),
    ("the window manager's Alt+F4", lambda m: m.key("alt+F4")),
]


class Exit(unittest.TestCase):
    def test_each_way_ends_the_program_with_0(self):
        for what, way in WAYS:
            with self.subTest(what), mw.session() as x:
                m = mw.Mixer.start(x)
                # The focus starts in the sample, the caret at the start of its words.
                m.type("unsaved")
                self.assertEqual(m.read("txtColor").splitlines()[1][:7], "unsaved")
                m.click("txtColor")
                m.key("ctrl+Home")
                start = time.monotonic()
                way(m)
                status = m.app.wait(timeout=30)
                took = time.monotonic() - start
                self.assertEqual(status, 0, f"{what}: still running after 30 s" if status is None
                                 else f"{what}: status {status}")
                print(f"  {what}: ended after {took * 1000:.0f} ms")


if __name__ == "__main__":
    mw.main()
