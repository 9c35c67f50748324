"""The command line: the program ignores it, Qt's own options too, but for the "-session ID" with
which a session manager restarts the program of a saved session; the program then registers with
the session manager under its old client ID, and its window carries that ID for the window
manager (SM_CLIENT_ID)."""
import pytest

from harness.mixer import Mixer, binary
from harness.sessionmanager import SessionManager


def client_id_on_the_window(m):
    """The session client ID that the program's window gives the window manager: SM_CLIENT_ID
    on its client leader."""
    leader = m.x.prop(m.win, "WM_CLIENT_LEADER")
    return m.x.prop(m.x.window(leader[0]), "SM_CLIENT_ID") if leader else None


def test_a_restored_session_keeps_its_client_id(desktop):
    with SessionManager() as sm:
        env = {"SESSION_MANAGER": sm.address}
        m = Mixer.start(desktop, env=env)
        first = sm.wait_for_client()
        assert first.previous_id is None
        restart = first.properties["RestartCommand"]
        assert restart[1:2] == ["-session"] and restart[2].startswith(first.id + "_")
        m.end()
        # The session is restored: its manager runs the program's restart command.
        m = Mixer.start(desktop, argv=restart, env=env)
        again = sm.wait_for_client()
        assert (again.previous_id, again.id) == (first.id, first.id)
        assert client_id_on_the_window(m) == first.id
        m.end()


# Arguments that Qt would act on if it were given them: each would mirror the window or open it
# on no screen or on another display. Beside them a "-session ID" still reaches Qt, which gives
# the window that client ID; the form with "=" is none of Qt's.
IGNORED = [["-reverse"], ["--reverse"], ["-platform", "offscreen"], ["-display", ":999"],
           ["-session=1abc", "-reverse"], ["-session", "1abc", "-reverse"], ["colours.txt"]]


@pytest.mark.parametrize("args", IGNORED, ids=" ".join)
def test_other_arguments_are_ignored(desktop, args):
    m = Mixer.start(desktop, argv=[binary(), *args], timeout=20)
    try:
        # The window opened on this display, as designed: a click right of the red thumb moves
        # it up by a large step (a mirrored slider would move it down, and stay at 0).
        m.click("hsbRed", "track right")
        assert m.read("Text1") == "23"
        assert client_id_on_the_window(m) == ("1abc" if "-session" in args else None)
    finally:
        m.end()
