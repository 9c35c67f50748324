"""The sliders under the mouse and the keyboard: a click on the track moves a slider by 35, a click
on an arrow by 1, both stop at the ends, and a thumb drag repaints the sample at every step while
the button is still held. Each move shows in the sample's background and in the hex boxes."""
SLIDERS = [("hsbRed", "Text1", 0), ("hsbGreen", "Text2", 1), ("hsbBlue", "Text3", 2)]


def combined(rgb):
    return "".join(f"{c:02X}" for c in rgb)


def assert_sample(m, rgb, message=""):
    img, ok = m.wait(lambda img: m.sample(img) == rgb)
    assert ok, f"{message}: the sample shows {m.sample(img)}, not {rgb}"


def test_three_track_clicks_give_35_70_105(mixer):
    # One slider after the other: each keeps its value while the next moves.
    rgb = [0, 0, 0]
    for slider, box, channel in SLIDERS:
        for value, text in [(35, "23"), (70, "46"), (105, "69")]:
            mixer.click(slider, "track right")
            rgb[channel] = value
            assert_sample(mixer, tuple(rgb), f"{slider} clicked to {value}")
            assert mixer.read(box) == text, f"{slider} clicked to {value}"
        assert mixer.read("txtHex") == combined(rgb)


def test_track_click_from_240_stops_at_255(mixer):
    mixer.key("Tab")  # the focus starts in the sample; Tab reaches hsbRed
    mixer.repeat("Right", 240)
    assert_sample(mixer, (240, 0, 0), "Right 240 times")
    mixer.click("hsbRed", "track right")
    assert_sample(mixer, (255, 0, 0), "a track click from 240")
    assert mixer.read("Text1") == "FF"
    mixer.click("hsbRed", "track right")
    mixer.click("hsbRed", "right arrow")
    # One step back shows where it stood: at 255, not beyond.
    mixer.click("hsbRed", "left arrow")
    assert_sample(mixer, (254, 0, 0), "clicks at 255, then the left arrow")
    assert mixer.read("Text1") == "FE"
    assert mixer.read("txtHex") == "FE0000"


def test_arrows_step_by_1_and_stop_at_0(mixer):
    mixer.click("hsbGreen", "left arrow")
    mixer.click("hsbGreen", "right arrow")
    mixer.click("hsbGreen", "right arrow")
    assert_sample(mixer, (0, 2, 0), "left arrow at 0, then the right arrow twice")
    mixer.click("hsbGreen", "left arrow")
    assert_sample(mixer, (0, 1, 0), "then the left arrow")
    assert mixer.read("Text2") == "1"


def test_sample_follows_every_step_of_a_drag(mixer):
    x = mixer.x
    left, y = mixer.point("hsbRed", "thumb at 0")
    r = mixer.design["hsbRed"].rect
    x.move_in(mixer.win, left, y)
    x.button_down(1)
    seen, previous = [], 0
    try:
        # The window manager lets the press through before the first step.
        mixer.sync()
        # Steps of 40 pixels with the button held, until the thumb stands at the right end.
        for step in range(left + 40, r.left + r.width + 40, 40):
            x.move_in(mixer.win, step, y)
            img, ok = mixer.wait(lambda img: mixer.sample(img)[1:] == (0, 0) and
                                 mixer.sample(img)[0] > previous)
            colour = mixer.sample(img)
            assert ok, f"mid-drag at x={step} the sample still shows {colour}, after reds {seen}"
            previous = colour[0]
            seen.append(previous)
            if previous == 255:
                break
    finally:
        x.button_up(1)
    assert len(seen) >= 8
    assert seen[-1] == 255
    assert_sample(mixer, (255, 0, 0), "after the release")
    assert mixer.read("Text1") == "FF"
    assert mixer.read("txtHex") == "FF0000"
