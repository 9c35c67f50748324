"""The benchmarks' smoke run: every measurement of bench/xbench.py once, in its quick form (one
run of each, a short drag), and the table made of them. No time is judged: each measurement must
give a number, and the table must show one in every row.

XBENCH_BUILD names the build tree; XBENCH_NO_INSTRUCTIONS=1 leaves out the instruction counts
(the sanitizer build, which valgrind cannot run).
"""
import math
import os

import pytest

from bench import xbench
from harness import given

NO_INSTRUCTIONS = os.environ.get("XBENCH_NO_INSTRUCTIONS") == "1"

# The refresh benchmarks the table holds against each other.
REFRESH = ["Window/Refresh", "Bare/Updates", "Bare/Updates4", "Core/NullToolkit",
           "Adapter/SameText", "Window/RefreshPaint", "Bare/WholePaint", "Bare/UpdatesPaint"]


@pytest.fixture(scope="module")
def args():
    build = given("XBENCH_BUILD", "the build tree")
    return xbench.options([build, "--quick"] + (["--no-instructions"] if NO_INSTRUCTIONS else []))


@pytest.fixture(scope="module")
def measured(args, tmp_path_factory):
    """{"refresh": ..., "x": ..., "instructions": ... or None}, as xbench measures them."""
    return dict(zip(("refresh", "x", "instructions"),
                    xbench.measure(args, tmp_path_factory.mktemp("xbench"))))


def drag_numbers(x, program):
    """Each drag's counts and CPU time, and the latency of every step that was painted."""
    return [v for m, latencies in x["drag"][program] for v in [*m.values(), *latencies]]


# The numbers each kind of measurement gave for a program.
NUMBERS = {
    "refresh": lambda r, _: ([r["refresh"][name]["ns"] for name in REFRESH] +
                             [r["refresh"][name]["painted_px"]
                              for name in ("Window/RefreshPaint", "Bare/WholePaint")]),
    "startup": lambda r, p: [run[key] for run in r["x"]["startup"][p]
                             for key in ("wall_ms", "cpu_ms", "rss_kb")],
    "paints": lambda r, p: [r["x"]["paints"][p]],
    "drag": lambda r, p: drag_numbers(r["x"], p),
    "paste": lambda r, p: r["x"]["paste"][p],
    "first_frame": lambda r, p: [r["instructions"]["first_frame"][p]],
    "drag_step": lambda r, p: [r["instructions"]["drag_step"][p]],
}
counted = pytest.mark.skipif(NO_INSTRUCTIONS, reason="no instruction counts in this build")
CASES = [
    ("refresh", None),
    *[("startup", p) for p in ("mixer", "bare", "empty")],
    *[("paints", p) for p in ("mixer", "bare", "empty")],
    *[("drag", p) for p in ("mixer", "bare", "bare_texts")],
    *[("paste", p) for p in ("mixer", "bare")],
    *[pytest.param("first_frame", p, marks=counted)
      for p in ("mixer", "bare", "bare_qtfont", "empty")],
    *[pytest.param("drag_step", p, marks=counted) for p in ("mixer", "bare", "bare_texts")],
]


@pytest.mark.parametrize("kind, program", CASES)
def test_measurement_gives_numbers(measured, kind, program):
    values = NUMBERS[kind](measured, program)
    assert values, "no number at all"
    assert all(isinstance(v, (int, float)) and math.isfinite(v) and v >= 0 for v in values), values


def test_table_shows_a_number_in_every_row(measured, args, capsys):
    xbench.table(measured["refresh"], measured["x"], measured["instructions"], args)
    rows = capsys.readouterr().out.splitlines()[2:]
    assert rows, "no table"
    assert not [row for row in rows if "nan" in row.split()], rows
