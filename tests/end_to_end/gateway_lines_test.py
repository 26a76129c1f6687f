#!/usr/bin/python3
"""toran_gateway's lines against peers that misbehave, all on 127.0.0.1: a peer that talks
without pause at loopback speed, one that sends a byte on each connection and hangs up, a
cabinet emulator frozen with SIGSTOP, a Modbus client writing one cabinet in a loop beside its
neighbour on the line, and a line too slow for its cabinets. The gateway's memory, CPU and
descriptors are read from /proc; its state through a pymodbus client.

  gateway_lines_test.py GATEWAY CABINET_EMULATOR WORK_DIR
"""
import os
import random
import signal
import socket
import subprocess
import sys
import threading
import time

from pymodbus.client import ModbusTcpClient

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_helpers import Run, descriptors  # noqa: E402

GATEWAY, EMULATOR, WORK = sys.argv[1:4]
run = Run(WORK, errors=Exception, every=0.2)


def free_port():
    """A port below the system's ephemeral range, where no outgoing connection takes it."""
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        ephemeral = int(f.read().split()[0])
    while True:
        port = random.randrange(10000, ephemeral)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
                return port
            except OSError:
                continue


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(next(l for l in f if l.startswith("VmRSS:")).split()[1])


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Peer:
    """Takes connections on a port of its own and does the same with each, on a thread."""

    def __init__(self, act):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.accepted = 0
        self.done = False
        self.act = act
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while not self.done:
            try:
                s, _ = self.listener.accept()
            except OSError:
                return
            self.accepted += 1
            try:
                self.act(self, s)
            except OSError:
                pass
            finally:
                s.close()


def babble(peer, s):
    noise = b"\x55" * 65536
    while not peer.done:
        s.sendall(noise)


def one_byte(peer, s):
    s.sendall(b"\x13")


babbler, hang_up = Peer(babble), Peer(one_byte)


def listening(name, args_of, said):
    """Starts the program on a free port, again on another while its port was taken."""
    for _ in range(5):
        port = free_port()
        p = run.start(name, args_of(port))
        end = time.time() + 10
        while time.time() < end and p.poll() is None and said not in run.log(name) \
                and "cannot listen" not in run.log(name):
            time.sleep(0.1)
        if said in run.log(name):
            return p, port
        run.stop(p)
        run.processes.remove(p)
    run.fail(name + " found no port to listen on")
    sys.exit(1)


def cabinet(n, extra=""):
    return "[object]\nname = C%d\nnumber = %d\naddress = %d\n%s" % (n, n, n, extra)


def on(port, poll=1, limit=1, gap=50):
    return ("poll = %s\nfailure_limit = %d\nreply_timeout = 300\ngap_limit = %d\n"
            "link = tcp 127.0.0.1:%d\n" % (poll, limit, gap, port))


# The slow line: 16 cabinets polled every second behind a gap limit of 1 s, so that a round of
# their turns takes 16 s, longer than the 11 s a poll and one retry allow.
SLOW = range(7, 23)
run.write("frozen.conf", cabinet(3) + cabinet(4))
run.write("shared.conf", cabinet(5) + cabinet(6))
run.write("slow.conf", "".join(cabinet(n) for n in SLOW))


def emulator(name):
    return listening(name, lambda port: [EMULATOR, run.path(name + ".conf"), "--listen",
                                         "tcp:127.0.0.1:%d" % port], "listening, serving")


(frozen, frozen_port), (shared, shared_port), (slow, slow_port) = (
    emulator("frozen"), emulator("shared"), emulator("slow"))
site = run.path("site.conf")
objects = (cabinet(1, on(babbler.port)) + cabinet(2, on(hang_up.port)) +
           cabinet(3, on(frozen_port)) + cabinet(4, on(frozen_port)) +
           cabinet(5, on(shared_port, poll=600, gap=20)) + cabinet(6, on(shared_port, gap=20)) +
           "".join(cabinet(n, on(slow_port, gap=1000)) for n in SLOW))


def write_site(gateway_port):
    with open(site, "w") as f:
        f.write("[gateway]\nlisten = 127.0.0.1:%d\n" % gateway_port + objects)
    return [GATEWAY, site]


