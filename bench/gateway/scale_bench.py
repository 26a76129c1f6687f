#!/usr/bin/python3
"""The gateway at the scale of a city, all on 127.0.0.1: 1,000, 10,000 and 100,000 cabinets, a
hundred to a TCP line, numbered 1 to 100 on each line and named in the site by their ids (1 to
N), each line a cabinet emulator process of its own, polled every 30 s (no line saturated), the gateway
publishing into Debian's mosquitto and a libmosquitto subscriber of every state
(bench_mqtt_subscriber). For each size:
  - the time from the gateway's start until its Modbus port listens, and until every cabinet's
    first state has reached the subscriber;
  - over a minute of steady polling: the gateway's CPU, the messages a second, the time from a
    reply's arrival (the state's last_exchange) to the subscriber's receipt, p50 and p99; the
    broker's CPU, its resident memory (every cabinet's state retained) and a state's size;
  - every state published received (the gateway's count at its exit against the subscriber's),
    and every reply's state (no cabinet's replies count jumps from one state to its next);
  - the broker restarted: the time from the gateway's reconnection until every cabinet's state
    has reached the subscriber again;
  - the gateway's resident memory per cabinet, against a site of 10.
  scale_bench.py BUILD [CABINETS...]   (BUILD: a native build without sanitizers)
"""
import datetime
import os
import pwd
import random
import re
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1]
SIZES = [int(a) for a in sys.argv[2:]] or [1000, 10000, 100000]
PER_LINE = 100
POLL = int(os.environ.get("SCALE_POLL", 30))       # s: a line carries 100 exchanges in well under 30 s
WARM_UP = float(os.environ.get("SCALE_WARM_UP", 40))    # s after every first state: the start's burst is over
WINDOW = float(os.environ.get("SCALE_WINDOW", 60))     # s of steady polling measured
GATEWAY = os.path.join(BUILD, "tools/gateway/toran_gateway")
EMULATOR = os.path.join(BUILD, "tools/cabinet_emulator/cabinet_emulator")
SUBSCRIBER = os.path.join(BUILD, "bench/gateway/bench_mqtt_subscriber")
WORK = tempfile.mkdtemp(prefix="scale_bench_")
HZ = os.sysconf("SC_CLK_TCK")
PROCESSES = []

# A thousand emulators and the gateway's thousand lines need more descriptors than a shell's.
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def start(name, args, stdin=subprocess.DEVNULL, stdout=None):
    out = stdout if stdout is not None else open(os.path.join(WORK, name + ".log"), "w")
    p = subprocess.Popen(args, stdin=stdin, stdout=out, stderr=subprocess.STDOUT if stdout is None
                         else subprocess.DEVNULL, text=True)
    PROCESSES.append(p)
    return p


def stop(p, seconds=30):
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(seconds)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def stop_all():
    for p in PROCESSES:
        if p.poll() is None:
            p.kill()
            p.wait()


TAKEN = set()


def free_port():
    """A port below the system's ephemeral range (where no outgoing connection of the gateway's
    thousand lines takes it), free now and not handed out before in this run: an emulator binds
    it only after the next one's port is chosen."""
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        ephemeral = int(f.read().split()[0])
    while True:
        port = random.randrange(10000, ephemeral)
        if port in TAKEN:
            continue
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
        TAKEN.add(port)
        return port


def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def wait_until(test, seconds, step=0.05):
    end = time.time() + seconds
    while time.time() < end:
        if test():
            return True
        time.sleep(step)
    return False


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / HZ


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


class Broker:
    def __init__(self):
        self.port = free_port()
        self.conf = os.path.join(WORK, "broker.conf")
        with open(self.conf, "w") as f:
            # No persistence: a restart forgets every retained state. Nothing queued is dropped.
            f.write("listener %d 127.0.0.1\npersistence false\nallow_anonymous true\n"
                    "max_queued_messages 0\nmax_inflight_messages 0\nuser %s\n"
                    % (self.port, pwd.getpwuid(os.geteuid()).pw_name))
        self.process = None
        self.starts = 0

    def start(self):
        self.starts += 1
        self.process = start("broker_%d" % self.starts, ["/usr/sbin/mosquitto", "-c", self.conf])
        if not wait_until(lambda: listening(self.port), 10):
            raise SystemExit("the broker does not listen")

    def restart(self):
        stop(self.process)
        self.start()


