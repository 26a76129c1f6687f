#!/usr/bin/python3
"""toran_gateway as a process: the signals that must not end it (SIGHUP reads the unchanged
site file again), and the exchange log's file
opened so that no name given to it can be turned against another file. A pymodbus client shows
the gateway still serving; its threads and descriptors are read from /proc.

  gateway_process_test.py GATEWAY WORK_DIR
"""
import os
import signal
import stat
import subprocess
import sys
import time

from pymodbus.client import ModbusTcpClient

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_helpers import Run, descriptors, free_port, threads  # noqa: E402

GATEWAY, WORK = sys.argv[1:3]
run = Run(WORK, errors=Exception)

port = free_port()
site = run.write("site.conf", "[gateway]\nlisten = 127.0.0.1:%d\n[object]\nname = A\n"
                 "number = 1\naddress = 01\npoll = 1\n" % port)


def served():
    c = ModbusTcpClient("127.0.0.1", port=port, timeout=3)
    try:
        return c.connect() and not c.read_input_registers(48, 1, slave=1).isError()
    finally:
        c.close()


def settled():
    """The gateway has seen every client of served() go."""
    log = run.log("gateway")
    return log.count(" connected (") == log.count(" disconnected")


# --- SIGHUP, SIGUSR1, SIGUSR2, SIGALRM: never fatal ---------------------------------------
gateway = run.start("gateway", [GATEWAY, site, "--exchange-log", run.path("exchange.log")])
run.wait_for("the gateway serving", served, 10)
run.wait_for("the gateway without clients", settled, 5)
before = threads(gateway.pid), descriptors(gateway.pid)
names = {signal.SIGHUP: "reload: the site file taken", signal.SIGUSR1: "SIGUSR1 ignored",
         signal.SIGUSR2: "SIGUSR2 ignored", signal.SIGALRM: "SIGALRM ignored"}
for _ in range(3):
    for number in names:
        gateway.send_signal(number)
        time.sleep(0.05)
run.wait_for("a log line for each signal",
             lambda: all(n in run.log("gateway") for n in names.values()), 5)
if gateway.poll() is not None:
    run.fail("the gateway ended on a signal, exit code %r" % gateway.returncode)
else:
    run.wait_for("the gateway serving after the signals", served, 5)
    run.wait_for("the gateway without clients again", settled, 5)
    run.expect("the gateway's threads and descriptors after the signals",
               (threads(gateway.pid), descriptors(gateway.pid)), before)
    run.expect("the gateway's exit code on SIGTERM after the signals", run.stop(gateway), 0)
    if "gateway: stopped" not in run.log("gateway"):
        run.fail("the gateway's log does not end with its stop")



# --- the exchange log: no link followed, a new file 0640 less the umask -------------------
def run_briefly(name, log, umask=None):
    p = run.start(name, [GATEWAY, site, "--exchange-log", log, "--seconds", "0.5"],
                  umask=umask)
    try:
        p.wait(15)
    except subprocess.TimeoutExpired:
        run.fail(name + ": the gateway did not end")
        run.stop(p, signal.SIGKILL)
    return p.returncode


with open(run.path("victim"), "w") as f:
    f.write("a file the gateway must not touch\n")
os.symlink(run.path("victim"), run.path("link.exchange"))
os.link(run.path("victim"), run.path("hard.exchange"))
for name, log, why in [("symlink", run.path("link.exchange"), "a symbolic link (not followed)"),
                       ("hard_link", run.path("hard.exchange"), "other name(s) (hard links)")]:
    run.expect("the exit code with the exchange log at a " + name, run_briefly(name, log), 2)
    if why not in run.log(name):
        run.fail("the gateway does not say why the exchange log at a %s is refused: %r" %
                 (name, run.log(name)))
with open(run.path("victim")) as f:
    run.expect("the link's target after the refusals", f.read(),
               "a file the gateway must not touch\n")
for umask, mode in [(0o022, 0o640), (0o077, 0o600), (0o000, 0o640)]:
    log = run.path("new_%03o.exchange" % umask)
    run.expect("the exit code with a new exchange log, umask %03o" % umask,
               run_briefly("new_%03o" % umask, log, umask), 0)
    run.expect("a new exchange log's mode under umask %03o" % umask,
               oct(stat.S_IMODE(os.stat(log).st_mode)), oct(mode))
# An exchange log that is there already is emptied and written anew.
with open(run.path("old.exchange"), "w") as f:
    f.write("an earlier run's line\n" * 1000)
run.expect("the exit code with an existing exchange log",
           run_briefly("old", run.path("old.exchange")), 0)
with open(run.path("old.exchange")) as f:
    text = f.read()
if "an earlier run's line" in text or "request" not in text:
    run.fail("the existing exchange log was not written anew: %r" % text[:200])

run.finish()
