"""Makes the README's screenshot from the real program in a private X server (96 DPI, openbox):
the sample's text painted a light yellow by Esc, then the sliders moved to a dark blue background.

    python3 -m harness.screenshot OUT.png      (from the project's top; scripts/screenshot.sh)

COLOURMIXER names the program and DESIGNTABLE the design-table tool, as for the tests.
"""
import sys
import tempfile

from harness.mixer import Mixer
from harness.session import Session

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
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    with tempfile.TemporaryDirectory() as root, \
            Session(root, wm="openbox", bus=False, accessibility=False) as session:
        m = Mixer.start(session)
        m.key("Tab")  # from the sample to hsbRed
        set_sliders(m, TEXT)
        m.key("Escape", "shift+Tab", "shift+Tab")
        set_sliders(m, BACK)
        img, ok = m.wait(lambda img: m.sample(img) == BACK)
        if not ok:
            sys.exit(f"the sample shows {m.sample(img)}, not {BACK}")
        img.save(out)
        m.key("alt+e")
        if m.status(30) != 0:
            sys.exit("the program did not end by Alt+E with status 0")


if __name__ == "__main__":
    main()
