#!/usr/bin/python3
"""What the centre manages through toran_gateway's MQTT client, end to end: Debian's mosquitto
broker, mosquitto_pub and python3-paho-mqtt as the clients, the native cabinet emulator as the
cabinets on TCP, the journal read back with Python's own sqlite3. Everything on 127.0.0.1.
  1. a sun schedule pushed: taken with the digest of the file written, the cabinet following it
     in coordinated mode, its reported outputs those the schedule's next switches imply;
  2. a broken schedule refused with its lines, the file in force untouched; a schedule text
     pushed as it stands with mosquitto_pub -f;
  3. a group command answered once with every member; a group's state; a group's schedule;
  4. the events: a fault and an open door at the first reply, a mode changed, commands taken
     (over MQTT and from a Modbus client, with its address) and refused, schedules pushed and
     refused, a link lost and back with the door shut and the fault gone; each in SQLite and on
     the event topic; an acknowledgement closing one;
  5. the management requests, an unknown one among them;
  6. Home Assistant's discovery: published, again after homeassistant/status online and after
     a broker restart; a cabinet that left the site file taken away.

  mqtt_centre_test.py GATEWAY CABINET_EMULATOR WORK_DIR
"""
import hashlib
import json
import os
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_helpers import Broker, Client, Run, free_port, listening  # noqa: E402

GATEWAY, EMULATOR, WORK = sys.argv[1:4]
run = Run(WORK)
PREFIX = "toran/city"
broker_port, emulator_port, modbus_port = free_port(), free_port(), free_port()
broker = Broker(run, "broker", broker_port, "allow_anonymous true\n")
broker.start()

objects = """\
[object]
name = Школа № 5
number = 1
address = 01
poll = 1
failure_limit = 2
reply_timeout = 400
link = tcp 127.0.0.1:{emu}
group = feeder-7 district-north
cabinet.tamper = open

[object]
name = Парк Победы
number = 2
address = 02
poll = 1
failure_limit = 2
reply_timeout = 400
link = tcp 127.0.0.1:{emu}
group = feeder-7
cabinet.fault = 3

[object]
name = Сквер
number = 3
address = 03
poll = 1
failure_limit = 2
reply_timeout = 400
link = tcp 127.0.0.1:{emu}
""".format(emu=emulator_port)
gateway_section = """
[gateway]
listen = 127.0.0.1:{mb}
state_folder = state
mqtt = mqtt://127.0.0.1:{broker}
mqtt.client_id = gw-city
mqtt.topic_prefix = {prefix}
mqtt.discovery = homeassistant
""".format(mb=modbus_port, broker=broker_port, prefix=PREFIX)
os.makedirs(run.path("state"))
conf = run.write("city.conf", objects + gateway_section)
cabinets = run.write("cabinets.conf", objects)
emulator = run.start("emulator_1", [EMULATOR, cabinets, "--listen", "tcp:127.0.0.1:%d" % emulator_port])
run.wait_for("the emulator listening", lambda: listening(emulator_port), 10)

# A config this gateway's node published for a cabinet of an earlier site file: taken away.
old = subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker_port), "-q", "1", "-r",
                      "-t", "homeassistant/switch/toran_gw-city/99_output_1/config", "-m", "{}"])
watcher = Client(broker_port, "watcher", [PREFIX + "/#", "homeassistant/#"])
watcher.wait_connected()
gateway = run.start("gateway_1", [GATEWAY, conf])
run.wait_for("the gateway online", lambda: watcher.last(PREFIX + "/gateway/gw-city/status") == "online", 10)


def state(n):
    return watcher.last_json("%s/%d/state" % (PREFIX, n)) or {}


def value(n, key):
    return state(n).get("parameters", {}).get(key, {}).get("value")


def publish_file(topic, path):
    rc = subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker_port), "-q", "1",
                         "-t", topic, "-f", path], capture_output=True, timeout=20).returncode
    run.expect("mosquitto_pub -f " + path, rc, 0)


def answer(topic, since, seconds=10):
    run.wait_for("an answer on " + topic, lambda: watcher.on(topic, since), seconds)
    got = watcher.on(topic, since)
    if len(got) > 1:
        run.fail("%d answers on %s" % (len(got), topic))
    return json.loads(got[0][2]) if got else {}


run.wait_for("every cabinet's first reply", lambda: all(state(n).get("replies", 0) >= 1 for n in (1, 2, 3)), 15)

# --- 1. a sun schedule pushed ---------------------------------------------------------------
rules = "place 55.75 37.62\nutc_offset +3\ndusk sunset\ndawn sunrise\nnight 1 0 1\n"
t = time.time()
watcher.publish(PREFIX + "/1/schedule/set", json.dumps({"id": "s-1", "sun": rules, "coordinated": True}))
got = answer(PREFIX + "/1/schedule/result", t)
run.expect("the sun schedule's answer", (got.get("id"), got.get("result"), got.get("source")),
           ("s-1", "taken", "sun"))
