#!/usr/bin/python3
"""toran_gateway's Modbus server against clients that would lock the others out, with real
clients nobody here wrote (Debian's pymodbus and mbpoll) that must still be served: clients that
trickle a request one byte a second, hundreds of silent connections from many addresses and from
the real client's own, 20,000 connections opened and closed and a client writing in a loop (the
log's size and its count of what it left out). The gateway's threads and descriptors are read
from /proc. All on 127.0.0.1 and the rest of 127.0.0.0/8, each client from an address of its
own where it matters.

  gateway_crowd_test.py GATEWAY WORK_DIR
"""
import os
import re
import resource
import select
import socket
import struct
import subprocess
import sys
import threading
import time

from pymodbus.client import ModbusTcpClient

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_helpers import Run, descriptors, free_port, threads  # noqa: E402

GATEWAY, WORK = sys.argv[1:3]
run = Run(WORK, errors=Exception)
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))


def adu(unit, pdu, transaction=0x1234):
    return struct.pack(">HHHB", transaction, 0, len(pdu) + 1, unit) + pdu


READ = adu(1, b"\x04\x00\x30\x00\x01")  # unit 1's fault code, one input register


def connect(source, port, timeout=5):
    s = socket.socket()
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def closed_by_server(s):
    """Whether the gateway has closed this connection (without waiting)."""
    try:
        if not select.select([s], [], [], 0)[0]:
            return False
        return s.recv(300, socket.MSG_DONTWAIT) == b""
    except (ConnectionResetError, BrokenPipeError):
        return True
    except BlockingIOError:
        return False


def exchange(s):
    s.sendall(READ)
    data = b""
    while len(data) < 11:
        chunk = s.recv(300)
        if not chunk:
            break
        data += chunk
    return data


