#!/usr/bin/python3
"""The gateway's MQTT figures, all on 127.0.0.1 with Debian's mosquitto and a paho-mqtt
subscriber:
  1. one gateway with 1,000 emulated cabinets (ten cabinet emulators of 100 on TCP polled every
     10 s, and a hundred of 10 polled every second): the time from a reply's arrival (the state's last_exchange, stamped when reply
     decoding took it) to the subscriber's receipt, p50 and p99; messages per second; the CPU
     of the gateway and of the broker; the CPU the MQTT client costs the gateway per message
     (the gateway with it against the same gateway without it, run beside it over the same
     window) against the floor, a plain
     libmosquitto publisher of the same messages (captured here) as fast as it can
     (bench_mqtt_floor), run right after;
  2. ten such gateways into one mosquitto, polled every 10 s: every state published arrives
     (the subscriber's count against each gateway's own), and the broker's CPU.
  mqtt_bench.py BUILD [SECONDS]    (BUILD: a native build without sanitizers)
"""
import collections
import datetime
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "end_to_end"))
from mqtt_helpers import Broker, Run, free_port, listening  # noqa: E402

import paho.mqtt.client as mqtt  # noqa: E402

BUILD = sys.argv[1]
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 30
GATEWAY = os.path.join(BUILD, "tools/gateway/toran_gateway")
FLOOR = os.path.join(BUILD, "bench/gateway/bench_mqtt_floor")
EMULATOR = os.path.join(BUILD, "tools/cabinet_emulator/cabinet_emulator")
run = Run(tempfile.mkdtemp(prefix="mqtt_bench_"))
HZ = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The CPU time of every thread of the process, in nanoseconds as the scheduler counts it
    (/proc's ticks of 10 ms are too coarse for a client that costs a few per second)."""
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that has just ended
    except FileNotFoundError:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / HZ
    return total / 1e9


class Subscriber:
    """Counts states per prefix and, for each state that follows a reply, the time from the
    reply's arrival to its receipt here."""

    def __init__(self, port, filters):
        self.lock = threading.Lock()
        self.count = collections.Counter()  # prefix -> states received
        self.total = 0
        self.latencies = []
        self.replies = {}  # topic -> the replies count last seen
        self.measuring = False
        self.captured = collections.deque(maxlen=4000)  # (topic, payload) of the last states
        self.c = mqtt.Client(client_id="bench-subscriber-%d" % time.time_ns(), clean_session=True)
        self.c.max_inflight_messages_set(1000)
        self.c.on_connect = lambda c, u, f, rc: [c.subscribe(t, 1) for t in filters]
        self.c.on_message = self.on_message
        self.c.connect("127.0.0.1", port, 60)
        self.c.loop_start()

    def on_message(self, c, userdata, msg):
        now = time.time()
        with self.lock:
            self.total += 1
            if not msg.topic.endswith("/state"):
                return
            self.count[msg.topic.rsplit("/", 2)[0]] += 1
            self.captured.append((msg.topic, msg.payload))
            s = json.loads(msg.payload)
            replies = s.get("replies", 0)
            if replies > self.replies.get(msg.topic, replies) and self.measuring and s.get("last_exchange"):
                t = datetime.datetime.fromisoformat(s["last_exchange"]).timestamp()
                self.latencies.append(now - t)
            self.replies[msg.topic] = replies

    def close(self):
        self.c.disconnect()
        self.c.loop_stop()


def site(name, prefix, cabinets, lines, poll, with_mqtt=True):
    """A gateway's configuration and its emulators' (one a line), cabinets numbered from 1."""
    per = cabinets // lines
    objects, emulator_confs = "", []
    for line in range(lines):
        port = free_port()
        text = ""
        for i in range(per):
            n = line * per + i + 1
            text += "[object]\nname = C%d\nnumber = %d\naddress = %d\n" % (n, n, n)
            objects += ("[object]\nname = C%d\nnumber = %d\naddress = %d\npoll = %g\n"
                        "link = tcp 127.0.0.1:%d\n" % (n, n, n, poll, port))
        emulator_confs.append((run.write("%s_line%d.conf" % (name, line), text), port))
    # Modbus has 247 units: the cabinets past them are polled, and MQTT knows no such limit.
    units = "".join("unit.%d = none\n" % n for n in range(248, cabinets + 1))
    mqtt_lines = ("mqtt = mqtt://127.0.0.1:%d\nmqtt.client_id = %s\nmqtt.topic_prefix = %s\n"
                  % (broker.port, name, prefix)) if with_mqtt else ""
    conf = run.write(name + ".conf", "[gateway]\nlisten = 127.0.0.1:%d\n%s%s%s"
                     % (free_port(), units, mqtt_lines, objects))
    return conf, emulator_confs


def start_site(name, prefix, cabinets, lines, poll, with_mqtt=True):
    conf, emulators = site(name, prefix, cabinets, lines, poll, with_mqtt)
    for i, (c, port) in enumerate(emulators):
        run.start("%s_emulator%d" % (name, i), [EMULATOR, c, "--listen", "tcp:127.0.0.1:%d" % port])
    for _, port in emulators:
        run.wait_for("an emulator listening", lambda: listening(port), 10)
    return run.start(name, [GATEWAY, conf])


def published(name):
    """The states the gateway says it published, from its last line at its exit."""
    for line in run.log(name).splitlines():
        if "mqtt: published " in line:
            return int(line.split("mqtt: published ")[1].split()[0])
    return None


def floor(messages, in_flight=0, rounds=3):
    """The plain publisher's CPU per message and its rate, medians of rounds, for the messages
    captured (their topics moved under bench/plain, their payloads as the gateway wrote them)."""
    path = run.path("captured.txt")
    with open(path, "wb") as f:
        for topic, payload in messages:
            f.write(topic.replace("bench/one/", "bench/plain/", 1).encode() + b"\t" + payload + b"\n")
    got = []
    for _ in range(rounds):
        out = subprocess.run([FLOOR, str(broker.port), path, "20000", str(in_flight)],
                             capture_output=True, text=True, timeout=120).stdout.split()
        got.append((float(out[1]), float(out[2])))
    got.sort()
    return got[len(got) // 2]


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p / 100 * len(values)))] if values else float("nan")


