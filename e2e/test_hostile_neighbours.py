"""Other programs on the same display, as hostile or buggy neighbours are (harness/hostile.py):
clipboard owners that never answer, answer to another window, stall or never end their increments,
send text in 16- or 32-bit units, a NUL, control characters or a huge property; drag sources that
do the same at a drop; a client that moves and resizes the window in a storm of requests. Whatever
they do, the program stays alive and answers, asks a paste's owner for its formats once, and the
sample keeps the user's text and the keys typed meanwhile and takes in only text a user could
have typed. What each costs against a plain Qt window, e2e/measure_hostile.py measures; no time is
judged here beyond the window answering at all."""
import os
import time

import psutil
import pytest

from harness import hostile
from harness.processes import wait_for

KEPT = "kept"
LIMIT = 32767  # the sample's length limit

HUGE_TEXT = hostile.HUGE_LINE * (hostile.HUGE // len(hostile.HUGE_LINE))

# What a paste from an owner of each mode puts into the sample: nothing where no text came, or
# the text was not text in its format.
PASTES = {
    "never": "",
    "other window": "",
    "stalled INCR": "",
    "endless INCR": "",
    "format 16": "",
    "format 32": "",
    "nul": "",
    "controls": hostile.CONTROLS_AS_TEXT,
    "huge": HUGE_TEXT,
    "text": hostile.TEXT,
}
# The same for a drop.
DROPS = {mode: PASTES[mode] for mode in hostile.DROP_MODES}


def typeable(text):
    return all(c.isprintable() or c in "\t\n" for c in text)


@pytest.fixture
def kept(mixer):
    """The program with the sample's text typed over with KEPT, the caret at its end."""
    mixer.key("ctrl+a")
    mixer.type(KEPT)
    assert mixer.read("txtColor") == KEPT
    return mixer


def expected(pasted, typed):
    """The sample after KEPT, the paste cut to the limit, and the keys typed after it, which the
    full box does not take."""
    text = (KEPT + pasted)[:LIMIT]
    return text + typed if len(text) + len(typed) <= LIMIT else text


@pytest.mark.parametrize("mode", PASTES)
def test_a_paste_from_a_hostile_owner_takes_only_text_and_keeps_the_typed_keys(kept, mode):
    m = kept
    seconds, asked = hostile.paste(m.x, m.session.env["DISPLAY"], m.win, mode, typed="!")
    assert m.status(0) is None, "the program ended"
    assert seconds is not None, "the program did not answer after the paste"
    # One exchange: the formats once, and at most one of them fetched.
    assert asked.count("TARGETS") == 1 and len(asked) <= 2, asked
    text = m.read("txtColor")
    assert typeable(text)
    assert text == expected(PASTES[mode], "!")


def sample_end(m):
    """Where a drop lands after KEPT: on the sample's first line, right of its centred text."""
    r = m.design["txtColor"].rect
    return r.left + r.width - 10, r.top + 12


@pytest.mark.parametrize("mode", DROPS)
def test_a_drop_from_a_hostile_source_takes_only_text(kept, mode):
    m = kept
    over, dropped, accepted, asked = hostile.drop(m.x, m.session.env["DISPLAY"], m.win,
                                                  sample_end(m), mode)
    assert m.status(0) is None, "the program ended"
    assert over is not None and dropped is not None, "the program did not answer the drag"
    assert accepted, "the sample refused a drag of text"
    # The drag's formats come with it: the dropped data is asked for once, at the drop alone.
    assert len(asked) == 1, asked
    text = m.read("txtColor")
    assert typeable(text)
    assert text == KEPT + DROPS[mode]


def test_a_storm_of_configure_requests_ends_when_it_ends(kept):
    """Another client moves and resizes the window in a tight loop for a second; once the window
    manager has carried that out, the window answers, stands at its one size, keeps the sample's
    text and takes the next keys, and gives back most of the memory the storm's events took."""
    m = kept
    program = psutil.Process(m.proc.pid)
    rss = lambda: program.memory_info().rss
    before = peak = rss()
    # The pointer where every move takes the window from under it or brings it there: Qt asks
    # the X server for the pointer devices at each enter, and the storm's events pile up.
    m.x.move(*hostile.STORM_POINTER)
    sent = hostile.storm(m.session.env["DISPLAY"], m.win.id, seconds=1)
    assert sent > 10000
    m.x.wm_sync(timeout=600)
    deadline = time.monotonic() + 600
    while not hostile.answers(m.x, m.win, timeout=1):
        assert m.status(0) is None, "the program ended"
        assert time.monotonic() < deadline, "the program did not answer after the storm"
        peak = max(peak, rss())
    peak = max(peak, rss())
    design = (m.design.client.width, m.design.client.height)
    size = lambda: (lambda g: (g.width, g.height))(m.win.get_geometry())
    wait_for(lambda: size() == design, 30, f"the window back at its size (it is {size()})")
    m.key("End")
    m.type("!")
    assert m.read("txtColor") == KEPT + "!"
    # A second after the last move: what the storm took is given back (it grew by more than
    # 20 MB). The sanitizers' allocator keeps and returns memory its own way, not glibc's: the
    # sanitizer build checks the rest.
    if os.environ.get("COLOURMIXER_SANITIZED"):
        return
    assert peak - before > 20 * 2**20, f"the storm took {(peak - before) / 2**20:.0f} MB only"
    time.sleep(2)
    assert rss() - before < (peak - before) / 2, (
        f"{rss() / 2**20:.0f} MB held after the storm, {before / 2**20:.0f} MB before, "
        f"{peak / 2**20:.0f} MB at its peak")
