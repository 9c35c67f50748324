"""The window under the desktop's dark and high-contrast palettes, read from the screen.

The program runs in Xvfb with Qt's GTK platform theme (QT_QPA_PLATFORMTHEME=gtk3, Debian's
qt6-gtk-platformtheme) and a GTK theme that makes the desktop's palette dark (GTK_THEME), and once
more with Qt's own palette (the generic theme) for comparison. The design fixes the background
picture and the labels' colours, so the window keeps the colours it was designed in whatever the
desktop's palette:

- each label's text stands out from the label's colour at least as much as with Qt's own palette,
  and at least 4.5:1 (WCAG's contrast ratio) where Qt's palette reaches that: near-white text on
  the green label would read 1.2:1;
- every pixel of the window is the one it has with Qt's own palette: the sliders, boxes and
  buttons do not turn dark around the designed colours.

No window manager: the window never has the focus, so no caret blinks in the screenshots. Each
theme's screenshot is taken once and left as palette-THEME.png in the pytest directory.
"""
import pytest

from harness.mixer import Mixer
from harness.session import Session

# The desktop's palettes tried, by the GTK theme that makes them.
THEMES = {"adwaita_dark": "Adwaita:dark", "high_contrast_inverse": "HighContrastInverse"}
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
def shots(session, tmp_path_factory):
    """shots(theme) is the program's window as it opened under that GTK theme (None: Qt's own
    palette), with the program that showed it; each is taken once."""
    taken = {}
    folder = tmp_path_factory.mktemp("shots")

    def shot(theme):
        if theme not in taken:
            env = ({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": THEMES[theme]} if theme else
                   {"QT_QPA_PLATFORMTHEME": "generic", "GTK_THEME": ""})
            m = Mixer.start(session, env=env, focus=False)
            try:
                img, painted = m.wait(lambda img: m.sample(img) == STORED_SAMPLE_COLOUR)
                assert painted, f"the window did not paint its sample: {m.sample(img)}"
                m.sync()
                img = m.shot()
                img.save(folder / f"palette-{theme or 'qt'}.png")
                if theme:
                    with open(f"/proc/{m.proc.pid}/maps") as maps:
                        assert "libqgtk3" in maps.read(), \
                            "Qt's GTK platform theme (qt6-gtk-platformtheme) did not load"
            finally:
                m.end()
            taken[theme] = m, img
        return taken[theme]
    return shot


@pytest.mark.parametrize("theme", THEMES)
@pytest.mark.parametrize("label", LABELS)
def test_label_text_legible(shots, theme, label):
    m, img = shots(theme)
    qt_ground, qt_ratio = text_contrast(m, shots(None)[1], label)
    ground, ratio = text_contrast(m, img, label)
    assert ground == qt_ground
    assert ratio >= min(LEGIBLE, qt_ratio), \
        f"{label}: text {ratio:.1f}:1 on {ground}, {qt_ratio:.1f}:1 with Qt's own palette"


@pytest.mark.parametrize("theme", THEMES)
def test_window_as_designed(shots, theme):
    m, img = shots(theme)
    qt = shots(None)[1]
    assert (img.width, img.height) == (qt.width, qt.height)
    differing = [name for name, c in m.design.controls.items()
                 if m.colours(img, name) != m.colours(qt, name)]
    assert not differing, f"drawn in other colours than with Qt's own palette: {differing}"
    assert img.data == qt.data
