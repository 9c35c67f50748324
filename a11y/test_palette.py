"""The window under the desktop's dark, high-contrast and KDE palettes, read from the screen.

The program runs in Xvfb with a desktop's palette: Qt's GTK platform theme
(QT_QPA_PLATFORMTHEME=gtk3, Debian's qt6-gtk-platformtheme) with a GTK theme that makes it dark
(GTK_THEME), or Qt's KDE platform theme (XDG_CURRENT_DESKTOP=KDE) with a colour scheme in
kdeglobals in which every colour is one the design never uses, and whose widget style is another
than the design's (Qt's Windows style, or Breeze where Qt 6 has it); and once more with Qt's own palette (the generic theme) for comparison. The
design fixes the background picture and the labels' colours, so the window keeps the colours it
was designed in whatever the desktop's palette:

- each label's text stands out from the label's colour at least as much as with Qt's own palette,
  and at least 4.5:1 (WCAG's contrast ratio) where Qt's palette reaches that: near-white text on
  the green label would read 1.2:1;
- every pixel of the window is the one it has with Qt's own palette: the sliders, boxes and
  buttons do not turn dark around the designed colours, nor take the desktop's style;
- so too with the focus on each control in turn and with the sample's text selected (under a
  window manager, which gives the window the focus; the caret aside).

The boxes' context menus, windows of their own like every other program's menus, follow the
desktop's palette; the KDE case checks that its palette reached the program by one.

Without a window manager the window never has the focus, so no caret blinks in the first
screenshots. Each desktop's screenshot is taken once and left as palette-DESKTOP.png in the pytest
directory.
"""
import glob
import time
from collections import Counter

import pytest

from harness.design import Design
from harness.mixer import Mixer
from harness.processes import wait_for
from harness.session import Session

# A KDE colour scheme in which every colour is one the design never uses, and whose widget style
# is not the design's: Qt's Windows style, which every Qt has (a desktop's own, such as Breeze,
# comes the same way: the platform theme names it first).
KDE_SCHEME = """[General]
widgetStyle=Windows

[Colors:Window]
BackgroundNormal=101,23,67
BackgroundAlternate=11,91,71
ForegroundNormal=201,123,17
ForegroundInactive=91,201,33
ForegroundLink=13,177,201
ForegroundVisited=177,13,201
DecorationFocus=3,250,180
DecorationHover=180,3,250

[Colors:View]
BackgroundNormal=23,101,67
BackgroundAlternate=91,11,71
ForegroundNormal=123,201,17
ForegroundInactive=201,91,33
ForegroundLink=177,201,13
ForegroundVisited=13,201,177
DecorationFocus=250,180,3
DecorationHover=3,180,250

[Colors:Button]
BackgroundNormal=67,23,101
BackgroundAlternate=71,11,91
ForegroundNormal=17,123,201
ForegroundInactive=33,91,201
DecorationFocus=180,250,3
DecorationHover=250,3,180

[Colors:Selection]
BackgroundNormal=211,17,97
BackgroundAlternate=97,17,211
ForegroundNormal=17,211,97
ForegroundInactive=211,97,17

[Colors:Tooltip]
BackgroundNormal=61,61,7
ForegroundNormal=7,61,61
"""

# The same scheme naming no widget style, as Plasma's own leaves it: Qt's KDE platform theme then
# names Breeze first, which Debian 13 and unstable have for Qt 6 in kde-style-breeze (Debian 12's
# is for Qt 5 only).
KDE_SCHEME_BREEZE = KDE_SCHEME.replace("[General]\nwidgetStyle=Windows\n\n", "")
BREEZE = "/usr/lib/*/qt6/plugins/styles/breeze*.so"

