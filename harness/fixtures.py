"""The pytest fixtures of the outside tests (the top conftest.py loads them).

    def test_something(mixer): ...            # the program on the shared desktop
    def test_other(new_session):              # a session of the test's own
        s = new_session(dpi=144, wm=None)

desktop is one session for all the tests of a run (a CTest entry runs one file or group): Xvfb at
96 DPI, openbox, a session bus and the accessibility bus. One, because libatspi connects to one
accessibility bus for the life of a process; and a test leaves it as it found it, since every
test starts a program of its own. A test that needs another session (other screens, other
window managers, no bus) makes its own with new_session; each is ended after its test.
"""
import contextlib
import itertools

import pytest

from harness.mixer import Mixer
from harness.session import Session


@pytest.fixture(scope="session")
def desktop(tmp_path_factory):
    with Session(tmp_path_factory.mktemp("desktop")) as session:
        yield session


@pytest.fixture
def mixer(desktop):
    """The program on the desktop, its window mapped and focused; ended after the test."""
    m = Mixer.start(desktop)
    yield m
    m.end()


@pytest.fixture
def new_session(tmp_path):
    """new_session(**options) starts a Session (see harness.session) that ends with the test."""
    counter = itertools.count()
    with contextlib.ExitStack() as stack:
        def make(**options):
            root = tmp_path / f"session-{next(counter)}"
            root.mkdir()
            return stack.enter_context(Session(root, **options))
        yield make
