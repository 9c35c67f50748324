"""The mixer as a screen reader meets it: the real program on the AT-SPI bus.

Reads the window's accessible tree (roles, names, descriptions, states, relations), moves a slider
through the Value interface and reads back the four hex texts and, under X, the sample's colours
from the screen, presses the buttons through their actions, and under X walks the tab order with
real key presses, checking at each stop the focus event a screen reader hears and that the screen
shows the focused control's ring, and moves a slider by keys, which announces each new value.
Under Wayland (weston, headless) the parts that need keys through XTest or a screenshot are
skipped; the rest runs the same.

Every case runs on both platforms, "xcb" (the shared desktop: Xvfb, openbox, a session bus and the
accessibility bus) and "wayland" (a weston session of this module's own, with both buses), a fresh
program for each case. libatspi connects to one accessibility bus for the life of a process, so
one run takes one platform: `-k xcb` or `-k wayland` (CTest's atspi_xcb and atspi_wayland).
"""
import time

import pytest

from harness.accessible import Events, role
from harness.mixer import STORED_SAMPLE, Mixer
from harness.processes import wait_for
from harness.session import Session

SAMPLE_TIP = ("ENTER TEXT HERE click Text Color to set the text color to the displayed value. "
              "Move a slider to see text.")
TEXT_COLOUR = "Make The Background Color Text Color"

BUTTON = role("PUSH_BUTTON")

# The window's children in order: role, name, description, states it has, states it lacks.
TREE = [
    ("text", "Sample", SAMPLE_TIP, {"editable", "focusable", "focused", "multi line"},
     {"read only"}),
    ("scroll bar", "Red", "", {"focusable"}, {"focused"}),
    ("scroll bar", "Green", "", {"focusable"}, set()),
    ("scroll bar", "Blue", "", {"focusable"}, set()),
    (BUTTON, "Exit", "", {"focusable"}, set()),
    ("label", "Red", "", set(), {"focusable"}),
    ("label", "Green", "", set(), {"focusable"}),
    ("label", "Blue", "", set(), {"focusable"}),
    ("text", "Hex Value", "Hex Value for RGB", {"editable", "focusable"}, {"multi line"}),
    ("label", "Hex Value", "", set(), {"focusable"}),
    ("text", "Red Hex Value", "RED HEX VALUE", {"read only", "focusable", "multi line"},
     {"editable"}),
    ("text", "Green Hex Value", "GREEN HEX VALUE", {"editable", "focusable", "multi line"}, set()),
    ("text", "Blue Hex Value", "BLUE HEX VALUE", {"editable", "focusable", "multi line"}, set()),
    (BUTTON, TEXT_COLOUR,
     "Paints the sample's text in the mixed colour; the Escape key does the same", {"focusable"},
     set()),
]
# Where Tab goes from the sample, round to the sample again.
TAB_ORDER = ["Red", "Green", "Blue", "Exit", "Hex Value", "Red Hex Value", "Green Hex Value",
             "Blue Hex Value", TEXT_COLOUR, "Sample"]
HEX_BOXES = ["Hex Value", "Red Hex Value", "Green Hex Value", "Blue Hex Value"]
HIGHLIGHT = (48, 140, 198)  # the focus ring's outer colour: Fusion's highlight


@pytest.fixture(scope="module", params=["xcb", "wayland"])
def session(request, tmp_path_factory):
    """The platform's session, with a session bus and the accessibility bus, for all the cases of
    the platform."""
    if request.param == "xcb":
        yield request.getfixturevalue("desktop")
        return
    with Session(tmp_path_factory.mktemp("wayland"), platform="wayland") as s:
        yield s


@pytest.fixture
def x11(session):
    return session.platform == "xcb"


@pytest.fixture
def under_x(x11):
    """Skips a case that sends keys through XTest: headless weston has no keyboard of X's."""
    if not x11:
        pytest.skip("key presses go through XTest, under X")


@pytest.fixture
def mixer(session, x11):
    """A fresh program, found on the accessibility bus; under X its window has the focus, which
    the window manager gives it. Headless weston has no keyboard to give the window: it never
    becomes active, and no control reports the focus."""
    m = Mixer.start(session, focus=x11)
    m.window  # waits until the window is on the bus with all its controls
    yield m
    m.end()


def text(m, name):
    """A box's text, by its accessible name."""
    return m.window.text(m.window.control(name, "text"))


def ring_edges(img, rect, depth):
    """How many of a control's four edges show the ring's colour within `depth` pixels inside,
    probed across the middle of each edge."""
    x, y, w, h = rect
    mx, my = x + w // 2, y + h // 2
    probes = [[(mx, y + d) for d in range(depth)], [(mx, y + h - 1 - d) for d in range(depth)],
              [(x + d, my) for d in range(depth)], [(x + w - 1 - d, my) for d in range(depth)]]
    near = lambda p: max(abs(a - b) for a, b in zip(img.pixel(*p), HIGHLIGHT)) <= 12
    return sum(any(near(p) for p in probe) for probe in probes)


