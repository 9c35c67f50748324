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
    command it was given and reports success."""
    log = path.parent / "sudo.log"
    script = path / "sudo"
    script.write_text(f"""#!/bin/bash
if [[ "$1" == -n ]]; then {'echo "sudo: a password is required" >&2; exit 1' if password_needed else 'exit 0'}; fi
echo "$*" >> {log}
""")
    script.chmod(0o755)
    return log


def run_setup(work, path_dir, stdin=subprocess.DEVNULL):
    scripts = work / "scripts"
    scripts.mkdir(mode=0o755)
    shutil.copy(TOP / "scripts" / "setup.sh", scripts)
    (scripts / "debian-packages").write_text(f"# one package that no system has\n{MISSING}\n")
    for f in scripts.iterdir():
        f.chmod(0o755)
    as_other = as_user("nobody") if AS_ROOT else []
    env = {"PATH": str(path_dir), "HOME": str(work), "LANG": "C.UTF-8"}
    return subprocess.run([*as_other, shutil.which("bash"), str(scripts / "setup.sh")], env=env,
                          stdin=stdin, capture_output=True, text=True, timeout=60)


SETUP_TOOLS = ["bash", "dirname", "dpkg-query", "id", "cat"]

# Each case: whether the user has a sudo, whether it wants a password, and what setup must say.
CANNOT_INSTALL = [
    pytest.param(False, False, "setup: this user is not root and there is no sudo", id="no sudo"),
    pytest.param(True, True, "setup: sudo needs a password for this user and there is no terminal",
                 id="sudo asks for a password"),
]


@pytest.mark.parametrize("has_sudo, password_needed, reason", CANNOT_INSTALL)
def test_setup_says_what_is_needed(shared_dir, has_sudo, password_needed, reason):
    bin_dir = tool_dir(shared_dir / "bin", SETUP_TOOLS)
    log = fake_sudo(bin_dir, password_needed) if has_sudo else None
    run = run_setup(shared_dir, bin_dir)
    assert run.returncode == 1, run.stderr
    assert run.stderr.startswith(reason), run.stderr
    assert "Run this again as root, or give this user sudo rights" in run.stderr
    assert f"apt-get update && apt-get install --no-install-recommends {MISSING}" in run.stderr
    assert "command not found" not in run.stderr
    assert log is None or not log.exists()  # nothing was run through sudo


def test_setup_installs_through_sudo_when_it_may(shared_dir):
    bin_dir = tool_dir(shared_dir / "bin", SETUP_TOOLS)
    log = fake_sudo(bin_dir, password_needed=False)
    run = run_setup(shared_dir, bin_dir)
    assert run.returncode == 0, run.stderr
    assert run.stdout == f"setup: installing {MISSING}\n"
    ran = log.read_text().splitlines()
    assert ran[0].startswith("apt-get ") and ran[0].endswith(" update -qq")
    assert ran[1].startswith("env DEBIAN_FRONTEND=noninteractive apt-get ")
    assert ran[1].endswith(f"install -y -qq --no-install-recommends {MISSING}")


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
    run = subprocess.Popen([*as_user(user), str(TOP / "scripts" / "private-tmp.sh"), "bash", "-c",
                            script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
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
def test_test_on_debian_refuses_before_it_starts(user, release, status, message):
    if user == "root" and not AS_ROOT:
        pytest.skip("runs as root")
    run = subprocess.run([*(as_user(user) if AS_ROOT else []), "bash",
                          str(TOP / "scripts" / "test-on-debian.sh"), release],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == status, run.stderr
    assert run.stderr.startswith(message), run.stderr
