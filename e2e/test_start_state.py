"""The window as it opens. No procedure runs at start, so it shows the stored values although the
sliders stand at 0: a dark purple sample with white text, the labels in their colours, the picture
everywhere the controls leave free, and the boxes' stored texts.

Every case looks at the same program, as it opened and before any input: reading a box over the
accessibility bus moves neither the focus nor the selection, so no case changes what the next one
sees."""
import pytest

from harness import design
from harness.mixer import STORED_SAMPLE, Mixer, colour_of

STORED_TEXTS = [
    ("txtColor", STORED_SAMPLE),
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


@pytest.fixture(scope="module")
def opened(desktop):
    """The program as it opened, and the first screenshot that shows the sample painted at all,
    before any input."""
    m = Mixer.start(desktop)
    img, _ = m.wait(lambda img: m.sample(img) != (0, 0, 0))
    yield m, img
    m.end()


def test_sample_is_dark_purple_with_white_text(opened):
    m, img = opened
    assert m.sample(img) == colour_of(0x400040)
    white = m.colours(img, "txtColor", inset=3)[(255, 255, 255)]
    assert white > 100, "the sample's text is not white"


@pytest.mark.parametrize("name, colour", LABEL_COLOURS, ids=[n for n, _ in LABEL_COLOURS])
def test_labels_show_their_colours(opened, name, colour):
    m, img = opened
    assert m.colours(img, name).most_common(1)[0][0] == colour


def test_picture_shows_around_the_controls(opened):
    # Unscaled at 96 DPI, with its top left corner at the client area's: pixel for pixel.
    m, img = opened
    picture = design.picture(1.0)
    controls = [c.rect for c in m.design.controls.values()]
    seen, differ = 0, []
    for x, y in m.design.client.points():
        if any(r.contains(x, y) for r in controls):
            continue
        seen += 1
        if img.pixel(x, y) != picture.pixel(x, y):
            differ.append((x, y))
    assert seen > 100000
    assert differ[:10] == [], f"{len(differ)} of {seen} pixels differ from the picture"


@pytest.mark.parametrize("name, text", STORED_TEXTS, ids=[n for n, _ in STORED_TEXTS])
def test_boxes_hold_their_stored_texts(opened, name, text):
    m, _ = opened
    assert m.read(name) == text
