"""check-pytest-entries.py SOURCE ENTRIES: fails, naming them, when pytest cases of the suite's
test files are run by no CTest entry, and names the entries that run no case at all.

ENTRIES is the build's list of the CTest entries that run pytest (cmake/PyTests.cmake writes it):
a line each, with the entry's name, its -k expression (empty: every case) and its test files,
separated by tabs. The suite's test files are every test_*.py of the folders that those files lie
in, so a new file there is checked too. pytest itself collects the cases of every file, and of
each entry's files with the entry's expression (`pytest --collect-only -q`), so a case that a new
parameter adds (a window manager in test_wm.py's MANAGERS, a mode in test_valgrind.py's MODES)
and that no entry's expression picks is named here rather than never run. The collection needs
the environment that the entries get (COLOURMIXER, DESIGNTABLE): some files ask the design-table
tool for their parameters.
"""
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path


def collect(source, files, select=None):
    """The node ids of the cases pytest collects from these files (with -k select, when given)."""
    command = [sys.executable, "-m", "pytest", "--collect-only", "-q", "-c",
               str(source / "pytest.ini"), f"--rootdir={source}"]
    if select:
        command += ["-k", select]
    run = subprocess.run([*command, *map(str, files)], cwd=source, capture_output=True, text=True)
    # 5: no case collected (or all deselected); the entry is named for it below.
    if run.returncode not in (0, 5):
        sys.exit(f"check-pytest-entries: pytest could not collect {' '.join(map(str, files))}"
                 f"{f' with -k {select}' if select else ''}:\n{run.stdout}{run.stderr}")
    return {line for line in run.stdout.splitlines() if "::" in line}


def main(source, entries_file):
    source = Path(source).resolve()
    entries = []
    for line in Path(entries_file).read_text().splitlines():
        if line.strip():
            name, select, files = line.split("\t")
            entries.append((name, select, [Path(f) for f in files.split("|")]))
    folders = sorted({f.parent for _, _, files in entries for f in files})
    suite = sorted(f for folder in folders for f in folder.glob("test_*.py"))
    with ThreadPoolExecutor(4) as pool:
        every = pool.submit(collect, source, suite)
        picked = {name: pool.submit(collect, source, files, select)
                  for name, select, files in entries}
        every = every.result()
        picked = {name: cases.result() for name, cases in picked.items()}
    run = set().union(*picked.values())
    failed = False
    for case in sorted(every - run):
        print(f"check-pytest-entries: no CTest entry runs {case}")
        failed = True
    for name in sorted(name for name, cases in picked.items() if not cases):
        print(f"check-pytest-entries: the entry {name} runs no case")
        failed = True
    if failed:
        print("check-pytest-entries: give each such case an entry (add_pytest in the "
              "CMakeLists.txt beside its file), or an entry's -k expression that picks it")
        return 1
    print(f"check-pytest-entries: every one of the {len(every)} cases of {len(suite)} test files "
          f"is run by one of {len(entries)} entries")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[0])
    sys.exit(main(*sys.argv[1:]))