class Subscriber:
    def __init__(self, port, filter_):
        self.p = start("subscriber", [SUBSCRIBER, str(port), filter_], stdin=subprocess.PIPE,
                       stdout=subprocess.PIPE)

    def ask(self, command):
        self.p.stdin.write(command + "\n")
        self.p.stdin.flush()
        return self.p.stdout.readline().split()

    def report(self):
        f = self.ask("report")
        return {"states": int(f[0]), "gaps": int(f[1]), "cabinets": int(f[2]), "marked": int(f[3]),
                "marked_last": float(f[4]), "latencies": int(f[5]), "p50": float(f[6]),
                "p99": float(f[7]), "bytes": int(f[8])}

    def close(self):
        self.p.stdin.write("quit\n")
        self.p.stdin.flush()
        self.p.wait(10)


def write(name, text):
    path = os.path.join(WORK, name)
    with open(path, "w") as f:
        f.write(text)
    return path


class Site:
    """N cabinets, a hundred to a line, each line an emulator process listening on its port."""

    def __init__(self, cabinets, broker):
        self.cabinets, self.prefix = cabinets, "bench/scale%d" % cabinets
        self.emulators = []
        objects = []
        lines = (cabinets + PER_LINE - 1) // PER_LINE
        for line in range(lines):
            port = free_port()
            text = []
            # As on a city's lines: each line's cabinets numbered and addressed from 1, the
            # site's name of each its id.
            for i in range(min(PER_LINE, cabinets)):
                n = line * PER_LINE + i + 1
                if n > cabinets:
                    break
                text.append("[object]\nname = C%d\nnumber = %d\naddress = %d\n" % (n, i + 1, i + 1))
                objects.append("[object]\nname = C%d\nnumber = %d\nid = %d\naddress = %d\n"
                               "poll = %d\nlink = tcp 127.0.0.1:%d\n" % (n, i + 1, n, i + 1, POLL, port))
            conf = write("site%d_line%d.conf" % (cabinets, line), "".join(text))
            self.emulators.append(start("site%d_emulator%d" % (cabinets, line),
                                        [EMULATOR, conf, "--listen", "tcp:127.0.0.1:%d" % port]))
            self.emulators[-1].port = port
        for e in self.emulators:
            if not wait_until(lambda: listening(e.port), 30):
                raise SystemExit("an emulator does not listen")
        self.modbus = free_port()
        # Modbus has 247 units: the cabinets past them are polled and published, with no unit.
        self.conf = write("site%d.conf" % cabinets,
                          "[gateway]\nlisten = 127.0.0.1:%d\nmqtt = mqtt://127.0.0.1:%d\n"
                          "mqtt.client_id = scale%d\nmqtt.topic_prefix = %s\n%s"
                          % (self.modbus, broker.port, cabinets, self.prefix,
                             "".join(objects)))
        self.runs = 0

    def start_gateway(self):
        self.runs += 1
        self.log = os.path.join(WORK, "gateway%d_%d.log" % (self.cabinets, self.runs))
        began = time.time()
        self.gateway = start("gateway%d_%d" % (self.cabinets, self.runs), [GATEWAY, self.conf])
        listened = wait_until(lambda: listening(self.modbus), 600, 0.01)
        return (time.time() - began) if listened else float("nan")

    def stop_gateway(self):
        stop(self.gateway, 60)
        with open(self.log, errors="replace") as f:
            text = f.read()
        published = re.findall(r"mqtt: published (\d+) states", text)
        connected = re.findall(r"^(\d\d:\d\d:\d\d\.\d\d\d)  mqtt: connected", text, re.M)
        return (int(published[-1]) if published else None), connected

    def close(self):
        for e in self.emulators:
            stop(e)


def at_today(hms):
    t = datetime.datetime.strptime(hms, "%H:%M:%S.%f").time()
    return datetime.datetime.combine(datetime.date.today(), t).timestamp()


def settle(sub):
    """Waits until the subscriber has taken everything the broker holds for it."""
    last = -1
    while True:
        now = sub.report()["states"]
        if now == last:
            return
        last = now
        time.sleep(1)


