"""What the window shows under the wheel and the keys: a box that scrolls, the sample, is painted
whole again, and no pixel of its focus ring is left inside it; a long tool tip is wrapped to
lines narrower than the window, and a key ends it."""
from harness.mixer import STORED_SAMPLE, colour_of
from harness.processes import wait_for


def other_windows(m):
    """The program's windows on the screen besides its main window, such as a tool tip."""
    return [w for w in m.x.windows_of(m.program.pids()) if w.id != m.win.id]


def test_scrolling_leaves_no_focus_ring_inside_the_sample(mixer):
    m = mixer
    # Eight lines in the sample, which has the focus and shows three: typing scrolls it down
    # line by line, the wheel back up.
    m.key("ctrl+a")
    for line in range(8):
        m.type(f"line {line}")
        m.key("Return")
    m.move_to("txtColor")
    m.x.click(4, times=3, delay=0.02)

    # Inside the ring the sample shows its background and white text, and the blends of the two,
    # all with as much red as blue; the ring's highlight colour has not.
    def clean(img):
        return all(abs(r - b) <= 8 for (r, g, b) in m.colours(img, "txtColor", inset=3))
    img, ok = m.wait(lambda img: clean(img) and m.sample(img) == colour_of(0x400040))
    left = [c for c in m.colours(img, "txtColor", inset=3) if abs(c[0] - c[2]) > 8]
    assert ok, f"colours of the ring inside the sample: {left[:5]}"


def test_the_samples_tool_tip_is_wrapped_and_a_key_ends_it(mixer):
    m = mixer
    # The pointer comes to the sample from a control without a tool tip, wherever an earlier
    # test left it.
    m.move_to("hsbRed")
    m.move_to("txtColor")
    tips = wait_for(lambda: other_windows(m), 10, "the sample's tool tip")
    assert len(tips) == 1
    # One line of it was 631 pixels wide, more than the window.
    assert m.x.rect(tips[0])[2] < m.design.client.width * 2 // 3
    m.key("ctrl+End")
    wait_for(lambda: not other_windows(m), 5, "a key to end the tool tip")
    # The key went on to the sample.
    m.type("!")
    assert m.focused() == ["txtColor"]
    assert m.read("txtColor") == STORED_SAMPLE + "!"
    # Esc, which the text colour button takes whatever has the focus, ends one as well.
    m.move_to("hsbRed")
    m.move_to("txtColor")
    wait_for(lambda: other_windows(m), 10, "the sample's tool tip again")
    m.key("Escape")
    wait_for(lambda: not other_windows(m), 5, "Esc to end the tool tip")
