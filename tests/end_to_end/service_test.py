#!/usr/bin/python3
"""toran_gateway as systemd runs it: the notify protocol on a NOTIFY_SOCKET that this test reads
(READY=1 once the servers listen, STATUS= with the counts, WATCHDOG=1 from the loop, and none
while the process is stopped with SIGSTOP), and the log as the journal reads it (a priority
prefix on every line and no time when JOURNAL_STREAM names standard output; the time and no
prefix otherwise). Everything on 127.0.0.1 and in WORK_DIR.

  service_test.py GATEWAY CABINET_EMULATOR WORK_DIR
"""
import os
import re
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_helpers import Run, free_port  # noqa: E402

GATEWAY, EMULATOR, WORK = sys.argv[1:4]
run = Run(WORK)


class Manager:
    """The service manager's end of the notify protocol: a datagram socket of its own."""

    def __init__(self, name):
        self.path = run.path(name)
        if os.path.exists(self.path):
            os.unlink(self.path)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.socket.bind(self.path)

    def receive(self, until):
        """The next message before the monotonic time until, as {key: value}; None: none came."""
        self.socket.settimeout(max(0.01, until - time.monotonic()))
        try:
            data = self.socket.recv(4096)
        except socket.timeout:
            return None
        return dict(line.split("=", 1) for line in data.decode().split("\n") if "=" in line)

    def messages(self, seconds):
        """Every message that comes within the time, each as (time received, {key: value})."""
        got = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            fields = self.receive(end)
            if fields is None:
                break
            got.append((time.monotonic(), fields))
        return got

    def first(self, key, seconds):
        """The first message with the key within the time (those before it are dropped)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            fields = self.receive(end)
            if fields is not None and key in fields:
                return fields
        return None


cabinet_port, gateway_port, dead_port = free_port(), free_port(), free_port()
run.write("cabinets.conf", "[object]\nname = One\nnumber = 1\naddress = 01\n")
site = run.write("site.conf", """[gateway]
listen = 127.0.0.1:%d
[object]
name = One
number = 1
address = 01
poll = 1
link = tcp 127.0.0.1:%d
[object]
name = Two
number = 2
address = 02
poll = 1
failure_limit = 1
reply_timeout = 300
link = tcp 127.0.0.1:%d
""" % (gateway_port, cabinet_port, dead_port))

run.start("emulator", [EMULATOR, run.path("cabinets.conf"), "--listen",
                       "tcp:127.0.0.1:%d" % cabinet_port])
# --- the notify protocol and the watchdog --------------------------------------------------
manager = Manager("notify.sock")
log_path = run.path("journal.log")
log = open(log_path, "w")
stat = os.fstat(log.fileno())
environment = dict(os.environ, NOTIFY_SOCKET=manager.path, WATCHDOG_USEC="400000",
                   JOURNAL_STREAM="%d:%d" % (stat.st_dev, stat.st_ino))
gateway = subprocess.Popen([GATEWAY, site], stdout=log, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL, env=environment)
run.processes.append(gateway)

ready = manager.first("READY", 20)
if ready is None:
    run.fail("no READY=1 from the gateway")
else:
    try:  # the servers listen by the time the manager hears READY=1
        socket.create_connection(("127.0.0.1", gateway_port), timeout=2).close()
    except OSError as e:
        run.fail("READY=1 came, but the Modbus server does not take a client: %s" % e)
    if not re.fullmatch(r"\d of 2 cabinets online, 0 Modbus clients", ready.get("STATUS", "")):
        run.fail("the status with READY=1: %r" % ready.get("STATUS"))

# A client and the one cabinet that answers show in the status.
client = socket.create_connection(("127.0.0.1", gateway_port), timeout=2)
want = "1 of 2 cabinets online, 1 Modbus client"
seen = []
end = time.monotonic() + 10
while want not in seen and time.monotonic() < end:
    fields = manager.receive(end)
    if fields and "STATUS" in fields:
        seen.append(fields["STATUS"])
if want not in seen:
    run.fail("no STATUS=%s within 10 s, only %r" % (want, seen))

beats = [t for t, f in manager.messages(2) if f.get("WATCHDOG") == "1"]
if len(beats) < 6:  # a beat every 200 ms, half the watchdog's 400 ms
    run.fail("%d WATCHDOG=1 in 2 s, at least 6 expected" % len(beats))

# A stopped gateway stops its beats (the manager would restart it), and starts again.
gateway.send_signal(signal.SIGSTOP)
manager.messages(0.3)  # what was sent just before the stop
silent = [f for _, f in manager.messages(1.5) if f.get("WATCHDOG") == "1"]
if silent:
    run.fail("%d WATCHDOG=1 from a stopped gateway" % len(silent))
gateway.send_signal(signal.SIGCONT)
if manager.first("WATCHDOG", 3) is None:
    run.fail("no WATCHDOG=1 after SIGCONT")
client.close()

gateway.terminate()
stopping = manager.first("STOPPING", 10)
if stopping is None:
    run.fail("no STOPPING=1 at SIGTERM")
if gateway.wait(10) != 0:
    run.fail("exit code %r after SIGTERM" % gateway.returncode)
log.close()

# --- the journal's log: a priority on each line, no time -----------------------------------
with open(log_path, encoding="utf-8") as f:
    lines = f.read().splitlines()
unmarked = [l for l in lines if not re.match(r"<[3-7]>\S", l)]
if unmarked or not lines:
    run.fail("lines for the journal without a priority: %r" % unmarked[:3])
timed = [l for l in lines if re.match(r"<\d>\d\d:\d\d:\d\d\.\d{3}", l)]
if timed:
    run.fail("lines for the journal with their own time: %r" % timed[:3])
if not any(l.startswith("<4>line tcp 127.0.0.1:%d" % dead_port) for l in lines):
    run.fail("the cabinet's line that cannot connect is no warning: %r" % lines)
if not any(l.startswith("<6>modbus: listening") for l in lines):
    run.fail("the server's start is no info line: %r" % lines)

# --- on a terminal (or a file that is not the journal): the time, no prefix -----------------
plain = subprocess.run([GATEWAY, site, "--seconds", "1.5"], capture_output=True, text=True,
                       env=dict(os.environ, JOURNAL_STREAM="1:1"), timeout=30)
lines = plain.stdout.splitlines()
untimed = [l for l in lines if not re.match(r"\d\d:\d\d:\d\d\.\d{3}  [^<]", l)]
if untimed or not lines:
    run.fail("lines outside the journal without their time, or with a prefix: %r" % untimed[:3])

run.finish()