def measure(cabinets, broker, base_rss):
    broker.restart()  # its retained states this size's alone
    site = Site(cabinets, broker)
    row = {"cabinets": cabinets, "lines": len(site.emulators)}
    # Run 1: the start, the steady polling, every state received.
    sub = Subscriber(broker.port, site.prefix + "/+/state")
    time.sleep(1)
    began = time.time()
    row["listen"] = site.start_gateway()
    wait_until(lambda: sub.report()["cabinets"] >= cabinets, 600, 0.1)
    row["first_states"] = time.time() - began
    time.sleep(WARM_UP)
    sub.ask("measure")
    pid, bpid = site.gateway.pid, broker.process.pid
    r0 = sub.report()
    c0, b0, t0, n0 = cpu_seconds(pid), cpu_seconds(bpid), time.time(), r0["states"]
    time.sleep(WINDOW)
    c1, b1, t1, r = cpu_seconds(pid), cpu_seconds(bpid), time.time(), sub.report()
    row["cpu"] = 100 * (c1 - c0) / (t1 - t0)
    row["broker_cpu"] = 100 * (b1 - b0) / (t1 - t0)
    row["state_bytes"] = (r["bytes"] - r0["bytes"]) / max(1, r["states"] - n0)
    row["broker_rss"] = rss_kb(bpid)
    row["rate"] = (r["states"] - n0) / (t1 - t0)
    row["p50"], row["p99"], row["replies"] = r["p50"], r["p99"], r["latencies"]
    row["rss"] = rss_kb(pid)
    published, _ = site.stop_gateway()
    settle(sub)
    r = sub.report()
    row["published"], row["received"], row["gaps"] = published, r["states"], r["gaps"]
    sub.close()
    # Run 2: the broker restarted under a running gateway.
    sub = Subscriber(broker.port, site.prefix + "/+/state")
    time.sleep(1)
    site.start_gateway()
    wait_until(lambda: sub.report()["cabinets"] >= cabinets, 600, 0.1)
    time.sleep(5)
    sub.ask("mark")
    broker.restart()
    wait_until(lambda: sub.report()["marked"] >= cabinets, 120, 0.1)
    r = sub.report()
    _, connected = site.stop_gateway()
    row["republish"] = (r["marked_last"] - at_today(connected[-1])
                        if r["marked"] >= cabinets and len(connected) >= 2 else float("nan"))
    sub.close()
    site.close()
    row["per_cabinet"] = (row["rss"] - base_rss) / (cabinets - 10) if base_rss else float("nan")
    return row


def base_memory(broker):
    site = Site(10, broker)
    site.start_gateway()
    time.sleep(5)
    rss = rss_kb(site.gateway.pid)
    site.stop_gateway()
    site.close()
    return rss


# A SIGTERM stops what was started too (the finally below).
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
try:
    broker = Broker()
    broker.start()
    base = base_memory(broker)
    print("gateway at scale: cabinets on TCP lines of %d to emulators, polled every %d s, "
          "published to mosquitto, over %d s" % (PER_LINE, POLL, WINDOW), flush=True)
    print("    %9s %6s %9s %9s %6s %8s %8s %8s %11s %6s %10s %7s %7s %8s %8s" % (
        "cabinets", "lines", "listen s", "states s", "CPU %", "msg/s", "p50 ms", "p99 ms",
        "received", "gaps", "republish", "KB/cab", "broker%", "broker", "state B"), flush=True)
    for n in SIZES:
        row = measure(n, broker, base)
        print("    %9d %6d %9.2f %9.1f %6.1f %8.0f %8.1f %8.1f %11s %6d %10.2f %7.1f %7.1f %7dM %8.0f" % (
            n, row["lines"], row["listen"], row["first_states"], row["cpu"], row["rate"],
            row["p50"], row["p99"],
            "all" if row["published"] == row["received"] else "%s/%s" % (row["received"],
                                                                       row["published"]),
            row["gaps"], row["republish"], row["per_cabinet"], row["broker_cpu"],
            row["broker_rss"] // 1024, row["state_bytes"]), flush=True)
finally:
    stop_all()
    shutil.rmtree(WORK, ignore_errors=True)
