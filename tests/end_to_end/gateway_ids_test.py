#!/usr/bin/python3
"""Two cabinets of one object number on two TCP lines, told apart by their ids: two cabinets in
the gateway's topics, in its Modbus units, its groups and its journal, and a command to one of
them reaches that one alone. Debian's mosquitto broker, python3-paho-mqtt and pymodbus as the
clients, two native cabinet emulators as the lines; everything on 127.0.0.1.

  gateway_ids_test.py GATEWAY CABINET_EMULATOR WORK_DIR
"""
import json
import os
import sqlite3
import sys

from pymodbus.client import ModbusTcpClient

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_helpers import Broker, Client, Run, free_port, listening  # noqa: E402

GATEWAY, EMULATOR, WORK = sys.argv[1:4]
run = Run(WORK)
PREFIX = "toran/ids"
broker_port, modbus_port = free_port(), free_port()
lines = [free_port(), free_port()]
broker = Broker(run, "broker", broker_port, "allow_anonymous true\n")
broker.start()


# Both cabinets are number 5 at address 05 on their own line; only the second reports a fault.
def cabinet(name, id_line, port, extra=""):
    return ("[object]\nname = %s\nnumber = 5\n%saddress = 05\npoll = 1\nfailure_limit = 2\n"
            "reply_timeout = 400\nlink = tcp 127.0.0.1:%d\ngroup = north\n%s\n"
            % (name, id_line, port, extra))


objects = [cabinet("Школа", "id = 100005\n", lines[0]),
           cabinet("Парк", "id = 200005\n", lines[1], "cabinet.fault = 3\n")]
os.makedirs(run.path("state"))
conf = run.write("site.conf", "".join(objects) + """
[gateway]
listen = 127.0.0.1:{mb}
state_folder = state
mqtt = mqtt://127.0.0.1:{broker}
mqtt.client_id = gw-ids
mqtt.topic_prefix = {prefix}
unit.200005 = 7
""".format(mb=modbus_port, broker=broker_port, prefix=PREFIX))
for i, port in enumerate(lines):
    emulator_conf = run.write("line_%d.conf" % i, objects[i])
    run.start("emulator_%d" % i, [EMULATOR, emulator_conf, "--listen", "tcp:127.0.0.1:%d" % port])
    run.wait_for("emulator %d listening" % i, lambda: listening(port), 10)

checked = run.start("check", [GATEWAY, "--check", conf])
checked.wait(30)
run.expect("--check's exit code", checked.returncode, 0)
report = run.log("check")
run.expect("--check reports both ids", [("id = %d" % n) in report for n in (100005, 200005)],
           [True, True])

watcher = Client(broker_port, "watcher", [PREFIX + "/#"])
watcher.wait_connected()
run.start("gateway", [GATEWAY, conf])


def state(n):
    return watcher.last_json("%s/%d/state" % (PREFIX, n)) or {}


def fault(n):
    return state(n).get("parameters", {}).get("fault", {}).get("value")


run.wait_for("both cabinets' replies", lambda: all(state(n).get("replies", 0) >= 1
                                                   for n in (100005, 200005)), 15)
run.expect("the cabinets' names by their ids", [state(n).get("name") for n in (100005, 200005)],
           ["Школа", "Парк"])
run.expect("each its own line's fault", [fault(100005), fault(200005)], [0, 3])
run.expect("no cabinet under the number itself", watcher.last(PREFIX + "/5/state"), None)

# Modbus: the first is unit 1 by its place, the second unit 7 by its id; both carry number 5.
modbus = ModbusTcpClient("127.0.0.1", port=modbus_port, timeout=3)
run.wait_for("the Modbus port", lambda: modbus.connect(), 10)
for unit, want_fault in ((1, 0), (7, 3)):
    number = modbus.read_input_registers(77, 1, slave=unit).registers
    fault_code = modbus.read_input_registers(48, 1, slave=unit).registers
    run.expect("unit %d's number and fault" % unit, [number, fault_code], [[5], [want_fault]])
run.expect("unit 2 is no cabinet", modbus.read_input_registers(77, 1, slave=2).isError(), True)
modbus.close()

# A command to the second reaches it alone: its mode changes, the first's does not.
t = watcher.on(PREFIX + "/200005/set/result")
watcher.publish(PREFIX + "/200005/set", json.dumps({"mode": 2}))
run.wait_for("the command's result", lambda: len(watcher.on(PREFIX + "/200005/set/result")) > len(t), 10)


def mode(n):
    return state(n).get("parameters", {}).get("set_mode", {}).get("value")


run.wait_for("the second's mode", lambda: mode(200005) == 2, 10)
run.expect("the first's mode", mode(100005), 0)

# The group holds both; the journal keeps the fault under the second's id.
run.expect("the group's members", (watcher.last_json(PREFIX + "/group/north/state") or {}).get("members"),
           [100005, 200005])


def faults():
    with sqlite3.connect(run.path("state/journal.sqlite")) as db:
        return [r[0] for r in db.execute("SELECT cabinet FROM events WHERE kind = 'fault_raised'")]


run.wait_for("the fault journaled", lambda: faults() == [200005], 10)
run.finish()
