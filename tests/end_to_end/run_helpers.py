"""Shared by the end-to-end scripts: a run's folder and its failures, the processes it starts
(each stopped on the way out), free ports of 127.0.0.1 and what /proc tells of a process."""
import atexit
import os
import shutil
import signal
import socket
import subprocess
import sys
import time


class Run:
    """wait_for's test asked every so many seconds (every); an exception of the errors it raises
    (a read while the process is not yet there) counts as not yet."""

    def __init__(self, work, errors=(), every=0.1):
        self.work, self.errors, self.every = work, errors, every
        # Each run starts from an empty folder: a broker's saved sessions of an earlier run
        # would change what this one sees.
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        self.failures = []
        self.processes = []
        atexit.register(self.stop_all)
        # A SIGTERM (ctest's timeout, say) stops what was started, too.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    def fail(self, what):
        print("FAIL: " + what, flush=True)
        self.failures.append(what)

    def check(self, what, ok):
        if not ok:
            self.fail(what)

    def expect(self, what, got, want):
        if got != want:
            self.fail("%s: %r, expected %r" % (what, got, want))

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, text, mode=None):
        path = self.path(name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        if mode is not None:
            os.chmod(path, mode)
        return path

    def log(self, name):
        try:
            with open(self.path(name + ".log"), encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def start(self, name, args, env=None, umask=None, stdin=False):
        """stdin: a pipe the test writes to (else none)."""
        out = open(self.path(name + ".log"), "w")
        p = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT,
                             stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                             env=dict(os.environ, **env) if env else None,
                             preexec_fn=(lambda: os.umask(umask)) if umask is not None else None)
        self.processes.append(p)
        return p

    def stop(self, p, sig=signal.SIGTERM, seconds=10):
        if p.poll() is None:
            # A process the test froze with SIGSTOP would keep the signal pending.
            p.send_signal(signal.SIGCONT)
            p.send_signal(sig)
            try:
                p.wait(seconds)
            except subprocess.TimeoutExpired:
                self.fail("pid %d did not end within %d s of signal %d" % (p.pid, seconds, sig))
                p.kill()
                p.wait()
        return p.returncode

    def stop_all_but(self, keep):
        for p in self.processes:
            if p is not keep and p.poll() is None:
                self.stop(p)

    def stop_all(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()

    def wait_for(self, what, test, seconds):
        end = time.time() + seconds
        while time.time() < end:
            try:
                if test():
                    return True
            except self.errors:
                pass
            time.sleep(self.every)
        self.fail(what + ": not within %g s" % seconds)
        return False

    def finish(self):
        self.stop_all()
        if self.failures:
            print("%d failure(s)" % len(self.failures))
            raise SystemExit(1)
        print("all passed")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def threads(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(next(l for l in f if l.startswith("Threads:")).split()[1])


def descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))
