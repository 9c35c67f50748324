"""The set-up and the format check as users other than a developer's own run them: a user who is
not root and has no sudo, or whose sudo wants a password with no terminal to ask on; and root on a
checkout that belongs to someone else (sudo scripts/test.sh, a container).

    python3 -m pytest scripts/tests/test_scripts.py

The set-up runs on a package list of one package that no system has, so it never installs anything;
a stand-in sudo records what it was asked to run. The cases that need another user run as nobody
when the tests run as root, and are skipped otherwise where they need root.
"""
import os
import pwd
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

TOP = Path(__file__).resolve().parents[2]
MISSING = "colourmixer-test-no-such-package"
NOBODY = pwd.getpwnam("nobody")
AS_ROOT = os.geteuid() == 0


@pytest.fixture
def shared_dir():
    """A temporary directory that another user can reach, read and write: in /tmp itself, since the
    test's own temporary directory may lie under one that only its owner may enter."""
    path = Path(tempfile.mkdtemp(prefix="setup-test-", dir="/tmp"))
    path.chmod(0o777)
    yield path
    shutil.rmtree(path)


def tool_dir(path, names):
    """A directory of links to just these commands, to stand for PATH."""
    path.mkdir(mode=0o755)
    for name in names:
        (path / name).symlink_to(shutil.which(name))
    return path


def fake_sudo(path, password_needed):
    """A sudo that, like the real one, fails `-n` when it needs a password; otherwise it records the
    command it was given and answers as root's apt-get would (fake_apt)."""
    log = path.parent / "sudo.log"
    script = path / "sudo"
    script.write_text(f"""#!/bin/bash
if [[ "$1" == -n ]]; then {'echo "sudo: a password is required" >&2; exit 1' if password_needed else 'exit 0'}; fi
echo "$*" >> {log}
exec {path / 'fake-apt'} "$@"
""")
    script.chmod(0o755)
    return log


def fake_apt(path, update="", plan=None):
    """What apt-get answers, as the set-up runs it: its update's output (a failed source makes it
    fail), its plan of the installation (--assume-no), and an installation's status lines."""
    plan = plan if plan is not None else (
        "0 upgraded, 3 newly installed, 0 to remove and 0 not upgraded.\n"
        "Need to get 1000 kB/1234 kB of archives.\n"
        "After this operation, 5678 kB of additional disk space will be used.\n")
    script = path / "fake-apt"
    script.write_text(f"""#!/bin/bash
case "$*" in
*" update") printf '%b' {update!r}; [[ {update!r} != *Err:* ]] ;;
*--assume-no*) printf '%b' {plan!r}; exit 1 ;;
*" install "*)
    for pct in 0 20 40 60 80 100; do echo "dlstatus:1:$pct:Retrieving file"; done
    echo "Selecting previously unselected package {MISSING}."
    for pct in 0 33.3 66.7 99; do echo "pmstatus:{MISSING}:$pct:Installing {MISSING}"; done ;;
esac
""")
    script.chmod(0o755)


def setup_command(work, path_dir, wanted=MISSING):
    """The set-up on a list of one package (by default), as nobody when the tests run as root,
    with these commands on PATH: (command line, environment)."""
    scripts = work / "scripts"
    (scripts / "packages").mkdir(parents=True, mode=0o755)
    (scripts / "lib").mkdir(mode=0o755)
    shutil.copy(TOP / "scripts" / "setup.sh", scripts)
    shutil.copy(TOP / "scripts" / "lib" / "root.sh", scripts / "lib")
    (scripts / "packages" / "one").write_text(f"# Trying the set-up.\n{wanted}\n")
    for f in [*scripts.rglob("*")]:
        f.chmod(0o755)
    as_other = as_user("nobody") if AS_ROOT else []
    env = {"PATH": str(path_dir), "HOME": str(work), "LANG": "C.UTF-8"}
    return [*as_other, shutil.which("bash"), str(scripts / "setup.sh"), "one"], env