def source(block, i):
    """An address of its own for client i of a block: 127.B.x.y."""
    return "127.%d.%d.%d" % (block, i // 250, i % 250 + 1)


class Gateway:
    def __init__(self, name, settings=""):
        self.name, self.port = name, free_port()
        conf = run.write(name + ".conf",
                         "[gateway]\nlisten = 127.0.0.1:%d\n%s[object]\nname = A\nnumber = 1\n"
                         "address = 01\npoll = 1\n" % (self.port, settings))
        self.process = run.start(name, [GATEWAY, conf])
        self.made = 0  # the connections this test opened to it, pymodbus's and mbpoll's too
        run.wait_for(name + " serving", self.served_by_pymodbus, 10)
        run.wait_for(name + " without clients", self.settled, 5)
        self.before = threads(self.process.pid), descriptors(self.process.pid)

    def served_by_pymodbus(self):
        c = ModbusTcpClient("127.0.0.1", port=self.port, timeout=3)
        try:
            if not c.connect():
                return False
            self.made += 1
            return c.read_input_registers(48, 1, slave=1).registers == [0]
        finally:
            c.close()

    def served_by_mbpoll(self):
        self.made += 1
        out = subprocess.run(["mbpoll", "-m", "tcp", "-p", str(self.port), "-a", "1", "-t", "3",
                              "-r", "49", "-c", "1", "-o", "3", "-1", "127.0.0.1"],
                             capture_output=True, text=True, timeout=20).stdout
        return re.findall(r"^\[49\]:\s+(-?\d+)", out, re.M) == ["0"]

    def settled(self):
        return descriptors(self.process.pid) == self.before[1] if hasattr(self, "before") else \
            run.log(self.name).count(" connected (") == run.log(self.name).count(" disconnected")

    def check_real_clients(self, what, rounds=3):
        for i in range(rounds):
            if not self.served_by_pymodbus():
                run.fail("%s: pymodbus not served (round %d)" % (what, i + 1))
            if not self.served_by_mbpoll():
                run.fail("%s: mbpoll not served (round %d)" % (what, i + 1))

    def check_nothing_kept(self, what):
        """Once every client is gone: the threads and descriptors of before."""
        run.wait_for(what + ": the gateway's descriptors back to %d" % self.before[1],
                     lambda: descriptors(self.process.pid) == self.before[1], 10)
        run.expect(what + ": the gateway's threads", threads(self.process.pid), self.before[0])


# --- 1. 64 clients trickling a request one byte a second --------------------------------
# Each from an address of its own, so that only max_clients (64) holds them; each one the
# gateway closes comes back at once, as a client that will not give up does.
g = Gateway("trickle")
tricklers = [{"source": source(1, i), "socket": None, "sent": 0, "closed": 0} for i in range(64)]
whole = 0
stop_trickling = threading.Event()

def trickle():
    global whole
    while not stop_trickling.is_set():
        for t in tricklers:
            try:
                if t["socket"] is None:
                    t["socket"], t["sent"] = connect(t["source"], g.port), 0
                if closed_by_server(t["socket"]):
                    raise ConnectionResetError
                t["socket"].send(READ[t["sent"]:t["sent"] + 1])
                t["sent"] += 1
                if t["sent"] == len(READ):
                    whole += 1
                    raise ConnectionResetError
            except (OSError, ConnectionResetError):
                if t["socket"] is not None:
                    t["socket"].close()
                    t["closed"] += 1
                t["socket"] = None
        stop_trickling.wait(1)

trickler = threading.Thread(target=trickle)
trickler.start()
time.sleep(1)
g.check_real_clients("while 64 clients trickle")
run.wait_for("every trickling client closed by the gateway",
             lambda: all(t["closed"] >= 1 for t in tricklers), 20)
g.check_real_clients("while 64 clients trickle, after each was closed")
stop_trickling.set()
trickler.join()
run.expect("trickled requests that became whole", whole, 0)
for t in tricklers:
    if t["socket"] is not None:
        t["socket"].close()
if not re.search(r"client 127\.1\.0\.\d+:\d+ sent [1-9] byte\(s\) of a request and not the rest "
                 r"within 2000 ms: closed", run.log("trickle")):
    run.fail("the log does not say that a trickling client was closed at the frame limit")
g.check_nothing_kept("after the tricklers")
run.expect("the trickle gateway's exit code", run.stop(g.process), 0)

# --- 2. silent connections: 300 from as many addresses, 64 from the real client's ---------
g = Gateway("silent")
# A client that has been served keeps its place while others that never sent a request can
# make room.
regular = connect("127.0.5.1", g.port)
run.expect("the regular client's first reply", len(exchange(regular)), 11)
g.made += 1
silent = [connect(source(2, i), g.port) for i in range(300)]
g.made += len(silent)
# Until the gateway has taken every connection from the queue of the listening socket, the
# last of them are open without being its clients.
run.wait_for("at most 63 of the 300 silent connections open beside the regular client",
             lambda: sum(not closed_by_server(s) for s in silent) <= 63, 15)
if descriptors(g.process.pid) > g.before[1] + 64:
    run.fail("the gateway holds %d descriptors with 64 clients, %d with none" %
             (descriptors(g.process.pid), g.before[1]))
g.check_real_clients("with 300 silent connections")
run.expect("the regular client's reply after 300 silent connections", len(exchange(regular)), 11)
# 64 silent connections from 127.0.0.1, the real clients' own address: at most 8 of them
# stay (max_clients_per_address), and the real clients are still served.
own = [connect("127.0.0.1", g.port) for _ in range(64)]
g.made += len(own)
run.wait_for("at most 8 silent connections from 127.0.0.1 left open",
             lambda: sum(not closed_by_server(s) for s in own) <= 8, 10)
g.check_real_clients("with 64 silent connections from the same address")
log = run.log("silent")
for pattern in [r"closed to admit 127\.2\.\d+\.\d+:\d+: no whole request in [\d.]+ s, 64 clients, the limit",
                r"closed to admit 127\.0\.0\.1:\d+: no whole request in [\d.]+ s, 8 clients from "
                r"127\.0\.0\.1, the limit per address"]:
    if not re.search(pattern, log):
        run.fail("the log does not say: " + pattern)
if re.search(r"client 127\.0\.5\.1:\d+ closed", log):
    run.fail("the regular client was closed to admit a silent one")
for s in silent + own + [regular]:
    s.close()
g.check_nothing_kept("after the silent connections")

# --- 3. 20,000 connections opened and closed: the log bounded, nothing uncounted ----------
# From 100 addresses in turn, so that the closed connections' ports do not run out; a
# pymodbus client served meanwhile.
lines_before = len(run.log("silent").splitlines())
flooding = threading.Event()
unserved = []

def poll_meanwhile():
    while flooding.is_set():
        if not g.served_by_pymodbus():
            unserved.append(time.time())
        time.sleep(0.2)

flooding.set()
poller = threading.Thread(target=poll_meanwhile)
poller.start()
for i in range(20000):
    try:
        connect(source(3, i % 100), g.port).close()
    except OSError as e:
        run.fail("connection %d of the 20,000: %s" % (i, e))
        break
    g.made += 1
flooding.clear()
poller.join()
if unserved:
    run.fail("pymodbus was not served %d time(s) during the 20,000 connections" % len(unserved))

def accounted():
    """The client events the log shows or counts as left out."""
    lines = run.log("silent").splitlines()
    shown = sum(1 for l in lines if re.match(r"\S+  client \S+ (?!unit )", l))
    left_out = sum(int(n) for n in re.findall(r"modbus: (\d+) more line\(s\) about clients left out",
                                              "\n".join(lines)))
    return shown + left_out

# Each connection made is two events: connected, and closed with its reason.
run.wait_for("every connection's two events logged or counted as left out",
             lambda: accounted() == 2 * g.made, 25)
run.expect("the events logged or counted", accounted(), 2 * g.made)
flood_lines = len(run.log("silent").splitlines()) - lines_before
if flood_lines > 1000:
    run.fail("%d log lines for 20,000 connections opened and closed" % flood_lines)
print("20,000 connections: %d log lines, %d bytes of log in all" %
      (flood_lines, os.path.getsize(run.path("silent.log"))), flush=True)
g.check_nothing_kept("after the 20,000 connections")

# --- 4. a client writing in a loop: the same bound, every write logged or counted --------
writer = connect("127.0.6.1", g.port)
write = adu(1, b"\x06\x00\x00\x00\x02")  # mode 2, dispatcher
for i in range(1000):
    writer.sendall(write)
    reply = b""
    while len(reply) < 12:
        chunk = writer.recv(300)
        if not chunk:
            break
        reply += chunk
    if reply != write:
        run.fail("write %d of 1000: the reply %r" % (i + 1, reply))
        break
writer.close()

def writes_accounted():
    log = run.log("silent")
    return (len(re.findall(r"client 127\.0\.6\.1:\d+ unit 1: write taken", log)) +
            sum(int(n) for n in re.findall(r"(\d+) write taken", log)))

run.wait_for("every write of the 1000 logged or counted as left out",
             lambda: writes_accounted() == 1000, 25)
run.expect("the writes logged or counted", writes_accounted(), 1000)
shown = len(re.findall(r"unit 1: write taken", run.log("silent")))
if shown > 100:
    run.fail("%d log lines for 1000 writes in a loop" % shown)
run.expect("the silent gateway's exit code", run.stop(g.process), 0)

run.finish()