def test_tree_of_the_window(mixer, x11):
    w = mixer.window
    atspi = w.atspi
    assert w.frame.getRoleName() == "frame"
    assert w.frame.name == "Colour Mixer"
    assert "showing" in w.states(w.frame)
    children = w.children()
    assert [(c.getRoleName(), c.name) for c in children] == [(role, name) for role, name, *_ in TREE]
    # Each control's description and states, all checked, so that one wrong control does not
    # hide the next.
    wrong = []
    for child, (role, name, description, has, lacks) in zip(children, TREE):
        states = w.states(child)
        if not x11:  # no control has the focus under headless weston
            has = has - {"focused"}
        if child.description != description:
            wrong.append(f"{role} {name!r}: description {child.description!r}, not "
                         f"{description!r}")
        if missing := (has | {"enabled", "showing", "visible"}) - states:
            wrong.append(f"{role} {name!r} lacks {sorted(missing)}")
        if unwanted := states & lacks:
            wrong.append(f"{role} {name!r} is {sorted(unwanted)}")
    assert not wrong, "\n".join(wrong)

    # Each channel label's access key reaches the combined box, and says so; the box is
    # labelled by none of them, since a screen reader would name it after its first label.
    # The "Hex Value" label has no access key and labels nothing.
    def related(accessible, relation):
        return sorted(r.getTarget(i).name for r in accessible.getRelationSet()
                      if r.getRelationType() == relation for i in range(r.getNTargets()))
    hex_box = w.control("Hex Value", "text")
    assert related(hex_box, atspi.RELATION_LABELLED_BY) == []
    for label in ("Red", "Green", "Blue"):
        assert related(w.control(label, "label"), atspi.RELATION_LABEL_FOR) == ["Hex Value"], label
    assert related(w.control("Hex Value", "label"), atspi.RELATION_LABEL_FOR) == []
    assert related(w.control("Red Hex Value"), atspi.RELATION_LABELLED_BY) == []

    # What is read out beside the names: the sliders' values and ranges, the boxes' texts,
    # the Exit button's access key.
    for name in ("Red", "Green", "Blue"):
        value = w.control(name, "scroll bar").queryValue()
        assert (value.currentValue, value.minimumValue, value.maximumValue,
                value.minimumIncrement) == (0, 0, 255, 1), name
    assert [text(mixer, name) for name in HEX_BOXES] == ["000000", "0\n", "0\n", "0\n"]
    assert w.control("Exit").queryAction().getKeyBinding(0) == "Alt+E"


def test_slider_value_set_through_the_bus(mixer, x11):
    w = mixer.window
    value = w.control("Red", "scroll bar").queryValue()
    value.currentValue = 105
    wait_for(lambda: text(mixer, "Hex Value") == "690000", 30, "Hex Value 690000")
    assert value.currentValue == 105
    assert [text(mixer, name) for name in HEX_BOXES] == ["690000", "69", "0", "0"]
    w.control("Blue", "scroll bar").queryValue().currentValue = 255
    wait_for(lambda: text(mixer, "Hex Value") == "6900FF", 30, "Hex Value 6900FF")
    assert [text(mixer, name) for name in HEX_BOXES] == ["6900FF", "69", "0", "FF"]
    assert w.focused() == (["Sample"] if x11 else [])  # and moves no focus
    sample = w.control("Sample")
    assert "editable" in w.states(sample)
    assert w.text(sample) == STORED_SAMPLE  # the slider moves leave it as it was
    if not x11:
        return
    # The sample's background, away from its frame and text, is the mixed colour, once the
    # window has painted the move.
    x, y, _, h = w.rect(sample)
    img, _ = mixer.wait(lambda img: img.pixel(x + 6, y + h - 6) == (105, 0, 255))
    assert img.pixel(x + 6, y + h - 6) == (105, 0, 255)