def run_setup(work, path_dir, stdin=subprocess.DEVNULL, wanted=MISSING):
    """The set-up (setup_command) in a session of its own, so that it has no terminal to ask
    on."""
    command, env = setup_command(work, path_dir, wanted)
    return subprocess.run(command, env=env, stdin=stdin, capture_output=True, text=True,
                          timeout=60, start_new_session=True)


SETUP_TOOLS = ["bash", "dirname", "dpkg-query", "id", "cat", "sed", "grep", "awk", "mktemp",
               "rm", "tee"]

# Each case: whether the user has a sudo, whether it wants a password, and what setup must say.
CANNOT_INSTALL = [
    pytest.param(False, False, [
        "setup: installing 1 Debian package needs root; this user is not root and there is no sudo.",
        "Run this again as root, or have someone who can install packages run:",
        f"  apt-get update && apt-get install --no-install-recommends {MISSING}"], id="no sudo"),
    pytest.param(True, True, [
        "setup: installing 1 Debian package needs root, and sudo needs this user's password, but "
        "there is no terminal here to",
        "type it on. Run the command again from a terminal, where sudo asks for the password; or run",
        "`sudo -v` in a terminal first, and then this command within sudo's timeout."],
        id="sudo asks for a password"),
]


@pytest.mark.parametrize("has_sudo, password_needed, said", CANNOT_INSTALL)
def test_setup_says_what_is_needed(shared_dir, has_sudo, password_needed, said):
    bin_dir = tool_dir(shared_dir / "bin", SETUP_TOOLS)
    log = fake_sudo(bin_dir, password_needed) if has_sudo else None
    run = run_setup(shared_dir, bin_dir)
    assert run.returncode == 1, run.stderr
    assert run.stderr.splitlines() == said, run.stderr
    assert log is None or not log.exists()  # nothing was run through sudo


BROKEN_SOURCE = ("Hit:1 http://archive.invalid/debian bookworm InRelease\n"
                 "Err:2 file:/nonexistent-repo ./ Packages\n"
                 "  File not found - /nonexistent-repo/./Packages (2: No such file or directory)\n"
                 "Err:3 file:/nonexistent-repo ./ Packages\n"
                 "E: Failed to fetch file:/nonexistent-repo/./Packages  File not found\n")

# Each case: what apt's update says, and what the set-up says of it before it goes on.
UPDATES = [
    pytest.param("Hit:1 http://archive.invalid/debian bookworm InRelease\n", "", id="sources read"),
    pytest.param(BROKEN_SOURCE, "setup: this apt source cannot be read and is left out: "
                 "file:/nonexistent-repo ./ Packages\n", id="a source that cannot be read"),
]


@pytest.mark.parametrize("update, warning", UPDATES)
def test_setup_says_what_it_installs_and_shows_its_progress(shared_dir, update, warning):
    bin_dir = tool_dir(shared_dir / "bin", SETUP_TOOLS)
    log = fake_sudo(bin_dir, password_needed=False)
    fake_apt(bin_dir, update)
    run = run_setup(shared_dir, bin_dir)
    assert run.returncode == 0, run.stderr
    assert run.stderr == warning
    lines = run.stdout.splitlines()
    assert lines[:2] == [
        "setup: updating the package lists",
        f"setup: for trying the set-up: 3 Debian packages to install ({MISSING}, and what they "
        "need), 1000 kB to download, 5678 kB of disk"]
    # One line a tenth, never dpkg's own.
    assert lines[2:-2] == [f"setup: downloaded {p}% of 1000 kB" for p in (0, 20, 40, 60, 80, 100)] + \
        [f"setup: installed {p}%" for p in (0, 30, 60, 90)], run.stdout
    assert lines[-2].startswith("setup: installed 3 packages in ")
    assert lines[-1] == f"  sudo apt-get purge {MISSING} && sudo apt-get autoremove"
    ran = log.read_text().splitlines()
    assert [r.split()[-1] for r in ran] == ["update", MISSING, MISSING]
    assert ran[2].endswith(f"install -y -qq --no-install-recommends {MISSING}")


