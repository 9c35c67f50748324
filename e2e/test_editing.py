"""Typing and pasting. The hex boxes show nothing but the sliders' values: whatever the user types
or pastes into Text2, Text3 or txtHex is put back at once, and the locked Text1 takes no edit at
all. The sample box is the user's: what is typed or pasted there stays, also when the sliders
move."""
import pytest

from harness.mixer import colour_of

PASTED = "12345"
LOCKED = {"Text1"}

# Edits as a user makes them in a box that has the focus: (what, input given the Mixer and whether
# the box is locked, multi-line boxes only). A locked box does not fetch a paste.
EDITS = [
    ("a character typed at the end", lambda m, locked: (m.key("End"), m.type("x")), False),
    ("all typed over", lambda m, locked: (m.key("ctrl+a"), m.type("7")), False),
    ("all deleted", lambda m, locked: m.key("ctrl+a", "BackSpace"), False),
    ("a line break", lambda m, locked: m.key("End", "Return"), True),
    ("a paste", lambda m, locked: m.paste(PASTED, "End", "ctrl+v", fetched=not locked), False),
]

# The boxes that show computed values: (name, multi-line, its text at red 255, green 128, blue 10).
COMPUTED = [("Text1", True, "FF"), ("Text2", True, "80"), ("Text3", True, "A"),
            ("txtHex", False, "FF800A")]


def edit_cases():
    for box, multi_line, text in COMPUTED:
        for what, edit, multi_line_only in EDITS:
            if multi_line or not multi_line_only:
                yield pytest.param(box, edit, text, id=f"{box}: {what}")


@pytest.fixture
def mixed(mixer):
    """The program with red at 255, green at 128 and blue at 10, set by the keyboard: Tab from the
    sample reaches hsbRed. A held key's repeats need no pause: the program takes them in turn."""
    m = mixer
    m.key("Tab", "End", "Tab")
    m.x.repeat("Right", 128, delay=0)
    m.key("Tab")
    m.x.repeat("Right", 10, delay=0)
    img, ok = m.wait(lambda img: m.sample(img) == (255, 128, 10))
    assert ok, f"the sliders did not reach 255, 128, 10: the sample shows {m.sample(img)}"
    return m


@pytest.mark.parametrize("box, edit, text", edit_cases())
def test_edits_are_put_back_at_once(mixed, box, edit, text):
    mixed.click(box)
    edit(mixed, box in LOCKED)
    assert mixed.focused() == [box]
    assert mixed.read(box) == text
    assert mixed.sample(mixed.shot()) == (255, 128, 10)


# The computed boxes that take an edit (Text1 is locked), and their texts with the sliders at 0.
AT_0 = [("Text2", "0"), ("Text3", "0"), ("txtHex", "000000")]


@pytest.mark.parametrize("box, text", AT_0, ids=[box for box, _ in AT_0])
def test_an_edit_before_the_first_refresh_puts_back_the_text_of_the_sliders_at_0(mixer, box,
                                                                                  text):
    # The stored "0" and line break gives way to the computed "0"; txtHex's stored text is the
    # computed one already.
    mixer.click(box)
    mixer.type("x")
    assert mixer.focused() == [box]
    assert mixer.read(box) == text
    assert mixer.sample(mixer.shot()) == colour_of(0x400040)


def test_typed_and_pasted_text_stays_across_slider_moves(mixer):
    m = mixer
    # The focus starts in the sample: typing needs no click.
    m.key("ctrl+a")
    m.type("Blue sky")
    m.key("Return")
    m.paste("and clouds", "ctrl+v")
    kept = "Blue sky\nand clouds"
    assert m.focused() == ["txtColor"]
    assert m.read("txtColor") == kept
    m.click("hsbBlue", "track right")
    m.click("hsbRed", "right arrow")
    img, ok = m.wait(lambda img: m.sample(img) == (1, 0, 35))
    assert ok, f"the sample shows {m.sample(img)}"
    assert m.read("txtColor") == kept
    m.click("hsbGreen", "track right")
    assert m.read("txtColor") == kept


# What a web page or a word processor may put on the clipboard as HTML alone: (what, the HTML,
# the sample's text after Ctrl+A and a paste). The sample takes the text the HTML shows, cut to
# the box's limit like any paste.
HTML_PASTES = [
    ("paragraphs", "<p>Blue <b>sky</b></p>\n<p>and &amp; clouds</p>", "Blue sky\nand & clouds"),
    ("a page", "<html><head><title>t</title><style>p {}</style></head><body>Sky</body></html>",
     "Sky"),
    ("more than the box takes", "<p>" + "w" * 40000 + "</p>", "w" * 32767),
    ("more than the box takes, after much markup",
     "<style>" + "p { color: red; }\n" * 20000 + "</style>" + "<b>w</b>" * 40000, "w" * 32767),
]


@pytest.mark.parametrize("html, kept", [(h, k) for _, h, k in HTML_PASTES],
                         ids=[what for what, _, _ in HTML_PASTES])
def test_html_alone_pastes_the_text_it_shows(mixer, html, kept):
    mixer.key("ctrl+a")
    mixer.paste(html, "ctrl+v", targets=["text/html"])
    assert mixer.read("txtColor") == kept
