"""Runs the mixer's benchmarks and prints one table of ratios against the floor.

    python3 -m bench.xbench BUILD_DIR [--runs N] [--drags N] [--pastes N] [--quick]
                                      [--no-instructions]      (from the project's top)

The floor is measured in the same run, side by side:
  - the refresh path (bench_refresh, offscreen): the mixer's window against the same widget updates
    done by hand on bare widgets, and against the bare window painted whole;
  - start-up to the first frame under Xvfb, CPU time to it and peak resident memory: the mixer
    against bare_window (the same fourteen widgets and picture, no logic) and empty_window, in
    interleaved runs;
  - a 256-step thumb drag sent with XTest, input to the sample's damage (XDamage), against
    bare_window with its one slot that paints the sample, and with a slot that also shows the
    same two texts the mixer's window changes; and the program's CPU time for the drag;
  - a 1 MB paste into the sample box: the time until a slider click is painted;
  - instructions (valgrind's callgrind, under the same Xvfb): from the start to the end of the first
    flush of a frame, and for one drag step, from the pointer motion to the end of its frame's
    flush (the median of the steps of a drag), the mixer against bare_window.
Nothing here judges a time: the table shows each ratio beside its goal, and "--quick" (one run of
each, a short drag) only shows that every measurement still produces a number. "--no-instructions"
leaves out the instruction counts, for a build that valgrind cannot run (the sanitizers').

Everything under X runs in one private session of the harness (harness.session: Xvfb at 96 DPI, no
window manager, no bus); the clipboard of the paste is the harness's own, and every point the
probes press comes from the window's design table (harness.design), printed by the designtable
tool that DESIGNTABLE names, else the build's own (BUILD_DIR/harness/designtable).
"""
import argparse
import glob
import json
import os
import random
import statistics
import subprocess
import tempfile

from harness.design import Design
from harness.session import Session

DRAG_STEP_PX = 2  # 357 pixels of travel for 255 values: every 2-pixel step moves the value


class Points:
    """Where the probes press and look, in the window's own pixels at 96 DPI, from the design
    table: hsbGreen's thumb at value 0 (the drag's press), hsbRed's right arrow (the click after
    the paste), the sample box and a point in its text (the paste's click)."""

    def __init__(self, design):
        self.green_thumb = design.point("hsbGreen", "thumb at 0")
        self.red_right_arrow = design.point("hsbRed", "right arrow")
        self.sample = tuple(design.rect("txtColor"))
        self.sample_text = design.point("txtColor")

    @classmethod
    def of(cls, build):
        tool = os.environ.get("DESIGNTABLE") or os.path.join(build, "harness", "designtable")
        return cls(Design.load(tool))


def run(argv, env, timeout=120):
    out = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=timeout)
    if out.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed: {out.stderr.strip()}")
    return out.stdout


def pairs(line):
    f = line.split()
    return dict(zip(f[::2], f[1::2]))


def percentile(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(q * len(s)))]


# -- refresh path --------------------------------------------------------------------------------