def test_setup_installs_the_alternative_that_the_archive_has(shared_dir):
    """A list's line "new|old" (a package that an older release names otherwise): the first that
    apt knows is installed."""
    bin_dir = tool_dir(shared_dir / "bin", SETUP_TOOLS)
    log = fake_sudo(bin_dir, password_needed=False)
    fake_apt(bin_dir)
    known = bin_dir / "apt-cache"
    known.write_text(f'#!/bin/bash\n[[ "$1 $2" == "show {MISSING}" ]]\n')
    known.chmod(0o755)
    run = run_setup(shared_dir, bin_dir, wanted=f"{MISSING}-plugins|{MISSING}")
    assert run.returncode == 0, run.stderr
    assert f"to install ({MISSING}, and what they need)" in run.stdout.splitlines()[1]
    assert log.read_text().splitlines()[-1].endswith(f"--no-install-recommends {MISSING}")


def test_setup_shows_progress_as_it_comes(shared_dir):
    """Each tenth's line is shown while apt is still at work, not all at the end: here apt waits
    after its first status line until the set-up has shown it (and gives up after 20 s)."""
    bin_dir = tool_dir(shared_dir / "bin", SETUP_TOOLS + ["seq", "sleep", "touch"])
    fake_sudo(bin_dir, password_needed=False)
    fake_apt(bin_dir)
    seen, gave_up = shared_dir / "seen", shared_dir / "gave-up"
    script = (bin_dir / "fake-apt").read_text().replace(
        '*" install "*)\n',
        '*" install "*)\n    echo "dlstatus:1:0:Retrieving file"\n'
        f'    for i in $(seq 200); do [[ -e {seen} ]] && break; sleep 0.1; done\n'
        f'    [[ -e {seen} ]] || touch {gave_up}\n')
    (bin_dir / "fake-apt").write_text(script)
    command, env = setup_command(shared_dir, bin_dir)
    setup = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             text=True, start_new_session=True)
    for line in setup.stdout:
        if line.startswith("setup: downloaded 0%"):
            seen.touch()
            break
    rest = setup.stdout.read()
    assert setup.wait(60) == 0
    assert not gave_up.exists(), "the first progress line came only once apt had ended"
    assert "setup: installed 90%" in rest


def test_setup_that_apt_cannot_do_installs_nothing(shared_dir):
    bin_dir = tool_dir(shared_dir / "bin", SETUP_TOOLS)
    log = fake_sudo(bin_dir, password_needed=False)
    fake_apt(bin_dir, plan=f"E: Unable to locate package {MISSING}\n")
    run = run_setup(shared_dir, bin_dir)
    assert run.returncode == 1
    assert run.stderr.splitlines() == [
        f"setup: Unable to locate package {MISSING}",
        f"setup: so nothing was installed; the packages needed are: {MISSING}"]
    assert len(log.read_text().splitlines()) == 2  # the update and the plan, no installation


def checkout_of_another_user(path, source):
    """A git checkout holding the format check, its settings and one C++ file, owned by nobody."""
    (path / "scripts").mkdir(parents=True)
    shutil.copy(TOP / "scripts" / "check-format.sh", path / "scripts")
    shutil.copy(TOP / ".clang-format", path)
    (path / "one.cpp").write_text(source)
    git = ["git", "-c", "user.name=test", "-c", "user.email=test@localhost", "-C", str(path)]
    subprocess.run([*git, "init", "-q"], check=True)
    subprocess.run([*git, "add", "."], check=True)
    subprocess.run([*git, "commit", "-q", "-m", "one file"], check=True)
    for root, dirs, files in os.walk(path):
        for name in [root, *(os.path.join(root, n) for n in dirs + files)]:
            os.lchown(name, NOBODY.pw_uid, NOBODY.pw_gid)


