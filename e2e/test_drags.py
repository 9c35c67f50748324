"""Drags with the mouse. The sample's text is the user's: dragged from the sample and dropped on a
box that shows a computed value (Text1, Text2, Text3, txtHex), it stays in the sample, whether the
drag is a move or a copy; and every drag ends with the release of its button, also one whose first
motion already leaves the sample."""
import time

import pytest

from harness.mixer import COMPUTED_BOXES

TEXT = "hello world"


@pytest.fixture
def selected(mixer):
    """The program with the whole of the sample typed over, then selected: the focus starts
    there."""
    mixer.key("ctrl+a")
    mixer.type(TEXT)
    mixer.key("ctrl+a")
    return mixer


def inside(m):
    """A point on the first line of the sample, in the middle: the centred text is selected
    there."""
    r = m.design["txtColor"].rect
    return r.left + r.width // 2, r.top + 12


def drag(m, path, copy=False):
    """Presses the button inside the selection, moves along path (client points) with it held
    and releases it at the last point; with copy, Ctrl is held from before the press."""
    x = m.x
    x.move_in(m.win, *inside(m))
    if copy:
        x.key_down("ctrl")
    try:
        x.button_down(1)
        for point in path:
            time.sleep(0.05)  # a hand's pace: the drop target answers each move
            x.move_in(m.win, *point)
        time.sleep(0.1)
        x.button_up(1)
    finally:
        if copy:
            x.key_up("ctrl")


@pytest.mark.parametrize("copy", [False, True], ids=["move", "copy"])
@pytest.mark.parametrize("box", COMPUTED_BOXES)
def test_a_drop_on_a_computed_box_leaves_the_sample_as_it_was(selected, box, copy):
    m = selected
    shown = m.read(box)
    x, y = inside(m)
    target = m.point(box)
    # Two short moves inside the sample start the drag there, then it goes over.
    drag(m, [(x + 8, y), (x + 16, y), ((x + target[0]) // 2, target[1]), target], copy)
    assert m.read("txtColor") == TEXT
    assert m.read(box) == shown


def test_a_drag_that_leaves_the_sample_at_once_ends_with_its_release(selected):
    m = selected
    r = m.design["txtColor"].rect
    below = (inside(m)[0], r.top + r.height + 3)  # between the sample and the buttons
    drag(m, [below])
    # A hand's pace after the release: time for the box's own steps while it believes the button
    # held (its auto-scroll), which would start another drag that waits for a release.
    time.sleep(0.2)
    # No drag is left running: the keys reach the sample again, and the next clicks are clicks,
    # not the drop of a drag that never ended: each gives its box the focus.
    m.key("End")
    m.type("!")
    m.click("Text2")
    assert m.focused() == ["Text2"]
    m.click("txtColor")
    assert m.focused() == ["txtColor"]
    assert m.read("txtColor") == TEXT + "!"
