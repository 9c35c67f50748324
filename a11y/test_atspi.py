"""The mixer as a screen reader meets it: the real program on the AT-SPI bus.

    test_atspi.py xcb|wayland COLOURMIXER

Reads the window's accessible tree (roles, names, descriptions, states, relations), moves a slider
through the Value interface and reads back the four hex texts and, under X, the sample's colours
from the screen, presses the buttons through their actions, and under X walks the tab order with
real key presses, checking at each stop the focus event a screen reader hears and that the screen
shows the focused control's ring, and moves a slider by keys, which announces each new value.
Under Wayland (weston, headless) the parts that need xdotool or a screenshot
are skipped; the rest runs the same.
"""
import sys
import time
import unittest

from session import Session, wait_for

PLATFORM, BINARY = sys.argv[1], sys.argv[2]
X11 = PLATFORM == "xcb"
# Headless weston has no keyboard to give the window: it never becomes active, and no control
# reports the focus. Under X the window manager activates it.
ACTIVE = X11

SAMPLE_TIP = ("ENTER TEXT HERE click Text Color to set the text color to the displayed value. "
              "Move a slider to see text.")
TEXT_COLOUR = "Make The Background Color Text Color"

# The window's children in order: role, name, description, states it has, states it lacks.
TREE = [
    ("text", "Sample", SAMPLE_TIP, {"editable", "focusable", "focused", "multi line"},
     {"read only"}),
    ("scroll bar", "Red", "", {"focusable"}, {"focused"}),
    ("scroll bar", "Green", "", {"focusable"}, set()),
    ("scroll bar", "Blue", "", {"focusable"}, set()),
    ("push button", "Exit", "", {"focusable"}, set()),
    ("label", "Red", "", set(), {"focusable"}),
    ("label", "Green", "", set(), {"focusable"}),
    ("label", "Blue", "", set(), {"focusable"}),
    ("text", "Hex Value", "Hex Value for RGB", {"editable", "focusable"}, {"multi line"}),
    ("label", "Hex Value", "", set(), {"focusable"}),
    ("text", "Red Hex Value", "RED HEX VALUE", {"read only", "focusable", "multi line"},
     {"editable"}),
    ("text", "Green Hex Value", "GREEN HEX VALUE", {"editable", "focusable", "multi line"}, set()),
    ("text", "Blue Hex Value", "BLUE HEX VALUE", {"editable", "focusable", "multi line"}, set()),
    ("push button", TEXT_COLOUR,
     "Paints the sample's text in the mixed colour; the Escape key does the same", {"focusable"},
     set()),
]
# Where Tab goes from the sample, round to the sample again.
TAB_ORDER = ["Red", "Green", "Blue", "Exit", "Hex Value", "Red Hex Value", "Green Hex Value",
             "Blue Hex Value", TEXT_COLOUR, "Sample"]
HEX_BOXES = ["Hex Value", "Red Hex Value", "Green Hex Value", "Blue Hex Value"]
HIGHLIGHT = (48, 140, 198)  # the focus ring's outer colour: Fusion's highlight


class Events:
    """The bus's events of some types, as (type, source name, source role, detail1), in order of
    arrival: what a screen reader listens to. Collected while pump() runs the main loop."""

    def __init__(self, types):
        from gi.repository import Atspi, GLib
        self.context = GLib.MainContext.default()
        self.seen = []
        self.listener = Atspi.EventListener.new(self._on)
        self.types = types
        for t in types:
            self.listener.register(t)

    def _on(self, event):
        self.seen.append((event.type, event.source.name, event.source.getRoleName(),
                          event.detail1))

    def pump(self, until, timeout=30):
        """Runs the main loop until until(seen) holds; returns the events seen so far."""
        deadline = time.monotonic() + timeout
        while not until(self.seen) and time.monotonic() < deadline:
            while self.context.iteration(False):
                pass
            time.sleep(0.01)
        return self.seen

    def close(self):
        for t in self.types:
            self.listener.deregister(t)