def refresh(build, quick):
    argv = [os.path.join(build, "bench", "bench_refresh"), "--benchmark_format=json"]
    if quick:
        argv.append("--benchmark_min_time=0")
    else:
        argv += ["--benchmark_repetitions=8", "--benchmark_enable_random_interleaving=true",
                 "--benchmark_min_time=0.25", "--benchmark_report_aggregates_only=true"]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", DBUS_SESSION_BUS_ADDRESS="disabled:")
    report = json.loads(run(argv, env, timeout=600))
    result = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        name = b.get("run_name", b["name"])
        scale = {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
        result[name] = {"ns": b["real_time"] * scale, "painted_px": b.get("painted_px", 0)}
    return result


# -- the programs under X ------------------------------------------------------------------------

def startup(s, xprobe, programs, runs, warm=True):
    """Interleaved start-ups, in a new order each round, after one round to warm the caches."""
    samples = {name: [] for name in programs}
    for round_ in range(0 if warm else 1, runs + 1):
        order = list(programs.items())
        random.shuffle(order)
        for name, argv in order:
            m = pairs(run([xprobe, "startup", "200", "--", *argv], s.env))
            if round_ > 0:
                samples[name].append({k: float(v) for k, v in m.items()})
    return samples


def paints_at_start(s, xprobe, argv):
    """How often the window is painted before it has been still for a while, from Qt's own log."""
    env = dict(s.env, QT_LOGGING_RULES="qt.widgets.painting=true")
    out = subprocess.run([xprobe, "startup", "500", "--", *argv], env=env, capture_output=True,
                         text=True, timeout=60)
    return sum("Painting and flushing" in line for line in out.stderr.splitlines())


def with_app(s, argv, measure, **start):
    """measure(program) of a program started in session s, its window mapped; ended after."""
    program = s.start(argv, **start)
    try:
        return measure(program)
    finally:
        s.end(program)


def probe_args(program, *numbers):
    """The program's pid and window, and numbers, as xprobe's drag and paste take them."""
    return [str(program.proc.pid), str(program.win.id), *map(str, numbers)]


def drag(s, xprobe, points, argv, steps):
    def measure(program):
        m = pairs(run([xprobe, "drag", *probe_args(program, *points.green_thumb, steps,
                                                   DRAG_STEP_PX, 8, *points.sample)], s.env))
        lat = [float(v) for v in m.pop("lat_us").split(",") if v]
        return {k: float(v) for k, v in m.items()}, lat
    return with_app(s, argv, measure)


def paste(s, xprobe, points, argv):
    def measure(program):
        m = pairs(run([xprobe, "paste", *probe_args(program, *points.sample_text,
                                                    *points.red_right_arrow, *points.sample,
                                                    1, 0, 0)], s.env))
        return float(m["answer_ms"])
    return with_app(s, argv, measure)


def session(root):
    """The private X session of the measurements: Xvfb at 96 DPI, no window manager, no bus."""
    return Session(root, wm=None, bus=False, accessibility=False)


def x_measurements(build, args, s):
    """Start-up, paints at start, drags and pastes, in session s."""
    xprobe = os.path.join(build, "bench", "xprobe")
    points = Points.of(build)
    mixer = [os.path.join(build, "window", "colourmixer")]
    bare = [os.path.join(build, "bench", "bare_window")]
    empty = [os.path.join(build, "bench", "empty_window")]
    bare_paint = bare + ["paint"]
    bare_texts = bare + ["texts"]
    res = {}
    # The pointer off the windows: a hover would repaint a slider and count as a second paint.
    s.x.move(0, 0)
    res["startup"] = startup(s, xprobe, {"mixer": mixer, "bare": bare, "empty": empty},
                             args.runs, warm=not args.quick)
    res["paints"] = {n: paints_at_start(s, xprobe, a)
                     for n, a in (("mixer", mixer), ("bare", bare), ("empty", empty))}

    dragged = [("mixer", mixer), ("bare", bare_paint), ("bare_texts", bare_texts)]
    res["drag"] = {name: [] for name, _ in dragged}
    for _ in range(args.drags):
        for name, argv in random.sample(dragged, len(dragged)):
            res["drag"][name].append(drag(s, xprobe, points, argv, args.steps))

    # Served by the session's clipboard (in increments, as a text this large goes) until the
    # session ends.
    line = "the quick brown fox jumps over the lazy dog, and then over the fence\n"
    s.clipboard.hold(line * ((1 << 20) // len(line) + 1), timeout=10)
    res["paste"] = {"mixer": [], "bare": []}
    for _ in range(args.pastes):
        for name, argv in random.sample([("mixer", mixer), ("bare", bare_paint)], 2):
            res["paste"][name].append(paste(s, xprobe, points, argv))
    return res


# -- instructions (callgrind) ---------------------------------------------------------------------

# Callgrind writes a dump of its counts after every return from this function: the end of a frame.
FLUSH = "--dump-after=QBackingStore::flush*"


def callgrind_totals(out):
    """The instruction count of each numbered dump callgrind wrote as out.N, in order of N."""
    totals = []
    for path in sorted(glob.glob(out + ".*"), key=lambda p: int(p.rsplit(".", 1)[1])):
        with open(path) as f:
            totals += [int(line.split()[1]) for line in f if line.startswith("summary:")]
    return totals


def instructions_to_first_frame(s, xprobe, argv):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "callgrind.out")
        run([xprobe, "startup", "500", "--", "valgrind", "-q", "--tool=callgrind", FLUSH,
             f"--callgrind-out-file={out}", *argv], s.env, timeout=600)
        return callgrind_totals(out)[0]


def instructions_per_drag_step(s, xprobe, points, argv, steps):
    """Counted only in the handling of a pointer motion and in painting and flushing the frames."""
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "callgrind.out")

        def measure(program):
            run([xprobe, "drag", *probe_args(program, *points.green_thumb, steps, DRAG_STEP_PX,
                                             50, *points.sample)], s.env, timeout=600)
        with_app(s, ["valgrind", "-q", "--tool=callgrind", "--collect-atstart=no",
                     "--toggle-collect=QScrollBar::mouseMoveEvent*",
                     "--toggle-collect=QWidgetRepaintManager::paintAndFlush*", FLUSH,
                     f"--callgrind-out-file={out}", *argv], measure, timeout=300,
                 stderr=subprocess.DEVNULL)
        frames = callgrind_totals(out)[1:]  # after the first frame's
        return statistics.median(frames) if frames else float("nan")


def instruction_measurements(build, args, s):
    """The instruction counts under callgrind, in session s."""
    xprobe = os.path.join(build, "bench", "xprobe")
    points = Points.of(build)
    mixer = [os.path.join(build, "window", "colourmixer")]
    bare = [os.path.join(build, "bench", "bare_window")]
    empty = [os.path.join(build, "bench", "empty_window")]
    res = {"first_frame": {}, "drag_step": {}}
    s.x.move(0, 0)
    for name, argv in (("mixer", mixer), ("bare", bare), ("bare_qtfont", bare + ["qtfont"]),
                       ("empty", empty)):
        res["first_frame"][name] = instructions_to_first_frame(s, xprobe, argv)
    steps = 16 if args.quick else 64
    for name, argv in (("mixer", mixer), ("bare", bare + ["paint"]),
                       ("bare_texts", bare + ["texts"])):
        res["drag_step"][name] = instructions_per_drag_step(s, xprobe, points, argv, steps)
    return res


# -- the table -----------------------------------------------------------------------------------

def table(refresh_res, xres, ires, args):
    rows = []

    def row(what, ours, floor, goal=None, limit=None, fmt="{:.1f}"):
        ratio = ours / floor if floor else float("nan")
        met = "" if limit is None else ("yes" if ratio <= limit else "NO")
        rows.append((what, fmt.format(ours), fmt.format(floor), f"{ratio:.2f}", goal or "", met))

    r = refresh_res
    us = lambda name: r[name]["ns"] / 1e3  # noqa: E731
    row("refresh, no paint (us/event) vs bare updates", us("Window/Refresh"), us("Bare/Updates"),
        "<= 1.2", 1.2)
    row("  vs bare with all four texts set", us("Window/Refresh"), us("Bare/Updates4"))
    core = r["Core/NullToolkit"]["ns"]
    rows.append(("core over a null toolkit (ns/event)", f"{core:.0f}", "", "", "< 1000 ns",
                 "yes" if core < 1000 else "NO"))
    rows.append(("adapter compare, 4 unchanged boxes (ns)", f"{r['Adapter/SameText']['ns']:.0f}",
                 "", "", "", ""))
    row("refresh + paint (us/event) vs bare whole paint", us("Window/RefreshPaint"),
        us("Bare/WholePaint"), "<= 0.6", 0.6)
    row("  vs bare updates + paint", us("Window/RefreshPaint"), us("Bare/UpdatesPaint"))
    row("  painted pixels/event vs bare whole paint", r["Window/RefreshPaint"]["painted_px"],
        r["Bare/WholePaint"]["painted_px"], fmt="{:.0f}")

    if ires:
        ff = ires["first_frame"]
        row("instructions to first frame (M) vs bare", ff["mixer"] / 1e6, ff["bare"] / 1e6)
        # What each window pays beyond what any Qt window of its size pays (the empty one).
        own = {n: (ff[n] - ff["empty"]) / 1e6 for n in ("mixer", "bare", "bare_qtfont")}
        row("  beyond an empty window (M) vs bare beyond it", own["mixer"], own["bare"],
            "<= 0.90", 0.90)
        row("  vs bare in Qt's default face beyond it", own["mixer"], own["bare_qtfont"],
            "<= 0.90", 0.90)
        row("  empty window (M) vs bare", ff["empty"] / 1e6, ff["bare"] / 1e6)
        ds = ires["drag_step"]
        row("instructions per drag step (k) vs bare + slot", ds["mixer"] / 1e3, ds["bare"] / 1e3,
            fmt="{:.0f}")
        row("  vs bare + slot + the same two texts", ds["mixer"] / 1e3, ds["bare_texts"] / 1e3,
            fmt="{:.0f}")

    st = xres["startup"]
    for key, what, limit in (("wall_ms", "start-up to first frame (ms)", 0.95),
                             ("cpu_ms", "CPU to first frame (ms)", None),
                             ("rss_kb", "peak RSS (MB)", 1.00)):
        scale = 1 / 1024 if key == "rss_kb" else 1
        med = {n: statistics.median(s[key] for s in st[n]) * scale for n in st}
        lo = {n: min(s[key] for s in st[n]) * scale for n in st}
        hi = {n: max(s[key] for s in st[n]) * scale for n in st}
        row(f"{what}, median vs bare", med["mixer"], med["bare"], limit and f"<= {limit}", limit)
        row("  min vs bare", lo["mixer"], lo["bare"])
        row("  max vs bare", hi["mixer"], hi["bare"])
        row("  bare vs empty window (median)", med["bare"], med["empty"])
    p = xres["paints"]
    rows.append(("paints at start (mixer, bare, empty)", str(p["mixer"]), str(p["bare"]), "",
                 "1", "yes" if p["mixer"] == 1 else "NO"))

    dr = xres["drag"]
    lat = {n: [v for _, l in dr[n] for v in l] for n in dr}
    cpu = {n: statistics.median(m["cpu_ms"] for m, _ in dr[n]) for n in dr}
    for q, name in ((0.5, "p50"), (0.99, "p99")):
        row(f"drag input-to-paint {name} (ms) vs bare + slot",
            percentile(lat["mixer"], q) / 1e3, percentile(lat["bare"], q) / 1e3, "<= 1.1", 1.1,
            fmt="{:.2f}")
        row("  vs bare + slot + the same two texts", percentile(lat["mixer"], q) / 1e3,
            percentile(lat["bare_texts"], q) / 1e3, fmt="{:.2f}")
    row("drag CPU, whole drag (ms) vs bare + slot", cpu["mixer"], cpu["bare"])
    row("  vs bare + slot + the same two texts", cpu["mixer"], cpu["bare_texts"])
    p99 = percentile(lat["mixer"], 0.99) / 1e3
    rows.append(("drag p99 under 8 ms", f"{p99:.2f}", "", "", "< 8 ms",
                 "yes" if p99 < 8 else "NO"))
    for n in dr:
        bad = sum(m["missed"] + m["unchanged"] + m["backlog"] for m, _ in dr[n])
        steps = sum(m["steps"] for m, _ in dr[n])
        rows.append((f"drag steps unrefreshed or late ({n})", f"{bad:.0f} of {steps:.0f}", "", "",
                     "0", "yes" if bad == 0 else "NO"))
    pa = xres["paste"]
    row("1 MB paste, then a click painted (ms)", statistics.median(pa["mixer"]),
        statistics.median(pa["bare"]))

    head = ("measure", "mixer", "floor", "ratio", "goal", "met")
    widths = [max(len(str(c[i])) for c in rows + [head]) for i in range(len(head))]
    cores = len(os.sched_getaffinity(0))  # those this run may use: fewer when it is pinned
    print(f"Benchmarks on {cores} cores; start-up over {args.runs} interleaved runs, "
          f"{args.drags} drags of {args.steps} steps, {args.pastes} pastes each")
    for c in [head] + rows:
        print("  ".join(str(v).ljust(w) if i == 0 else str(v).rjust(w)
                        for i, (v, w) in enumerate(zip(c, widths))))


def options(argv=None):
    """The command line's options; --quick sets one run of each on a short drag."""
    ap = argparse.ArgumentParser(prog="python3 -m bench.xbench",
                                 description=__doc__.splitlines()[0])
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=40)
    ap.add_argument("--drags", type=int, default=4)
    ap.add_argument("--steps", type=int, default=256)
    ap.add_argument("--pastes", type=int, default=5)
    ap.add_argument("--quick", action="store_true", help="one of each: a smoke run")
    ap.add_argument("--no-instructions", action="store_true", help="no callgrind counts")
    args = ap.parse_args(argv)
    if args.quick:
        args.runs, args.drags, args.steps, args.pastes = 1, 1, 16, 1
    return args


def measure(args, root):
    """Every measurement: (refresh, under X, instructions or None), the X ones in one session
    whose home and files lie in root."""
    refresh_res = refresh(args.build, args.quick)
    with session(root) as s:
        xres = x_measurements(args.build, args, s)
        ires = None if args.no_instructions else instruction_measurements(args.build, args, s)
    return refresh_res, xres, ires


def main():
    args = options()
    with tempfile.TemporaryDirectory() as root:
        refresh_res, xres, ires = measure(args, root)
    table(refresh_res, xres, ires, args)


if __name__ == "__main__":
    main()
