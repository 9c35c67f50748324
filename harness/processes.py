"""Waiting for something to happen, and ending a process with every process it started."""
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


def running(procs):
    """Those of procs (psutil processes) that still run; not a later process with the same pid. A
    zombie has ended: what it leaves is its parent's to reap, and one whose parent ended first is
    init's, which reaps in its own time."""
    alive = []
    for p in procs:
        try:
            if p.is_running() and p.status() != psutil.STATUS_ZOMBIE:
                alive.append(p)
        except psutil.NoSuchProcess:
            pass
    return alive


def end_tree(proc, timeout=10):
    """Ends a process (a Popen or a pid) and every process it started, by process id: SIGTERM,
    then SIGKILL for what is still there after timeout seconds. A Popen is waited for."""
    procs = tree(proc.pid if isinstance(proc, subprocess.Popen) else proc)
    for p in procs:
        try:
            p.terminate()
        except psutil.NoSuchProcess:
            pass
    deadline = time.monotonic() + timeout
    while (alive := running(procs)) and time.monotonic() < deadline:
        time.sleep(0.005)
    for p in alive:
        try:
            p.kill()
        except psutil.NoSuchProcess:
            pass
    deadline = time.monotonic() + timeout
    while running(alive) and time.monotonic() < deadline:
        time.sleep(0.005)
    if isinstance(proc, subprocess.Popen):
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