# Each case: the C++ file in the checkout, and whether the check passes on it.
FORMATS = [
    pytest.param("int main() { return 0; }\n", 0, id="formatted"),
    pytest.param("int  main( ) {return 0;}\n", 1, id="not formatted"),
]


@pytest.mark.skipif(not AS_ROOT, reason="needs root, to own a checkout by another user")
@pytest.mark.parametrize("source, status", FORMATS)
def test_format_check_as_root_on_a_checkout_of_another_user(shared_dir, source, status):
    checkout_of_another_user(shared_dir / "checkout", source)
    run = subprocess.run(["bash", str(shared_dir / "checkout" / "scripts" / "check-format.sh")],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == status, run.stderr
    assert "dubious ownership" not in run.stderr
    assert "git lists no C++ files" not in run.stderr


def readable_copy(shared_dir, name):
    """A copy of a script that another user can read: the checkout may lie where only its owner
    may enter (root's home, a folder made by mktemp -d)."""
    copy = shared_dir / "scripts" / name
    copy.parent.mkdir(mode=0o755, exist_ok=True)
    shutil.copy(TOP / "scripts" / name, copy)
    copy.chmod(0o755)
    return str(copy)


def as_user(user):
    """The command line that runs a command as this user: as it is, or as nobody."""
    if user == "nobody":
        return [shutil.which("setpriv"), f"--reuid={NOBODY.pw_uid}", f"--regid={NOBODY.pw_gid}",
                "--clear-groups"]
    return []


def namespaces_for(user):
    """Whether this user may have a /tmp of its own here (chroots and some containers forbid the
    user namespace that a user other than root needs)."""
    probe = ["unshare", "--mount", "true"] if user == "root" else \
        ["unshare", "--user", "--map-root-user", "--mount", "true"]
    return subprocess.run([*as_user(user), *probe], capture_output=True).returncode == 0


# Each case: what the command does in /tmp, the status it ends with and what the check must name.
LEFT_BEHIND = [
    pytest.param("mkdir /tmp/$NAME.d; rmdir /tmp/$NAME.d", 0, [], id="cleans up after itself"),
    pytest.param("touch /tmp/$NAME", 0, ["/tmp/$NAME"], id="leaves a file"),
    pytest.param("mkdir -p /tmp/.X11-unix; touch /tmp/.X11-unix/X$NAME", 0,
                 ["/tmp/.X11-unix/X$NAME"], id="leaves an X socket"),
    pytest.param("exit 3", 3, [], id="fails"),
]


@pytest.mark.parametrize("user", ["root", "nobody"] if AS_ROOT else ["this user"])
@pytest.mark.parametrize("command, status, named", LEFT_BEHIND)
def test_private_tmp_names_only_what_the_command_left(shared_dir, user, command, status, named):
    # Another program writes the shared /tmp while the command runs: it is never named.
    name = shared_dir.name + "-left"
    other = shared_dir / "by-another-program"
    script = f"NAME={name}; {command}; sleep 0.3"
    run = subprocess.Popen([*as_user(user), readable_copy(shared_dir, "private-tmp.sh"), "bash",
                            "-c", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    other.write_text("a file of another program's")
    _, err = run.communicate(timeout=60)
    named = [n.replace("$NAME", name) for n in named]
    if namespaces_for(user):  # what is left fails the run
        assert run.returncode == (1 if named else status), err
        listed = err.split("private-tmp: left behind in /tmp:\n", 1)[-1].split() if named else []
        assert listed == named, err
        assert not any(Path(n).exists() for n in named), "a private /tmp's file in the shared one"
    else:  # the shared /tmp: what is new is only reported, and the command's status kept
        assert run.returncode == status, err
        for n in named:
            assert n in err and Path(n).exists(), err
            Path(n).unlink()
    assert str(other) not in err


# Each case: who runs the script, with which release, and the status and message it must give
# before it does anything else.
DEBIAN_RUNS = [
    pytest.param("nobody", "trixie", 1, "test-on-debian: this needs root", id="not root"),
    pytest.param("root", "jessie", 2, "usage: ", id="a release it does not know"),
]


@pytest.mark.parametrize("user, release, status, message", DEBIAN_RUNS)
def test_test_on_debian_refuses_before_it_starts(shared_dir, user, release, status, message):
    if user == "root" and not AS_ROOT:
        pytest.skip("runs as root")
    run = subprocess.run([*(as_user(user) if AS_ROOT else []), "bash",
                          readable_copy(shared_dir, "test-on-debian.sh"), release],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == status, run.stderr
    assert run.stderr.startswith(message), run.stderr


def fake_dpkg_query(path, packages, others=0):
    """A dpkg-query that lists these packages as installed, each as (name, what it provides),
    then `others` packages of no desktop (a desktop has thousands: more than a pipe holds)."""
    listing = path / "dpkg-list"
    listing.write_text("".join(f"ii |{name}|{provides}\n" for name, provides in packages) +
                       "".join(f"ii |lib{i}|\n" for i in range(others)))
    script = path / "dpkg-query"
    script.write_text(f"#!/bin/bash\ncat {listing}\n")
    script.chmod(0o755)


# The packages of a machine that has the suite's tools and nothing of a desktop, as this CI's has.
TEST_TOOLS = [("xvfb", ""), ("openbox", "x-session-manager, x-window-manager"),
              ("xfwm4", "x-window-manager"), ("weston", ""), ("sway", ""),
              ("gnome-shell", ""), ("kwin-wayland", ""), ("xfce4-settings", ""), ("orca", "")]

# Each case: the environment, the packages beyond the suite's tools, and what has-desktop.sh says
# (None: no desktop).
DESKTOPS = [
    pytest.param({}, [], None, id="the suite's tools alone"),
    pytest.param({"DISPLAY": ":0"}, [], "a graphical session, DISPLAY=:0", id="an X session"),
    pytest.param({"WAYLAND_DISPLAY": "wayland-0"}, [], "a graphical session, WAYLAND_DISPLAY=wayland-0",
                 id="a Wayland session"),
    pytest.param({"XDG_SESSION_TYPE": "wayland"}, [],
                 "a graphical session, XDG_SESSION_TYPE=wayland", id="over ssh into a session"),
    pytest.param({"XDG_SESSION_TYPE": "tty"}, [], None, id="a text console"),
    pytest.param({}, [("gdm3", "x-display-manager")], "a desktop's package, gdm3",
                 id="a display manager"),
    pytest.param({}, [("xfce4-session", "x-session-manager")],
                 "a desktop's package, xfce4-session", id="a desktop without a display manager"),
    pytest.param({}, [("task-xfce-desktop", "")], "a desktop's package, task-xfce-desktop",
                 id="a desktop task"),
    pytest.param({}, [("gnome-session-bin", "")], "a desktop's package, gnome-session-bin",
                 id="GNOME's session beside its shell"),
]


@pytest.mark.parametrize("env, packages, said", DESKTOPS)
def test_has_desktop_tells_a_desktop_from_a_machine_with_test_tools(tmp_path, env, packages, said):
    bin_dir = tool_dir(tmp_path / "bin", ["bash", "awk", "cat"])
    fake_dpkg_query(bin_dir, TEST_TOOLS + packages)
    run = subprocess.run(["bash", str(TOP / "scripts" / "has-desktop.sh")],
                         env={"PATH": str(bin_dir), **env}, capture_output=True, text=True,
                         timeout=60)
    assert run.stderr == ""
    assert (run.returncode, run.stdout.strip()) == ((0, said) if said else (1, ""))


def test_has_desktop_reads_a_desktops_whole_package_list(tmp_path):
    """A display manager listed before thousands of other packages, as on a desktop: found, however
    long the rest of the list."""
    bin_dir = tool_dir(tmp_path / "bin", ["bash", "awk", "cat"])
    fake_dpkg_query(bin_dir, [("gdm3", "x-display-manager")], others=50000)
    run = subprocess.run(["bash", str(TOP / "scripts" / "has-desktop.sh")],
                         env={"PATH": str(bin_dir)}, capture_output=True, text=True, timeout=60)
    assert (run.returncode, run.stdout.strip()) == (0, "a desktop's package, gdm3"), run.stderr


def test_has_desktop_finds_none_on_this_ci_machine():
    """CI runs the suite on its own machine: were it taken for a desktop, the suite would run in a
    private system of its own there, and CI would not test the machine's own set-up."""
    if os.environ.get("CI") != "true":
        pytest.skip("a developer's machine may well be a desktop")
    run = subprocess.run(["bash", str(TOP / "scripts" / "has-desktop.sh")], capture_output=True,
                         text=True, timeout=60, env={k: v for k, v in os.environ.items()
                                                     if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
    assert run.returncode == 1, run.stdout


# Each case: whether the user has a sudo, and the lines the test command must end with. The user
# is nobody when the tests run as root.
DESKTOP_RUNS = [
    pytest.param(False, [
        "test: running the suite in a private Debian system needs root; this user is not root and "
        "there is no sudo.",
        "Run it as root (sudo $TEST), or run MIXER_TEST_HERE=1 $TEST, which installs the suite's "
        "tools on this machine itself."], id="no sudo"),
    pytest.param(True, [], id="sudo"),
]


@pytest.mark.parametrize("has_sudo, said", DESKTOP_RUNS)
def test_test_command_on_a_desktop_installs_nothing_and_hands_over(shared_dir, has_sudo, said):
    # The scripts beside a stand-in for the private system's run, which records its arguments. The
    # set-up has only the list of what making that system needs, which the machine has (git and
    # wget): the build's lists are missing altogether, so reaching them would fail the run.
    for name in ("test.sh", "has-desktop.sh", "lib/root.sh", "setup.sh", "packages/private"):
        readable_copy(shared_dir, name)
    private = shared_dir / "scripts" / "test-on-debian.sh"
    private.write_text(f"#!/bin/bash\necho \"$*\" > {shared_dir / 'private-run'}\n")
    private.chmod(0o755)
    bin_dir = tool_dir(shared_dir / "bin", ["bash", "dirname", "id", "cat", "awk", "sed"])
    installed = bin_dir / "dpkg-query"
    installed.write_text("#!/bin/bash\nprintf 'install ok installed'\n")
    installed.chmod(0o755)
    if has_sudo:
        fake_sudo(bin_dir, password_needed=False)
        (bin_dir / "fake-apt").write_text('#!/bin/bash\nexec "$@"\n')
        (bin_dir / "fake-apt").chmod(0o755)
    test = str(shared_dir / "scripts" / "test.sh")
    run = subprocess.run([*(as_user("nobody") if AS_ROOT else []), shutil.which("bash"), test],
                         env={"PATH": str(bin_dir), "DISPLAY": ":0", "HOME": str(shared_dir)},
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60,
                         start_new_session=True)
    lines = run.stdout.splitlines()
    assert lines[0] == ("test: this machine is a desktop (a graphical session, DISPLAY=:0): the "
                        "suite runs in a private Debian system, and installs none of its tools here")
    if has_sudo:
        assert run.returncode == 0, run.stderr
        assert (shared_dir / "private-run").read_text() == "--worktree\n"
    else:
        assert run.returncode == 1
        assert run.stderr.splitlines() == [line.replace("$TEST", test) for line in said]
        assert not (shared_dir / "private-run").exists()