# The desktops' palettes tried, by the environment that brings them ({config}, {breeze}: folders
# holding the desktop's kdeglobals).
KDE = {"QT_QPA_PLATFORMTHEME": "", "XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5"}
DESKTOPS = {
    "adwaita_dark": {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"},
    "high_contrast_inverse": {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "HighContrastInverse"},
    "kde_colours": {**KDE, "XDG_CONFIG_HOME": "{config}"},
    "kde_breeze": {**KDE, "XDG_CONFIG_HOME": "{breeze}"},
}
QT_OWN = {"QT_QPA_PLATFORMTHEME": "generic", "GTK_THEME": ""}
LABELS = ["Red", "Green", "Blue", "Label1"]
LEGIBLE = 4.5
# The sample's colour as the window opens: the first frame is painted once it shows.
STORED_SAMPLE_COLOUR = (0x40, 0x00, 0x40)


def luminance(rgb):
    """WCAG's relative luminance of an sRGB colour."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = map(linear, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def text_contrast(m, img, label):
    """The contrast of a label's text with its ground: the label's commonest colour against the
    pixel inside the label that stands out from it most (the text's own colour, where a stroke
    covers a whole pixel)."""
    colours = m.colours(img, label)
    ground = colours.most_common(1)[0][0]
    return ground, max(contrast(ground, c) for c in colours)


@pytest.fixture(scope="module")
def session(tmp_path_factory):
    with Session(tmp_path_factory.mktemp("palette"), wm=None, bus=False,
                 accessibility=False) as s:
        yield s


@pytest.fixture(scope="module")
def desktop_env(tmp_path_factory):
    """desktop_env(desktop) is the environment that brings that desktop's palette (None: Qt's
    own)."""
    config, breeze = tmp_path_factory.mktemp("config"), tmp_path_factory.mktemp("breeze")
    (config / "kdeglobals").write_text(KDE_SCHEME)
    (breeze / "kdeglobals").write_text(KDE_SCHEME_BREEZE)

    def env(desktop):
        if desktop is None:
            return dict(QT_OWN)
        if desktop == "kde_breeze" and not glob.glob(BREEZE):
            pytest.skip("no Breeze style for Qt 6 here (kde-style-breeze: Debian 13 and later)")
        return {k: v.format(config=config, breeze=breeze) for k, v in DESKTOPS[desktop].items()}
    return env


@pytest.fixture(scope="module")
def shots(session, desktop_env, tmp_path_factory):
    """shots(desktop) is the program's window as it opened under that desktop's palette (None:
    Qt's own palette), with the program that showed it; each is taken once."""
    taken = {}
    folder = tmp_path_factory.mktemp("shots")

    def shot(theme):
        if theme not in taken:
            m = Mixer.start(session, env=desktop_env(theme), focus=False)
            try:
                img, painted = m.wait(lambda img: m.sample(img) == STORED_SAMPLE_COLOUR)
                assert painted, f"the window did not paint its sample: {m.sample(img)}"
                m.sync()
                img = m.shot()
                img.save(folder / f"palette-{theme or 'qt'}.png")
                if DESKTOPS.get(theme, {}).get("QT_QPA_PLATFORMTHEME") == "gtk3":
                    with open(f"/proc/{m.proc.pid}/maps") as maps:
                        assert "libqgtk3" in maps.read(), \
                            "Qt's GTK platform theme (qt6-gtk-platformtheme) did not load"
            finally:
                m.end()
            taken[theme] = m, img
        return taken[theme]
    return shot


@pytest.mark.parametrize("theme", DESKTOPS)
@pytest.mark.parametrize("label", LABELS)
def test_label_text_legible(shots, theme, label):
    m, img = shots(theme)
    qt_ground, qt_ratio = text_contrast(m, shots(None)[1], label)
    ground, ratio = text_contrast(m, img, label)
    assert ground == qt_ground
    assert ratio >= min(LEGIBLE, qt_ratio), \
        f"{label}: text {ratio:.1f}:1 on {ground}, {qt_ratio:.1f}:1 with Qt's own palette"


@pytest.mark.parametrize("theme", DESKTOPS)
def test_window_as_designed(shots, theme):
    m, img = shots(theme)
    qt = shots(None)[1]
    assert (img.width, img.height) == (qt.width, qt.height)
    differing = [name for name, c in m.design.controls.items()
                 if m.colours(img, name) != m.colours(qt, name)]
    assert not differing, f"drawn in other colours than with Qt's own palette: {differing}"
    assert img.data == qt.data


@pytest.fixture(scope="module")
def wm_session(tmp_path_factory):
    with Session(tmp_path_factory.mktemp("palette-focus"), wm="openbox", bus=False,
                 accessibility=False) as s:
        yield s


def differing(a, b):
    """The pixels (x, y) in which two screenshots of one size differ."""
    return [(i // 3 % a.width, i // 3 // a.width) for i in range(0, len(a.data), 3)
            if a.data[i:i + 3] != b.data[i:i + 3]]


def only_a_caret(design, pixels):
    """Whether pixels lie in one text box, in a column at most two pixels wide: where a caret
    blinks on in one screenshot and off in the other."""
    boxes = [c.rect for c in design.controls.values() if c.cls == "TextBox"]
    xs = {x for x, _ in pixels}
    return (max(xs) - min(xs) < 2 and
            any(all(box.contains(x, y) for x, y in pixels) for box in boxes))


def settled_shot(m, before):
    """The window once it has painted what it was last sent: a screenshot that differs from
    `before` (taken before the input) and is the same twice in a row, 50 ms apart. On a busy
    machine the program answers the input's sync before it has painted all it asks for."""
    last = None
    deadline = time.monotonic() + 10
    while True:
        img = m.shot()
        if last is not None and img.data == last.data and img.data != before.data:
            return img
        if time.monotonic() > deadline:
            return img
        last = img
        time.sleep(0.05)


def walk(session, env):
    """The window as a keyboard user sees it under env's palette: the sample's text selected,
    then the focus on each control in turn; and the commonest colour of the sample's context
    menu. [(what is shown, screenshot)], menu colour."""
    m = Mixer.start(session, env=env)
    try:
        img, painted = m.wait(lambda img: m.sample(img) == STORED_SAMPLE_COLOUR)
        assert painted, f"the window did not paint its sample: {m.sample(img)}"
        m.key("ctrl+a")
        m.sync()
        seen = [("the sample's text selected", settled_shot(m, img))]
        stops = [name for name, c in m.design.controls.items() if c.cls != "Label"]
        for stop in stops[1:]:
            m.key("Tab")
            m.sync()
            seen.append((f"the focus on {stop}", settled_shot(m, seen[-1][1])))
        # The context menu opens at the pointer, below and to the right of it, over the sample.
        m.click("txtColor", button=3)
        left, top, _, _ = m.x.rect(m.win)
        x, y = m.point("txtColor")

        def menu():
            corner = Counter()
            for row in m.x.pixels((left + x + 8, top + y + 8, 24, 8)):
                corner.update(row)
            return corner.most_common(1)[0][0]
        wait_for(lambda: menu() != STORED_SAMPLE_COLOUR, 30, "the context menu")
        time.sleep(0.5)  # painted whole
        colour = menu()
        m.key("Escape")
        m.sync()
    finally:
        m.end()
    return seen, colour


@pytest.fixture(scope="module")
def qt_walk(wm_session, desktop_env):
    return walk(wm_session, desktop_env(None))


@pytest.mark.parametrize("desktop", ["kde_colours", "kde_breeze", "adwaita_dark"])
def test_window_as_designed_with_focus_and_selection(wm_session, desktop_env, qt_walk, desktop):
    """Under a KDE colour scheme whose every colour is one the design never uses, and under
    GTK's dark theme: the selection's colours, each control's focus mark and every other pixel
    as with Qt's own palette; the context menu in the desktop's colours, which shows that the
    desktop's palette reached the program."""
    qt, qt_menu = qt_walk
    seen, menu = walk(wm_session, desktop_env(desktop))
    assert menu != qt_menu, f"the desktop's palette did not reach the program: its menu is {menu}"
    design = Design.load()
    for (what, a), (_, b) in zip(qt, seen):
        pixels = differing(a, b)
        assert not pixels or only_a_caret(design, pixels), \
            f"with {what}: {len(pixels)} pixels differ from Qt's own palette, e.g. {pixels[:5]}"
