#!/usr/bin/python3
"""toran_gateway's MQTT client for about a minute under faults: a command every second (now and
then one the gateway must refuse), the broker restarted every 15 s, a line cut and restored.
Then what the README promises holds: every command is taken (or refused) exactly once, in the
gateway's log; every id is answered, with one answer at QoS 2 and at QoS 1 with one distinct
answer (QoS 1 may deliver an answer twice, identical, when the broker goes before it
acknowledged it); the cabinets report what they were last commanded, each line's loss and
return was published, and the gateway's memory stayed flat. Debian's mosquitto and paho-mqtt,
the native cabinet emulator; everything on 127.0.0.1, every process started and stopped here.

  mqtt_soak_test.py GATEWAY CABINET_EMULATOR WORK_DIR [SECONDS [QOS]]
"""
import collections
import json
import os
import random
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_helpers import Broker, Client, Run, free_port, listening  # noqa: E402

GATEWAY, EMULATOR, WORK = sys.argv[1:4]
SECONDS = float(sys.argv[4]) if len(sys.argv) > 4 else 60
QOS = int(sys.argv[5]) if len(sys.argv) > 5 else 1
run = Run(WORK)
PREFIX = "toran/soak"
CABINETS = (1, 2, 3)

broker_port, emulator_port = free_port(), free_port()
broker = Broker(run, "broker", broker_port, "allow_anonymous true\n")
broker.start()
objects = "".join("""[object]
name = Шкаф {n}
number = {n}
address = 0{n}
mode = dispatcher
poll = 1
failure_limit = 2
reply_timeout = 400
link = tcp 127.0.0.1:{port}

""".format(n=n, port=emulator_port) for n in CABINETS)
cabinets = run.write("cabinets.conf", objects)
conf = run.write("soak.conf", objects + """[gateway]
listen = 127.0.0.1:{mb}
mqtt = mqtt://127.0.0.1:{broker}
mqtt.client_id = gw-soak
mqtt.topic_prefix = {prefix}
mqtt.keep_alive = 5
mqtt.qos = {qos}
""".format(mb=free_port(), broker=broker_port, prefix=PREFIX, qos=QOS))


def start_emulator(n):
    p = run.start("emulator_%d" % n, [EMULATOR, cabinets, "--listen",
                                       "tcp:127.0.0.1:%d" % emulator_port])
    run.wait_for("the emulator listening", lambda: listening(emulator_port), 10)
    return p


emulator = start_emulator(1)
# Persistent sessions: what is published for them while they reconnect waits in the broker.
watcher = Client(broker_port, "soak-watcher", [PREFIX + "/#"], clean=False, qos=QOS)
commander = Client(broker_port, "soak-commander", clean=False, qos=QOS)
watcher.wait_connected()
commander.wait_connected()
# AddressSanitizer holds freed memory back (256 MB by default) to catch a use after free: with a
# small quarantine the resident size follows what the gateway keeps.
gateway = run.start("gateway", [GATEWAY, conf],
                    {"ASAN_OPTIONS": "quarantine_size_mb=2:thread_local_quarantine_size_kb=64"})
run.wait_for("the gateway online",
             lambda: watcher.last(PREFIX + "/gateway/gw-soak/status") == "online", 10)


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


rng = random.Random(7)
sent = {}        # id -> (cabinet, command)
last_taken = {}  # cabinet -> outputs of its last command that must be taken
memory = []      # (seconds, KiB)
events = []
start = time.time()
n = 0
cut = restored = None
next_restart = 15
while time.time() - start < SECONDS:
    now = time.time() - start
    n += 1
    cabinet = CABINETS[n % len(CABINETS)]
    ident = "c-%d" % n
    if n % 7 == 0:
        command = {"mode": 9, "id": ident}  # refused: out of range
    else:
        command = {"mode": 2, "outputs": [rng.randint(0, 1) for _ in range(3)], "id": ident}
        last_taken[cabinet] = command["outputs"]
    sent[ident] = (cabinet, command)
    # paho keeps a QoS 1 message published while the broker is away and sends it on return.
    commander.publish("%s/%d/set" % (PREFIX, cabinet), json.dumps(command))
    if now >= next_restart:
        events.append("broker restarted at %.0f s" % now)
        broker.stop()
        time.sleep(1)
        broker.start()
        next_restart += 15
    if cut is None and now >= 20:
        run.stop(emulator, signal.SIGKILL)
        cut = time.time()
        events.append("line cut at %.0f s" % now)
    if cut and restored is None and now >= 32:
        emulator = start_emulator(2)
        restored = time.time()
        events.append("line restored at %.0f s" % now)
    memory.append((now, rss_kib(gateway.pid)))
    time.sleep(max(0.0, 1.0 - ((time.time() - start) % 1.0)))
