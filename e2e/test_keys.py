"""The keyboard: Esc paints the sample's text in the sliders' colour whichever control has the
focus, the labels' access keys Alt+R, Alt+G and Alt+B reach txtHex, the first control after the
labels that takes the focus, and an Alt chord that is no access key types nothing. The access keys
and the standard shortcuts go by the key's place on the keyboard, also under a layout without Latin
letters. Every arrow key moves a focused scroll bar the way it points."""
import pytest

from harness.mixer import STORED_SAMPLE, Mixer


def focus_stops(blue):
    """The controls that take the focus, in tab order, and the text each shows while blue stands
    at `blue` and red and green at 0 (None: a slider or a button, which shows none)."""
    return [
        ("txtColor", STORED_SAMPLE),
        ("hsbRed", None), ("hsbGreen", None), ("hsbBlue", None), ("cmdClose", None),
        ("txtHex", f"0000{blue:02X}"),
        ("Text1", "0"), ("Text2", "0"), ("Text3", f"{blue:X}"),
        ("tColor", None),
    ]


def test_escape_paints_the_text_from_every_control(mixer):
    # One focus stop after the other, by Tab: each Esc starts from the colour the last one gave.
    m = mixer
    text_colour = (255, 255, 255)
    for stop in range(10):
        blue = 24 * (stop + 1)
        name, text = focus_stops(blue)[stop]
        if stop:
            m.key("Tab")
        # The wheel over hsbBlue moves it by 3 a notch and leaves the focus where it is.
        m.move_to("hsbBlue")
        m.x.click(5, times=8)
        back = (0, 0, blue)
        img, ok = m.wait(lambda img: m.sample(img) == back)
        assert ok, f"{name}: the wheel did not move hsbBlue: {m.sample(img)}"
        # The text still shows in the colour of the last Esc, on the new background...
        assert m.colours(img, "txtColor", inset=3)[text_colour] > 50, \
            f"{name}: no text in {text_colour} on {back}"
        m.key("Escape")
        # ...and Esc paints it in the background's colour: the sample turns plain.
        img, ok = m.wait(lambda img: set(m.colours(img, "txtColor", inset=3)) == {back})
        others = m.colours(img, "txtColor", inset=3)
        del others[back]
        text_colour = back if ok else others.most_common(1)[0][0]
        assert ok, f"{name}: after Esc the sample shows {others.most_common(3)} besides {back}"
        assert m.focused() == [name], f"the focus is not on {name}"
        if text is not None:
            assert m.read(name) == text, f"the focus is not on {name}"


@pytest.mark.parametrize("key", ["alt+r", "alt+g", "alt+b"])
def test_alt_r_g_b_focus_txthex(mixer, key):
    mixer.click("txtColor")
    mixer.key(key)
    assert mixer.focused() == ["txtHex"]
    assert mixer.read("txtHex") == "000000"


# The boxes, and their texts as the chords leave them: the sample keeps what was typed into it.
UNCHANGED = [("txtColor", "kept"), ("txtHex", "000000"), ("Text2", "0\n")]


@pytest.mark.parametrize("box, text", UNCHANGED, ids=[box for box, _ in UNCHANGED])
def test_an_alt_chord_that_is_no_access_key_types_nothing(mixer, box, text):
    mixer.key("ctrl+a")
    mixer.type("kept")
    mixer.click(box)
    mixer.key("End", "alt+q", "alt+x", "alt+shift+z", "alt+5")
    assert mixer.focused() == [box]
    assert mixer.read(box) == text


# X key codes of a PC keyboard (Linux input codes plus 8), by the letter a US layout gives them.
KEY_CODE = {"a": 38, "b": 56, "c": 54, "e": 26, "g": 42, "q": 24, "r": 27, "v": 55, "z": 52}


def chord(modifier, letter):
    return f"{modifier}+{KEY_CODE[letter]}"  # a number of two digits or more is a key code


# Keymaps with no Latin letter, where the window reads a chord's letter from the key's place, and
# a Cyrillic layout beside a Latin one, where Qt finds the letter in the Latin layout.
@pytest.mark.parametrize("layout", ["ru", "gr", "ru,us"])
def test_access_keys_and_shortcuts_by_the_place_of_the_key(new_session, layout):
    # The layout is the session's: one of this test's own, so that no other test types Cyrillic.
    # What Ctrl+A, Ctrl+C copy is the point here, so the texts are read from the clipboard.
    session = new_session(bus=False, accessibility=False)
    m = Mixer.start(session)
    session.run(["setxkbmap", layout])
    clipboard = session.clipboard

    def copied():
        return clipboard.copied(lambda: m.key(chord("ctrl", "a"), chord("ctrl", "c")))
    for letter in "rgb":
        m.click("txtColor")
        m.key(chord("alt", letter))
        assert copied() == "000000", f"Alt+{letter}"
    m.click("txtColor")
    m.key(chord("alt", "q"))
    assert copied() == STORED_SAMPLE, "Alt+Q changed the sample"
    clipboard.pasted("pasted", lambda: m.key(chord("ctrl", "v")))
    assert copied() == "pasted", "Ctrl+V"
    m.key(chord("ctrl", "z"))
    assert copied() == STORED_SAMPLE, "Ctrl+Z"
    m.key(chord("alt", "e"))
    assert m.status(10) == 0, "Alt+E did not end the program"


def test_every_arrow_moves_the_way_it_points(mixer):
    # One count through all the keys: each moves the slider on from where the last one left it.
    m = mixer
    m.key("Tab", "Home")  # the focus starts in the sample; Tab reaches hsbRed
    m.repeat("Right", 100)
    red = 100
    img, ok = m.wait(lambda img: m.sample(img) == (red, 0, 0))
    assert ok, f"Right 100 times: the sample shows {m.sample(img)}"
    for key in ["Left", "Right", "KP_Left", "KP_Right"]:
        for modifier in ["", "shift+", "ctrl+", "alt+"]:
            m.key(modifier + key)
            red += 1 if "Right" in key else -1
            img, ok = m.wait(lambda img: m.sample(img) == (red, 0, 0))
            assert ok, f"{modifier + key} should give {red}: the sample shows {m.sample(img)}"
            red = m.sample(img)[0]
