#!/usr/bin/python3
"""toran_gateway as a process: the signals that must not end it (SIGHUP reads the unchanged
site file again), and the exchange log's file
opened so that no name given to it can be turned against another file. A pymodbus client shows
the gateway still serving; its threads and descriptors are read from /proc.

  gateway_process_test.py GATEWAY WORK_DIR
"""
import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time

from pymodbus.client import ModbusTcpClient

GATEWAY, WORK = sys.argv[1:3]
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
failures = []
processes = []


def fail(what):
    print("FAIL: " + what, flush=True)
    failures.append(what)


def expect(what, got, want):
    if got != want:
        fail("%s: %r, expected %r" % (what, got, want))


def path(name):
    return os.path.join(WORK, name)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_log(name):
    with open(path(name + ".log"), encoding="utf-8", errors="replace") as f:
        return f.read()


def wait_for(what, test, seconds):
    end = time.time() + seconds
    while time.time() < end:
        try:
            if test():
                return True
        except Exception:  # a read while the gateway is not yet there
            pass
        time.sleep(0.1)
    fail(what + ": not within %d s" % seconds)
    return False


def start(name, args, umask=None):
    log = open(path(name + ".log"), "w")
    p = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                         preexec_fn=(lambda: os.umask(umask)) if umask is not None else None)
    processes.append(p)
    return p


def stop(p, sig=signal.SIGTERM):
    if p.poll() is None:
        p.send_signal(sig)
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            fail("pid %d did not end within 10 s of signal %d" % (p.pid, sig))
            p.kill()
            p.wait()
    return p.returncode


def threads(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(next(l for l in f if l.startswith("Threads:")).split()[1])


def descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


port = free_port()
site = path("site.conf")
with open(site, "w") as f:
    f.write("[gateway]\nlisten = 127.0.0.1:%d\n[object]\nname = A\nnumber = 1\naddress = 01\n"
            "poll = 1\n" % port)


def served():
    c = ModbusTcpClient("127.0.0.1", port=port, timeout=3)
    try:
        return c.connect() and not c.read_input_registers(48, 1, slave=1).isError()
    finally:
        c.close()


def settled():
    """The gateway has seen every client of served() go."""
    log = read_log("gateway")
    return log.count(" connected (") == log.count(" disconnected")


try:
    # --- SIGHUP, SIGUSR1, SIGUSR2, SIGALRM: never fatal ---------------------------------------
    gateway = start("gateway", [GATEWAY, site, "--exchange-log", path("exchange.log")])
    wait_for("the gateway serving", served, 10)
    wait_for("the gateway without clients", settled, 5)
    before = threads(gateway.pid), descriptors(gateway.pid)
    names = {signal.SIGHUP: "reload: the site file taken", signal.SIGUSR1: "SIGUSR1 ignored",
             signal.SIGUSR2: "SIGUSR2 ignored", signal.SIGALRM: "SIGALRM ignored"}
    for _ in range(3):
        for number in names:
            gateway.send_signal(number)
            time.sleep(0.05)
    wait_for("a log line for each signal", lambda: all(n in read_log("gateway") for n in
                                                       names.values()), 5)
    if gateway.poll() is not None:
        fail("the gateway ended on a signal, exit code %r" % gateway.returncode)
    else:
        wait_for("the gateway serving after the signals", served, 5)
        wait_for("the gateway without clients again", settled, 5)
        expect("the gateway's threads and descriptors after the signals",
               (threads(gateway.pid), descriptors(gateway.pid)), before)
        expect("the gateway's exit code on SIGTERM after the signals", stop(gateway), 0)
        if "gateway: stopped" not in read_log("gateway"):
            fail("the gateway's log does not end with its stop")

    # --- the exchange log: no link followed, a new file 0640 less the umask -------------------
    def run_briefly(name, log, umask=None):
        p = start(name, [GATEWAY, site, "--exchange-log", log, "--seconds", "0.5"], umask)
        try:
            p.wait(15)
        except subprocess.TimeoutExpired:
            fail(name + ": the gateway did not end")
            stop(p, signal.SIGKILL)
        return p.returncode

    with open(path("victim"), "w") as f:
        f.write("a file the gateway must not touch\n")
    os.symlink(path("victim"), path("link.exchange"))
    os.link(path("victim"), path("hard.exchange"))
    for name, log, why in [("symlink", path("link.exchange"), "a symbolic link (not followed)"),
                           ("hard_link", path("hard.exchange"), "other name(s) (hard links)")]:
        expect("the exit code with the exchange log at a " + name, run_briefly(name, log), 2)
        if why not in read_log(name):
            fail("the gateway does not say why the exchange log at a %s is refused: %r" %
                 (name, read_log(name)))
    with open(path("victim")) as f:
        expect("the link's target after the refusals", f.read(), "a file the gateway must not touch\n")
    for umask, mode in [(0o022, 0o640), (0o077, 0o600), (0o000, 0o640)]:
        log = path("new_%03o.exchange" % umask)
        expect("the exit code with a new exchange log, umask %03o" % umask,
               run_briefly("new_%03o" % umask, log, umask), 0)
        expect("a new exchange log's mode under umask %03o" % umask,
               oct(stat.S_IMODE(os.stat(log).st_mode)), oct(mode))
    # An exchange log that is there already is emptied and written anew.
    with open(path("old.exchange"), "w") as f:
        f.write("an earlier run's line\n" * 1000)
    expect("the exit code with an existing exchange log", run_briefly("old", path("old.exchange")), 0)
    with open(path("old.exchange")) as f:
        text = f.read()
    if "an earlier run's line" in text or "request" not in text:
        fail("the existing exchange log was not written anew: %r" % text[:200])
finally:
    for p in processes:
        if p.poll() is None:
            p.kill()
            p.wait()

print("gateway as a process: %d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