print("; ".join(events), flush=True)

# Every command answered: wait for the last ones, then each id with one distinct answer (and
# with one answer at QoS 2).
def answers():
    got = collections.defaultdict(list)
    for _, topic, payload, _ in watcher.messages[:]:
        if topic.endswith("/set/result"):
            try:
                got[json.loads(payload).get("id")].append(payload)
            except ValueError:
                run.fail("an answer that is not JSON: %r" % payload)
    return got


run.wait_for("an answer to every command", lambda: set(answers()) >= set(sent), 30)
time.sleep(3)
got = answers()
differing = {i: a for i, a in got.items() if len(set(a)) != 1}
twice = {i: len(a) for i, a in got.items() if len(a) != 1}
missing = set(sent) - set(got)
if differing:
    run.fail("ids answered with different answers: %r" % differing)
if twice and QOS == 2:
    run.fail("commands answered more than once at QoS 2: %r" % twice)
elif twice:
    print("answers that came twice, identical (QoS 1 allows it): %r" % twice, flush=True)
if missing:
    run.fail("commands never answered: %r" % sorted(missing))
log = run.log("gateway")
for ident, (cabinet, command) in sent.items():
    lines = re.findall(r'command on %s/%d/set id "%s" (taken|refused)' % (PREFIX, cabinet, ident), log)
    want = ["refused"] if command["mode"] == 9 else ["taken"]
    if lines != want:
        run.fail("the gateway's log for %s: %r, expected %r" % (ident, lines, want))
for _, topic, payload, _ in watcher.messages[:]:
    if topic.endswith("/set/result"):
        a = json.loads(payload)
        want = "refused" if sent.get(a.get("id"), (0, {}))[1].get("mode") == 9 else "taken"
        if a.get("result") != want:
            run.fail("the answer %r, expected %s" % (a, want))

# Nothing lost: each cabinet reports its last command; the line's loss and return published.
def reported(c):
    s = watcher.last_json("%s/%d/state" % (PREFIX, c)) or {}
    p = s.get("parameters", {})
    return [p.get(k, {}).get("value") for k in ("out1", "out2", "out3")]


for c in CABINETS:
    run.wait_for("cabinet %d reporting its last command %r" % (c, last_taken[c]),
                 lambda: reported(c) == last_taken[c], 10)
    statuses = [m[2] for m in watcher.on("%s/%d/status" % (PREFIX, c), start)]
    if "offline" not in statuses or statuses[-1] != "online":
        run.fail("cabinet %d's statuses during the soak: %r" % (c, statuses))
reconnections = log.count("(the broker kept the session)")
run.expect("the gateway's reconnections with its session kept", reconnections, broker.starts - 1)

# Memory flat: the last ten seconds against the ten after the warm-up.
early = [k for s, k in memory if 10 <= s < 20]
late = [k for s, k in memory if s >= SECONDS - 10]
if early and late:
    growth = max(late) - max(early)
    print("gateway memory: %d KiB at 10-20 s, %d KiB in the last 10 s (%+d KiB); every 5 s: %s"
          % (max(early), max(late), growth, " ".join(str(k) for s, k in memory[::5])), flush=True)
    if growth > 4096:
        run.fail("the gateway's memory grew by %d KiB" % growth)
print("QoS %d: %d commands, %d answers, %d broker starts"
      % (QOS, len(sent), sum(len(a) for a in got.values()), broker.starts), flush=True)
run.expect("the gateway's exit code on SIGTERM", run.stop(gateway), 0)
watcher.close()
commander.close()
run.finish()