write_site(free_port())
check_run = subprocess.run([GATEWAY, "--check", site], capture_output=True, text=True)
capacity = next((l for l in check_run.stdout.split("\n") if l.startswith("capacity:")), "")
run.check("--check's capacity line names the slow line's 16 cabinets as not served: %r"
          % capacity, "16 of 16 on tcp 127.0.0.1:%d" % slow_port in capacity)

gateway, gateway_port = listening("gateway", write_site, "modbus: listening")
client = ModbusTcpClient("127.0.0.1", port=gateway_port, timeout=3)
run.wait_for("the gateway listening", lambda: client.connect(), 10)


def no_link(unit):
    return bool(client.read_discrete_inputs(24, 1, slave=unit).bits[0])


def requests_of(log, n):
    return run.log(log).count("#%d C%d  <- request" % (n, n))


# Settled: the healthy cabinets answered, the babbling and the hanging-up lines reach the
# no-link fault as dead lines do.
run.wait_for("unit 6 online", lambda: not no_link(6), 15)
run.wait_for("unit 1 (the babbling line) without link", lambda: no_link(1), 15)
run.wait_for("unit 2 (the line that hangs up) without link", lambda: no_link(2), 15)

# A Modbus client writes cabinet 5 as fast as it can for 10 s: its neighbour on the line is
# still polled every second, not starved by the commands.
writer = ModbusTcpClient("127.0.0.1", port=gateway_port, timeout=3)
writer.connect()
neighbour_before = requests_of("shared", 6)
written, end = 0, time.time() + 10
while time.time() < end:
    writer.write_coil(0, written % 2 == 0, slave=5)
    written += 1
writer.close()
neighbour = requests_of("shared", 6) - neighbour_before
run.check("cabinet 6 requested %d times in 10 s while cabinet 5 was written %d times"
          % (neighbour, written), neighbour >= 5)
run.check("cabinet 5's writes went out too", requests_of("shared", 5) >= 5)

# From here on the memory and the descriptors must stay as they are (after the flood of writes,
# whose freed memory the sanitizers hold back for a while).
rss_before, fds_before = rss_kb(gateway.pid), descriptors(gateway.pid)

# The emulator of cabinets 3 and 4 frozen: both lose their link, the others stay; back again
# when it goes on.
run.wait_for("unit 3 online", lambda: not no_link(3), 10)
frozen.send_signal(signal.SIGSTOP)
run.wait_for("unit 3 without link while its emulator is frozen",
             lambda: no_link(3) and no_link(4), 15)
run.check("unit 6 online meanwhile", not no_link(6))
cpu_start, time_start = cpu_seconds(gateway.pid), time.time()
time.sleep(8)
cpu = (cpu_seconds(gateway.pid) - cpu_start) / (time.time() - time_start)
frozen.send_signal(signal.SIGCONT)
run.wait_for("unit 3 online again after its emulator went on",
             lambda: not no_link(3) and not no_link(4), 15)

# By now the slow line's last cabinets have waited longer than they may: not served, shown
# without link, and logged.
run.wait_for("a cabinet of the slow line not served",
             lambda: "not served: no request for" in run.log("gateway"), 20)

# What the bad peers cost: no spin, no growth, one short log line an event.
run.check("the gateway's CPU with a babbling and a hanging-up line: %.0f%% of a core"
          % (100 * cpu), cpu < 0.3)
rss_after, fds_after = rss_kb(gateway.pid), descriptors(gateway.pid)
run.check("memory grew from %d to %d kB" % (rss_before, rss_after), rss_after - rss_before < 16384)
run.check("descriptors went from %d to %d" % (fds_before, fds_after), fds_after <= fds_before + 2)
log = run.log("gateway")
lines_said = [l for l in log.split("\n") if " line tcp " in l or "served" in l]
longest = max(len(l) for l in lines_said)
run.check("the longest line of the gateway's log about its lines: %d characters" % longest,
          longest < 600)
run.check("the babbling line reported", "line babbles: " in log)
run.check("the line that hangs up was called %d times" % hang_up.accepted,
          2 <= hang_up.accepted <= 25)
run.check("the line that hangs up is never opened again at once",
          "tcp 127.0.0.1:%d: line lost: End of file; opening it again at once" % hang_up.port
          not in log)
said = sum(len(l) + 1 for l in lines_said)
run.check("the gateway's log about its lines is %d bytes" % said, said < 100000)
run.check("the gateway still runs", gateway.poll() is None)

client.close()
babbler.done = hang_up.done = True
run.finish()