def test_text_colour_button_pressed_through_its_action(mixer, x11):
    w = mixer.window
    w.control("Red", "scroll bar").queryValue().currentValue = 255
    w.control("Green", "scroll bar").queryValue().currentValue = 255
    wait_for(lambda: text(mixer, "Hex Value") == "FFFF00", 30, "Hex Value FFFF00")
    w.press(TEXT_COLOUR)  # Qt's press animates the click: it lands a moment later
    if not x11:
        time.sleep(0.5)
        assert mixer.proc.poll() is None
        return

    def sample_colours():
        x, y, w_, h = w.rect(w.control("Sample"))
        img = mixer.shot()
        return {img.pixel(px, py) for py in range(y + 4, y + h - 4)
                for px in range(x + 4, x + w_ - 4, 2)}
    # Yellow text on the yellow background: the sample shows nothing else.
    wait_for(lambda: sample_colours() == {(255, 255, 0)}, 30, "yellow text")
    w.control("Green", "scroll bar").queryValue().currentValue = 0
    wait_for(lambda: text(mixer, "Hex Value") == "FF0000", 30, "Hex Value FF0000")
    # The text keeps the colour of the press, on the red that the later move gave the sample.
    seen = wait_for(lambda: (255, 0, 0) in (c := sample_colours()) and c, 30, "red background")
    assert (255, 255, 0) in seen
    assert (255, 255, 255) not in seen


def test_tab_order_and_focus_ring(under_x, mixer):
    w, x = mixer.window, mixer.x
    ratio = 1  # this session runs at 96 DPI
    assert w.focused() == ["Sample"]
    rects = {c.name + "/" + c.getRoleName(): w.rect(c) for c in w.children()}
    focusable = {name: rect for name, rect in rects.items() if "label" not in name}
    events = Events(["object:state-changed:focused"], w)
    try:
        gained = lambda seen: [name for _, name, _, detail in seen if detail == 1]
        for count, expected in enumerate(TAB_ORDER, 1):
            x.key("Tab")
            events.pump(lambda seen: len(gained(seen)) >= count)
            assert gained(events.seen)[-1:] == [expected], "the focus event after Tab"
            assert w.focused() == [expected]
            # The ring on all four edges of the focused control, on none of any other's, once
            # the window has painted the move.
            rings = {key: 4 if key.startswith(expected + "/") else 0 for key in focusable}
            shown = lambda img: {key: ring_edges(img, rect, 4 * ratio)
                                 for key, rect in focusable.items()}
            img, _ = mixer.wait(lambda img: shown(img) == rings)
            assert shown(img) == rings, f"the rings while {expected} has the focus"
        assert gained(events.seen) == TAB_ORDER
        x.key("shift+Tab")
        events.pump(lambda seen: len(gained(seen)) > len(TAB_ORDER))
        assert gained(events.seen)[-1] == TEXT_COLOUR
    finally:
        events.close()


def test_keyboard_moves_are_announced(under_x, mixer):
    # What a screen reader says as the user moves a slider: its new value, and the texts
    # that change with it.
    w = mixer.window
    events = Events(["object:property-change:accessible-value", "object:text-changed:insert"], w)
    try:
        mixer.key("Tab", "Right", "Right", "Page_Down")
        values = lambda seen: [e for e in seen if e[0].endswith("accessible-value")]
        events.pump(lambda seen: len(values(seen)) >= 3 and text(mixer, "Hex Value") == "250000")
        assert [(name, role) for _, name, role, _ in values(events.seen)] == \
            [("Red", "scroll bar")] * 3
        assert w.control("Red", "scroll bar").queryValue().currentValue == 37
        changed = {name for kind, name, _, _ in events.seen if kind.startswith("object:text")}
        assert {"Hex Value", "Red Hex Value"} <= changed
    finally:
        events.close()


def test_exit_through_its_action_ends_with_status_0(mixer):
    w = mixer.window
    w.control("Green", "scroll bar").queryValue().currentValue = 1
    wait_for(lambda: text(mixer, "Hex Value") == "000100", 30, "Hex Value 000100")
    w.press("Exit")
    assert mixer.status(10) == 0


def test_where_each_character_of_the_hex_value_stands(mixer):
    # A magnifier follows the caret, and a screen reader finds the character under the pointer,
    # by where each character stands: inside the box, each to the right of the one before, and
    # the offset at its middle is its own.
    w = mixer.window
    for name, value in [("Red", 105), ("Green", 1), ("Blue", 35)]:
        w.control(name, "scroll bar").queryValue().currentValue = value
    wait_for(lambda: text(mixer, "Hex Value") == "690123", 30, "Hex Value 690123")
    coords = w.atspi.DESKTOP_COORDS
    box = w.control("Hex Value", "text")
    bx, by, bw, bh = box.queryComponent().getExtents(coords)
    chars = box.queryText()
    right = bx
    for offset, digit in enumerate("690123"):
        x, y, cw, ch = chars.getCharacterExtents(offset, coords)
        assert right <= x and x + cw <= bx + bw and by <= y and y + ch <= by + bh and cw > 0, \
            f"{digit!r} at {(x, y, cw, ch)}, in the box at {(bx, by, bw, bh)}"
        assert chars.getOffsetAtPoint(x + cw // 2, y + ch // 2, coords) == offset, digit
        right = x + cw
