"""The ways out: Exit (by click, Space and Alt+E) and the window manager's close (its close box,
its Alt+F4, and the close request a task bar sends), each ending the program at once with status
0, without asking, though the user has typed into the sample. The window manager closes by sending
WM_DELETE_WINDOW; a killed or crashed client would not end with 0."""
import time

import pytest


# The clicks go without Mixer.click's wait for the program to have handled them: it is gone by then.
def click_exit(m):
    m.move_to("cmdClose")
    m.x.click()


def click_close_box(m):
    m.x.move(*m.x.close_box(m.win))
    m.x.click()


WAYS = [
    ("Alt+E", lambda m: m.key("alt+e")),
    ("a click on Exit", click_exit),
    ("Space on Exit", lambda m: m.key("Tab", "Tab", "Tab", "Tab", "space")),
    ("the close box", click_close_box),
    ("the window manager's Alt+F4", lambda m: m.key("alt+F4")),
    ("the window manager's close request", lambda m: m.x.request_close(m.win)),
]


@pytest.mark.parametrize("what, way", WAYS, ids=[what for what, _ in WAYS])
def test_each_way_ends_the_program_with_0(mixer, what, way):
    # The focus starts in the sample, the caret at the start of its words.
    mixer.type("unsaved")
    assert mixer.read("txtColor").splitlines()[1][:7] == "unsaved"
    start = time.monotonic()
    way(mixer)
    status = mixer.status(timeout=30)
    took = time.monotonic() - start
    assert status == 0, (f"{what}: still running after 30 s" if status is None
                         else f"{what}: status {status}")
    print(f"  {what}: ended after {took * 1000:.0f} ms")