pushed = run.path("state/schedules/1.bin")
with open(pushed, "rb") as f:
    run.expect("the answer's digest", got.get("digest"), hashlib.sha256(f.read()).hexdigest())


def following():
    s = watcher.last_json(PREFIX + "/1/schedule") or {}
    return s if s.get("following") and s.get("digest") == got.get("digest") else None


run.wait_for("cabinet 1 following its schedule", following, 15)
in_force = following() or {}
run.expect("the schedule's source", in_force.get("source"), "sun")
for k in (1, 2, 3):
    nxt = in_force.get("next", {}).get("output%d" % k, [])
    if k == 2:
        run.expect("output 2 never switches at night 1 0 1", nxt, [])
        continue
    if len(nxt) != 3:
        run.fail("output %d: %d next switches, expected 3" % (k, len(nxt)))
        continue
    # Off now when the next switch turns it on, and the other way round.
    want = 0 if nxt[0]["on"] else 1
    run.wait_for("output %d reported as the schedule has it" % k, lambda: value(1, "out%d" % k) == want, 10)
# The states go to the broker in batches (at most 80 ms after a change): waited for, as above.
run.wait_for("cabinet 1's mode reported as 1", lambda: value(1, "mode") == 1, 10)

# --- 2. a broken schedule refused; a text as it stands -------------------------------------
t = time.time()
watcher.publish(PREFIX + "/1/schedule/set", json.dumps({"id": "s-2", "text": "before 0 0 0\n15.06 25:00 1 1 1\n"}))
bad = answer(PREFIX + "/1/schedule/result", t)
run.expect("the broken schedule's answer", (bad.get("result"), bad.get("reason")), ("refused", "bad_schedule"))
run.expect("the broken schedule's mistake line", [m.get("line") for m in bad.get("mistakes", [])], [2])
with open(pushed, "rb") as f:
    run.expect("the file in force after a refusal", hashlib.sha256(f.read()).hexdigest(), got.get("digest"))

text = run.write("always.txt", "# the lights of output 2 only\nbefore 0 1 0\n")
t = time.time()
publish_file(PREFIX + "/3/schedule/set", text)
raw = answer(PREFIX + "/3/schedule/result", t)
run.expect("a text pushed as it stands", (raw.get("result"), raw.get("source")), ("taken", "text"))

# --- 3. groups -------------------------------------------------------------------------------
t = time.time()
watcher.publish(PREFIX + "/group/feeder-7/set", json.dumps({"id": "g-1", "mode": "dispatcher", "outputs": [1, 1, 0]}))
g = answer(PREFIX + "/group/feeder-7/set/result", t)
run.expect("the group's answer", (g.get("id"), [(r["number"], r["result"]) for r in g.get("results", [])]),
           ("g-1", [(1, "taken"), (2, "taken")]))
run.wait_for("both members dispatcher with outputs 1 1 0",
             lambda: all(value(n, "mode") == 2 and [value(n, "out%d" % k) for k in (1, 2, 3)] == [1, 1, 0]
                         for n in (1, 2)), 10)
run.expect("cabinet 3 untouched by the group", value(3, "set_mode"), 0)
run.wait_for("the group's state", lambda: (watcher.last_json(PREFIX + "/group/feeder-7/state") or {}).get(
    "outputs", {}).get("reported_on") == [2, 2, 0], 10)
grp = watcher.last_json(PREFIX + "/group/feeder-7/state") or {}
run.expect("the group's members and counts", (grp.get("members"), grp.get("online"), grp.get("faults")), ([1, 2], 2, 1))
t = time.time()
watcher.publish(PREFIX + "/group/nowhere/set", json.dumps({"mode": 1}))
run.expect("an unknown group", "error" in answer(PREFIX + "/group/nowhere/set/result", t), True)
t = time.time()
watcher.publish(PREFIX + "/group/district-north/schedule/set", json.dumps({"id": "gs", "text": "before 1 1 1\n"}))
gs = answer(PREFIX + "/group/district-north/schedule/result", t)
run.expect("a group's schedule", [(r["number"], r["answer"]["result"]) for r in gs.get("results", [])], [(1, "taken")])

# --- 4. the events ---------------------------------------------------------------------------
journal = run.path("state/journal.sqlite")


def kinds(cabinet):
    with sqlite3.connect(journal) as db:
        return [r[0] for r in db.execute("SELECT kind FROM events WHERE cabinet = ? ORDER BY id", (cabinet,))]


def topic_kinds(cabinet):
    return [json.loads(m[2])["kind"] for m in watcher.on("%s/%d/event" % (PREFIX, cabinet))]


