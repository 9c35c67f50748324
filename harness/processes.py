"""Waiting for something to happen, and ending a process with every process it started."""
import os
import subprocess
import time

import psutil


class TimedOut(AssertionError):
    """What was waited for did not happen in time: a test that meets it fails."""


def wait_for(predicate, timeout, what, interval=0.02):
    """predicate()'s first true result within timeout seconds; raises TimedOut when there is
    none. predicate is tried once more at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimedOut(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def tree(pid):
    """The process pid and all its descendants, as psutil processes; empty when it has ended."""
    try:
        root = psutil.Process(pid)
        return [root] + root.children(recursive=True)
    except psutil.NoSuchProcess:
        return []


def ended(process):
    """Whether a psutil process has ended: it is gone (its pid free or another process's now), or
    a zombie that only waits for its parent to collect its status. An orphan's parent is init,
    which collects in its own time (seconds, on some machines): a tree is ended once its processes
    are, not once init has got round to them."""
    try:
        return not process.is_running() or process.status() == psutil.STATUS_ZOMBIE
    except psutil.NoSuchProcess:
        return True


def _wait_ended(procs, timeout):
    """The processes of procs that have not ended within timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        alive = [p for p in procs if not ended(p)]
        if not alive or time.monotonic() > deadline:
            return alive
        time.sleep(0.005)


def end_tree(proc, timeout=10):
    """Ends a process (a Popen or a pid) and every process it started, by process id: SIGTERM,
    then SIGKILL for what is still there after timeout seconds. A Popen is waited for; so are the
    test's own other children among them, and the rest is left to its parents."""
    procs = tree(proc.pid if isinstance(proc, subprocess.Popen) else proc)
    for p in procs:
        try:
            p.terminate()
        except psutil.NoSuchProcess:
            pass
    for p in _wait_ended(procs, timeout):
        try:
            p.kill()
        except psutil.NoSuchProcess:
            pass
    _wait_ended(procs, timeout)
    own = proc.pid if isinstance(proc, subprocess.Popen) else None
    children = []
    for p in procs:
        try:
            if p.pid != own and p.ppid() == os.getpid():
                children.append(p)
        except psutil.NoSuchProcess:
            pass
    psutil.wait_procs(children, timeout=timeout)
    if isinstance(proc, subprocess.Popen):
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
