"""The real program driven from outside, as its users meet it: in a private X server (or a Wayland
compositor) with a window manager and the buses a screen reader uses, through real input, read back
from the screen's pixels, the accessibility bus and the clipboard.

    processes    waiting, and ending a process with everything it started
    xserver      the test's own X connection: windows, input by XTest, pixels by GetImage
    clipboard    the clipboard, held and read by the test's own X client
    accessible   the window's controls on the accessibility bus, as a screen reader reads them
    design       the window's design table, from the tool that prints it
    session      a private desktop session, ended whole
    mixer        the running program: its controls by name, input, screenshots, texts
    fixtures     the pytest fixtures made of them (loaded by the top conftest.py)
    screenshot   the README's screenshot: python3 -m harness.screenshot OUT.png
"""
import os


def given(variable, what):
    """The value of an environment variable that the test's runner sets (CTest, or a user by
    hand): what names what it must be, for the error when it is not set."""
    value = os.environ.get(variable)
    if not value:
        raise RuntimeError(f"{variable} must name {what}")
    return value