for cabinet, kind in ((1, "door_opened"), (2, "fault_raised"), (1, "schedule_pushed"),
                      (1, "mode_changed"), (1, "command_taken")):
    run.wait_for("%s of cabinet %d in the journal" % (kind, cabinet), lambda: kind in kinds(cabinet), 10)
    run.wait_for("%s of cabinet %d on its topic" % (kind, cabinet), lambda: kind in topic_kinds(cabinet), 10)
# A Modbus client's write is journaled with its address.
from pymodbus.client import ModbusTcpClient  # noqa: E402
modbus = ModbusTcpClient("127.0.0.1", port=modbus_port, timeout=3)
modbus.connect()
run.expect("a Modbus write", modbus.write_register(0, 2, slave=3).isError(), False)
modbus.close()


def commands_by(cabinet):
    with sqlite3.connect(journal) as db:
        return [r[0] for r in db.execute("SELECT who FROM events WHERE cabinet = ? AND kind = 'command_taken'", (cabinet,))]


run.wait_for("the Modbus write journaled with its client", lambda: "modbus 127.0.0.1" in commands_by(3), 10)
run.stop(emulator)
for n in (1, 2):
    run.wait_for("link_lost of cabinet %d" % n, lambda: "link_lost" in kinds(n), 15)
# Back with cabinet 1's door shut and cabinet 2's fault gone.
repaired = run.write("repaired.conf", objects.replace("cabinet.tamper = open\n", "").replace("cabinet.fault = 3\n", ""))
emulator = run.start("emulator_2", [EMULATOR, repaired, "--listen", "tcp:127.0.0.1:%d" % emulator_port])
for cabinet, kind in ((2, "link_back"), (1, "door_closed"), (2, "fault_cleared"), (1, "schedule_refused")):
    run.wait_for("%s of cabinet %d in the journal" % (kind, cabinet), lambda: kind in kinds(cabinet), 15)
    run.wait_for("%s of cabinet %d on its topic" % (kind, cabinet), lambda: kind in topic_kinds(cabinet), 10)
watcher.publish(PREFIX + "/3/set", json.dumps({"id": "bad", "mode": 7}))
run.wait_for("command_refused of cabinet 3", lambda: "command_refused" in kinds(3), 10)

opened = watcher.last_json(PREFIX + "/2/events/open") or []
fault = [e for e in opened if e["kind"] == "fault_raised"]
run.expect("cabinet 2's open fault", len(fault), 1)
if fault:
    watcher.publish(PREFIX + "/2/event/ack", json.dumps({"id": fault[0]["id"], "by": "operator 5"}))
    run.wait_for("the fault no longer open",
                 lambda: all(e["id"] != fault[0]["id"] for e in watcher.last_json(PREFIX + "/2/events/open") or []), 10)
    with sqlite3.connect(journal) as db:
        row = db.execute("SELECT open, acknowledged_by FROM events WHERE id = ?", (fault[0]["id"],)).fetchone()
    run.expect("the acknowledged row", row, (0, "operator 5"))

# --- 5. the management requests --------------------------------------------------------------
def request(name, body):
    t = time.time()
    watcher.publish("%s/gateway/gw-city/request/%s" % (PREFIX, name), json.dumps(body))
    return answer("%s/gateway/gw-city/response/%s" % (PREFIX, name), t)


info = request("info", {"transaction": "t-1"})
run.expect("info", (info.get("transaction"), info.get("status"), info.get("data", {}).get("cabinets")), ("t-1", "ok", 3))
health = request("health_check", {"transaction": 2})
run.expect("health", (health.get("status"), health.get("data", {}).get("broker")), ("ok", "connected"))
events = request("events", {"cabinets": [2], "from": "2020-01-01T00:00:00Z"})
run.expect("the events of cabinet 2", "fault_raised" in [e["kind"] for e in events.get("data", [])], True)
run.expect("poll", request("poll", {"number": 3}).get("status"), "ok")
run.expect("an unknown request", request("reboot", {"transaction": "t-9"}).get("status"), "error")

# --- 6. discovery ----------------------------------------------------------------------------
CONFIG = "homeassistant/select/toran_gw-city/1_mode/config"
run.wait_for("the discovery of cabinet 1's mode", lambda: watcher.on(CONFIG), 10)
run.expect("its device", (watcher.last_json(CONFIG) or {}).get("device", {}).get("name"), "Школа № 5")
run.wait_for("the earlier site's cabinet taken away",
             lambda: watcher.last("homeassistant/switch/toran_gw-city/99_output_1/config") == "", 10)
t = time.time()
watcher.publish("homeassistant/status", "online")
run.wait_for("discovery again after homeassistant/status online", lambda: watcher.on(CONFIG, t), 10)
broker.stop()
t = time.time()
broker.start()
run.wait_for("discovery again after the broker's restart", lambda: watcher.on(CONFIG, t), 20)

run.stop(gateway)
watcher.close()
run.finish()