class Mixer:
    """One run of the program, found on the accessibility bus by its process id."""

    def __init__(self, session, atspi):
        self.session, self.atspi = session, atspi
        self.app = session.start(BINARY)
        self.frame = wait_for(self._frame, 20, "the mixer on the accessibility bus")

    def _frame(self):
        for app in self.atspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.app.proc.pid and app.childCount:
                    frame = app.getChildAtIndex(0)
                    if frame.childCount == len(TREE):
                        return frame
            except Exception:  # an application leaving the bus just then
                pass
        return None

    def children(self):
        return [self.frame.getChildAtIndex(i) for i in range(self.frame.childCount)]

    def control(self, name, role=None):
        matches = [c for c in self.children()
                   if c.name == name and (role is None or c.getRoleName() == role)]
        assert len(matches) == 1, f"{len(matches)} controls named {name!r}"
        return matches[0]

    def text(self, name):
        return self.control(name, "text").queryText().getText(0, -1)

    def states(self, accessible):
        return {self.atspi.stateToString(s) for s in accessible.getState().getStates()}

    def focused(self):
        return [c.name for c in self.children() if "focused" in self.states(c)]

    def press(self, name, role="push button"):
        action = self.control(name, role).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press"))

    # Under X: the window's pixels and where a control stands in them.
    def screenshot(self):
        return self.session.inner.screenshot(self.app.wid)

    def rect(self, accessible):
        """The control's rectangle in the window's device pixels."""
        coords = self.atspi.DESKTOP_COORDS
        fx, fy, _, _ = self.frame.queryComponent().getExtents(coords)
        x, y, w, h = accessible.queryComponent().getExtents(coords)
        return x - fx, y - fy, w, h

    def close(self):
        self.app.end()


def ring_edges(img, rect, depth):
    """How many of a control's four edges show the ring's colour within `depth` pixels inside,
    probed across the middle of each edge."""
    x, y, w, h = rect
    mx, my = x + w // 2, y + h // 2
    probes = [[(mx, y + d) for d in range(depth)], [(mx, y + h - 1 - d) for d in range(depth)],
              [(x + d, my) for d in range(depth)], [(x + w - 1 - d, my) for d in range(depth)]]
    near = lambda p: max(abs(a - b) for a, b in zip(img.pixel(*p), HIGHLIGHT)) <= 12
    return sum(any(near(p) for p in probe) for probe in probes)


class AtspiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session(PLATFORM).__enter__()
        cls.atspi = cls.session.accessibility()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        self.mixer = Mixer(self.session, self.atspi)
        self.addCleanup(self.mixer.close)

    def test_tree_of_the_window(self):
        m = self.mixer
        self.assertEqual(m.frame.getRoleName(), "frame")
        self.assertEqual(m.frame.name, "Colour Mixer")
        self.assertIn("showing", m.states(m.frame))
        children = m.children()
        self.assertEqual([(c.getRoleName(), c.name) for c in children],
                         [(role, name) for role, name, *_ in TREE])
        for child, (role, name, description, has, lacks) in zip(children, TREE):
            with self.subTest(control=name, role=role):
                self.assertEqual(child.description, description)
                states = m.states(child)
                if not ACTIVE:
                    has = has - {"focused"}
                self.assertLessEqual(has | {"enabled", "showing", "visible"}, states)
                self.assertFalse(states & lacks, states & lacks)

        # Each channel label's access key reaches the combined box, and says so; the box is
        # labelled by none of them, since a screen reader would name it after its first label.
        # The "Hex Value" label has no access key and labels nothing.
        def related(accessible, relation):
            return sorted(r.getTarget(i).name for r in accessible.getRelationSet()
                          if r.getRelationType() == relation for i in range(r.getNTargets()))
        hex_box = m.control("Hex Value", "text")
        self.assertEqual(related(hex_box, self.atspi.RELATION_LABELLED_BY), [])
        for label in ("Red", "Green", "Blue"):
            self.assertEqual(related(m.control(label, "label"), self.atspi.RELATION_LABEL_FOR),
                             ["Hex Value"])
        self.assertEqual(related(m.control("Hex Value", "label"), self.atspi.RELATION_LABEL_FOR),
                         [])
        self.assertEqual(related(m.control("Red Hex Value"), self.atspi.RELATION_LABELLED_BY), [])

        # What is read out beside the names: the sliders' values and ranges, the boxes' texts,
        # the Exit button's access key.
        for name in ("Red", "Green", "Blue"):
            value = m.control(name, "scroll bar").queryValue()
            self.assertEqual((value.currentValue, value.minimumValue, value.maximumValue,
                              value.minimumIncrement), (0, 0, 255, 1), name)
        self.assertEqual([m.text(name) for name in HEX_BOXES], ["000000", "0\n", "0\n", "0\n"])
        self.assertEqual(m.control("Exit").queryAction().getKeyBinding(0), "Alt+E")

    def test_slider_value_set_through_the_bus(self):
        m = self.mixer
        value = m.control("Red", "scroll bar").queryValue()
        value.currentValue = 105
        wait_for(lambda: m.text("Hex Value") == "690000", 30, "Hex Value 690000")
        self.assertEqual(value.currentValue, 105)
        self.assertEqual([m.text(name) for name in HEX_BOXES], ["690000", "69", "0", "0"])
        m.control("Blue", "scroll bar").queryValue().currentValue = 255
        wait_for(lambda: m.text("Hex Value") == "6900FF", 30, "Hex Value 6900FF")
        self.assertEqual([m.text(name) for name in HEX_BOXES], ["6900FF", "69", "0", "FF"])
        self.assertEqual(m.focused(), ["Sample"] if ACTIVE else [])  # and moves no focus
        sample = m.control("Sample")
        self.assertIn("editable", m.states(sample))
        self.assertIn("Enter Text Here", sample.queryText().getText(0, -1))
        if not X11:
            return
        # The sample's background, away from its frame and text, is the mixed colour.
        x, y, w, h = m.rect(sample)
        self.assertEqual(m.screenshot().pixel(x + 6, y + h - 6), (105, 0, 255))

    def test_text_colour_button_pressed_through_its_action(self):
        m = self.mixer
        m.control("Red", "scroll bar").queryValue().currentValue = 255
        m.control("Green", "scroll bar").queryValue().currentValue = 255
        wait_for(lambda: m.text("Hex Value") == "FFFF00", 30, "Hex Value FFFF00")
        m.press(TEXT_COLOUR)  # Qt's press animates the click: it lands a moment later
        if not X11:
            time.sleep(0.5)
            self.assertIsNone(m.app.proc.poll())
            return

        def sample_colours():
            x, y, w, h = m.rect(m.control("Sample"))
            img = m.screenshot()
            return {img.pixel(px, py) for py in range(y + 4, y + h - 4)
                    for px in range(x + 4, x + w - 4, 2)}
        # Yellow text on the yellow background: the sample shows nothing else.
        wait_for(lambda: sample_colours() == {(255, 255, 0)}, 30, "yellow text")
        m.control("Green", "scroll bar").queryValue().currentValue = 0
        wait_for(lambda: m.text("Hex Value") == "FF0000", 30, "Hex Value FF0000")
        # The text keeps the colour of the press, on the red that the later move gave the sample.
        seen = wait_for(lambda: (255, 0, 0) in (c := sample_colours()) and c, 30, "red background")
        self.assertIn((255, 255, 0), seen)
        self.assertNotIn((255, 255, 255), seen)

    @unittest.skipUnless(X11, "key presses need xdotool, under X")
    def test_tab_order_and_focus_ring(self):
        m = self.mixer
        ratio = 1  # this session runs at 96 DPI
        self.assertEqual(m.focused(), ["Sample"])
        rects = {c.name + "/" + c.getRoleName(): m.rect(c) for c in m.children()}
        focusable = {name: rect for name, rect in rects.items() if "label" not in name}
        events = Events(["object:state-changed:focused"])
        self.addCleanup(events.close)
        gained = lambda seen: [name for _, name, _, detail in seen if detail == 1]
        for count, expected in enumerate(TAB_ORDER, 1):
            self.session.inner.xdotool("key", "--window", m.app.wid, "Tab")
            events.pump(lambda seen: len(gained(seen)) >= count)
            self.assertEqual(gained(events.seen)[-1:], [expected], "the focus event after Tab")
            self.assertEqual(m.focused(), [expected])
            img = m.screenshot()
            for key, rect in focusable.items():
                edges = ring_edges(img, rect, 4 * ratio)
                if key.startswith(expected + "/"):
                    self.assertEqual(edges, 4, f"{key} focused, its ring on {edges} edges")
                else:
                    self.assertEqual(edges, 0, f"{key} shows a ring while {expected} has focus")
        self.assertEqual(gained(events.seen), TAB_ORDER)
        self.session.inner.xdotool("key", "--window", m.app.wid, "shift+Tab")
        events.pump(lambda seen: len(gained(seen)) > len(TAB_ORDER))
        self.assertEqual(gained(events.seen)[-1], TEXT_COLOUR)

    @unittest.skipUnless(X11, "key presses need xdotool, under X")
    def test_keyboard_moves_are_announced(self):
        # What a screen reader says as the user moves a slider: its new value, and the texts
        # that change with it.
        m = self.mixer
        events = Events(["object:property-change:accessible-value", "object:text-changed:insert"])
        self.addCleanup(events.close)
        for key in ("Tab", "Right", "Right", "Page_Down"):
            self.session.inner.xdotool("key", "--window", m.app.wid, key)
        values = lambda seen: [e for e in seen if e[0].endswith("accessible-value")]
        events.pump(lambda seen: len(values(seen)) >= 3 and m.text("Hex Value") == "250000")
        self.assertEqual([(name, role) for _, name, role, _ in values(events.seen)],
                         [("Red", "scroll bar")] * 3)
        self.assertEqual(m.control("Red", "scroll bar").queryValue().currentValue, 37)
        changed = {name for kind, name, _, _ in events.seen if kind.startswith("object:text")}
        self.assertLessEqual({"Hex Value", "Red Hex Value"}, changed)

    def test_exit_through_its_action_ends_with_status_0(self):
        m = self.mixer
        m.control("Green", "scroll bar").queryValue().currentValue = 1
        wait_for(lambda: m.text("Hex Value") == "000100", 30, "Hex Value 000100")
        m.press("Exit")
        self.assertEqual(m.app.wait(10), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