# Messages the subscriber has not yet taken wait in the broker, none dropped.
broker = Broker(run, "broker", free_port(),
                "allow_anonymous true\nmax_queued_messages 0\nmax_inflight_messages 100\n")
broker.start()
print("machine: %d cores" % os.cpu_count(), flush=True)

# --- 1. one gateway, 1,000 cabinets --------------------------------------------------------
# A line carries one exchange at a time, one offer every 100 ms: ten lines of 100 polled every
# 10 s are as busy as lines get; a hundred lines of 10 polled every second carry ten times more.
for lines, poll in ((10, 10), (100, 1)):
    # The same gateway and cabinets without the MQTT client, beside it over the same window: a
    # client that costs a fraction of a percent of a core is the difference of the two, and
    # the machine's other work weighs on both alike.
    sub = Subscriber(broker.port, ["bench/one/+/state"])
    bare = start_site("floor_%d_%g" % (lines, poll), "bench/floor", 1000, lines, poll,
                      with_mqtt=False)
    gw = start_site("one_%d_%g" % (lines, poll), "bench/one", 1000, lines, poll)
    time.sleep(poll + 3)  # every cabinet's first exchange, then the steady polling
    g0, f0, b0 = cpu_seconds(gw.pid), cpu_seconds(bare.pid), cpu_seconds(broker.process.pid)
    t0, n0 = time.time(), sub.total
    sub.measuring = True
    time.sleep(SECONDS)
    sub.measuring = False
    g1, f1, b1 = cpu_seconds(gw.pid), cpu_seconds(bare.pid), cpu_seconds(broker.process.pid)
    t1, n1 = time.time(), sub.total
    floor_cpu = 100 * (f1 - f0) / (t1 - t0)
    run.stop(gw)
    lat = [x * 1000 for x in sub.latencies]
    print("mqtt: one gateway, 1000 cabinets on %d emulated TCP lines of %d, polled every %g s, "
          "over %.0f s" % (lines, 1000 // lines, poll, t1 - t0))
    print("    reply to subscriber: p50 %.1f ms, p99 %.1f ms (%d replies); %.0f messages/s"
          % (percentile(lat, 50), percentile(lat, 99), len(lat), (n1 - n0) / (t1 - t0)))
    print("    CPU of one core: the gateway %.2f%% (%.2f%% without the MQTT client), "
          "the broker %.1f%%" % (100 * (g1 - g0) / (t1 - t0), floor_cpu, 100 * (b1 - b0) / (t1 - t0)),
          flush=True)
    rate = (n1 - n0) / (t1 - t0)
    per_message = 1e6 * ((g1 - g0) / (t1 - t0) - floor_cpu / 100) / rate
    captured = list(sub.captured)
    plain_us, plain_rate = floor(captured)
    default_us, default_rate = floor(captured, 20)
    print("    the MQTT client's CPU per message: %.1f us; the floor, a plain libmosquitto publisher "
          "of the same messages at full speed with the gateway's settings: %.1f us (%.0f "
          "messages/s), ratio %.2f (the target: under 2); with the library's default of 20 in "
          "flight: %.1f us (%.0f messages/s), ratio %.2f"
          % (per_message, plain_us, plain_rate, per_message / plain_us, default_us, default_rate,
             per_message / default_us), flush=True)
    sub.close()
    run.stop_all_but(broker.process)

# --- 2. ten gateways of 1,000 cabinets into one broker ---------------------------------------
sub = Subscriber(broker.port, ["bench/+/+/state"])
names = ["site%d" % i for i in range(10)]
gateways = [start_site(n, "bench/" + n, 1000, 10, 10) for n in names]
time.sleep(13)
b0, t0, n0 = cpu_seconds(broker.process.pid), time.time(), sub.total
g0 = sum(cpu_seconds(g.pid) for g in gateways)
time.sleep(SECONDS)
b1, t1, n1 = cpu_seconds(broker.process.pid), time.time(), sub.total
g1 = sum(cpu_seconds(g.pid) for g in gateways)
for g in gateways:
    run.stop(g)
# What the subscriber has yet to take, then every gateway's count against the subscriber's.
last = -1
while last != sub.total:
    last = sub.total
    time.sleep(2)
lost = []
for n in names:
    p, got = published(n), sub.count["bench/" + n]
    if p is None or got != p:
        lost.append("%s published %s, the subscriber got %d" % (n, p, got))
print("mqtt: ten gateways of 1000 cabinets each (10,000), polled every 10 s, into one mosquitto, "
      "over %.0f s" % (t1 - t0))
print("    %.0f messages/s; CPU of one core: the broker %.1f%%, the ten gateways %.1f%% together"
      % ((n1 - n0) / (t1 - t0), 100 * (b1 - b0) / (t1 - t0), 100 * (g1 - g0) / (t1 - t0)))
print("    every state arrived: %s" % ("yes, %d" % sum(sub.count.values()) if not lost else
                                      "NO: " + "; ".join(lost)), flush=True)
sub.close()
run.finish()
