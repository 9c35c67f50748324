"""Makes the README's screenshot from the real program under Xvfb: the sample's text painted in a
light yellow by Esc, then the sliders moved to a dark blue background.

    e2e/screenshot.py COLOURMIXER DESIGNTABLE OUT.png      (scripts/screenshot.sh runs it)
"""
import sys

import mixerwindow as mw

TEXT = (255, 220, 80)
BACK = (20, 40, 110)


def set_sliders(m, rgb):
    """Sets the three sliders by the keyboard, from hsbRed, which has the focus, to hsbBlue."""
    for i, value in enumerate(rgb):
        if i:
            m.key("Tab")
        m.key("Home")
        m.repeat("Right", value)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    mw.BINARY, mw.DESIGN_TABLE, out = sys.argv[1:]
    with mw.session() as x:
        m = mw.Mixer.start(x)
        m.key("Tab")  # from the sample to hsbRed
        set_sliders(m, TEXT)
        m.key("Escape", "shift+Tab", "shift+Tab")
        set_sliders(m, BACK)
        img, ok = m.wait(lambda img: m.sample(img) == BACK)
        if not ok:
            sys.exit(f"the sample shows {m.sample(img)}, not {BACK}")
        m.shot(out)
        m.key("alt+e")
        m.app.wait(timeout=30)


if __name__ == "__main__":
    main()
