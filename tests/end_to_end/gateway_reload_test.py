#!/usr/bin/python3
"""toran_gateway's reload with real parts on 127.0.0.1: two cabinet emulators on TCP lines and one
on socat's pseudo-terminal pair, Debian's mosquitto, a paho-mqtt watcher, a pymodbus client that
stays connected, and the service manager's end of the notify protocol. The site file is edited
and SIGHUP sent: the cabinets added, removed and changed take effect, the lines that stay keep
their one connection, the Modbus client and the MQTT session stay, a removed cabinet's retained
topics are cleared, a kept cabinet keeps its counts, a change that needs a restart is logged and
not taken. Then a file with mistakes: nothing changes and each mistake --check gives is in the
log. Last the management request "reload" does the same as SIGHUP.

  gateway_reload_test.py GATEWAY CABINET_EMULATOR WORK_DIR
"""
import json
import os
import re
import signal
import socket
import subprocess
import sys
import threading
import time

from pymodbus.client import ModbusTcpClient

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_helpers import Broker, Client, Run, free_port, listening  # noqa: E402

GATEWAY, EMULATOR, WORK = sys.argv[1:4]
PREFIX = "reload"
run = Run(WORK)


class Manager:
    """The service manager's end of the notify protocol: every message kept, in order."""

    def __init__(self, path):
        self.path = path
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.socket.bind(path)
        self.socket.settimeout(0.2)
        self.messages = []
        self.lock = threading.Lock()
        self.done = False
        self.thread = threading.Thread(target=self._receive, daemon=True)
        self.thread.start()

    def _receive(self):
        while not self.done:
            try:
                data = self.socket.recv(4096).decode()
            except socket.timeout:
                continue
            with self.lock:
                self.messages += [l for l in data.split("\n") if l in ("READY=1", "RELOADING=1")]

    def states(self):
        with self.lock:
            return list(self.messages)


def cabinet(n, port=None, poll=1, address=None):
    """port: a TCP port, a serial device, or None for the built-in emulated cabinet."""
    link = ("link = serial %s 9600 8N1\n" % port if isinstance(port, str) else
            "link = tcp 127.0.0.1:%d\n" % port if port else "")
    return ("[object]\nname = C%d\nnumber = %d\naddress = %02d\npoll = %s\nfailure_limit = 2\n"
            "reply_timeout = 400\n%s" % (n, n, address or n, poll, link))


broker_port, modbus_port, other_port = free_port(), free_port(), free_port()
broker = Broker(run, "broker", broker_port, "allow_anonymous true\n")
broker.start()
# The emulators: one line for cabinets 1 and 2, another for 3 and 4 (4 comes with the reload).
emulator_ports = free_port(), free_port()
emulators = []
for k, numbers in enumerate(((1, 2), (3, 4))):
    conf = run.write("cabinets_%d.conf" % k, "".join(cabinet(n) for n in numbers))
    emulators.append(run.start("emulator_%d" % k, [EMULATOR, conf, "--listen",
                                                   "tcp:127.0.0.1:%d" % emulator_ports[k]]))
    run.wait_for("emulator %d listening" % k, lambda: listening(emulator_ports[k]), 10)
line_1, line_2 = emulator_ports
# Cabinet 6 on a serial line, the same in every file.
tty, cabinet_tty = run.path("tty_gateway"), run.path("tty_cabinet")
run.start("socat", ["socat", "pty,raw,echo=0,link=" + tty, "pty,raw,echo=0,link=" + cabinet_tty])
run.wait_for("socat's pseudo-terminals",
             lambda: os.path.exists(tty) and os.path.exists(cabinet_tty), 5)
run.start("emulator_serial", [EMULATOR, run.write("cabinets_serial.conf", cabinet(6)), "--serial",
                              cabinet_tty, "--baud", "9600"])
SERIAL = cabinet(6, tty)


def gateway_section(listen=modbus_port, keep_alive=30, units="", read_only=False):
    return ("[gateway]\nlisten = 127.0.0.1:%d\nmqtt = mqtt://127.0.0.1:%d\nmqtt.client_id = gw-r\n"
            "mqtt.topic_prefix = %s\nmqtt.keep_alive = %d\nread_only = %s\n%s"
            % (listen, broker_port, PREFIX, keep_alive, "yes" if read_only else "no", units))


site = run.path("site.conf")
# Cabinet 5 is the gateway's built-in emulated cabinet.
first = (gateway_section(units="unit.1 = 1\nunit.2 = 2\nunit.3 = 3\nunit.5 = 5\nunit.6 = 6\n") +
         cabinet(1, line_1) + cabinet(2, line_1) + cabinet(3, line_2) + cabinet(5) + SERIAL)
run.write("site.conf", first)
watcher = Client(broker_port, "watcher", [PREFIX + "/#"])
watcher.wait_connected()
manager = Manager(run.path("notify.sock"))
gateway = run.start("gateway", [GATEWAY, site], env={"NOTIFY_SOCKET": manager.path})


def state(n):
    return watcher.last_json("%s/%d/state" % (PREFIX, n)) or {}


def retained(topic):
    """What a new subscriber gets retained on the topic; None: nothing."""
    c = Client(broker_port, "probe-%d" % time.time_ns(), [topic])
    c.wait_connected()
    time.sleep(0.5)
    got = [m for m in c.on(topic) if m[3]]
    c.close()
    return got[-1][2] if got else None


modbus = ModbusTcpClient("127.0.0.1", port=modbus_port, timeout=3)
run.wait_for("the Modbus client connected", lambda: modbus.connect(), 10)


def served(unit):
    """Whether the gateway answers the unit's registers (an exception: no such unit)."""
    r = modbus.read_input_registers(48, 1, slave=unit)
    return not r.isError()


def connections(k):
    return run.log("emulator_%d" % k).count(" connected")


def reload_and_wait(what, before):
    """SIGHUP; waits for the reload's last log line after the count of them before."""
    gateway.send_signal(signal.SIGHUP)
    run.wait_for(what, lambda: len(re.findall(r"reload: (the site file taken|the site file has)",
                                              run.log("gateway"))) > before, 15)


run.wait_for("READY=1", lambda: "READY=1" in manager.states(), 15)
run.wait_for("every cabinet's first reply",
             lambda: all(state(n).get("replies", 0) >= 1 for n in (1, 2, 3, 5, 6)), 20)
run.wait_for("the retained status of cabinet 2",
             lambda: watcher.last(PREFIX + "/2/status") == "online", 10)
for unit in (1, 2, 3, 5):
    if not served(unit):
        run.fail("unit %d not served before the reload" % unit)
mqtt_sessions = run.log("broker_1").count("as gw-r")
# The emulators' connections so far: the test's look whether they listen, and the lines'.
lines_connected = connections(0), connections(1)
replies_of_1 = state(1)["replies"]
requests_of_5 = state(5)["requests"]

# --- 1. an edit: 2 removed, 3 changed, 4 added on the line of 3, listen and keep_alive changed
# (both wait for a restart), read_only on (taken at once)
run.write("site.conf", gateway_section(listen=other_port, keep_alive=40, read_only=True,
                                       units="unit.1 = 1\nunit.3 = 3\nunit.4 = 4\nunit.5 = 5\n"
                                             "unit.6 = 6\n") +
          cabinet(1, line_1) + cabinet(3, line_2, poll=2) + cabinet(4, line_2) + cabinet(5) +
          SERIAL)
t = time.time()
reload_and_wait("the edited file taken", 0)
log = run.log("gateway")
if not re.search(r"reload: the site file taken: 1 added \(#4\), 1 removed \(#2\), 1 changed \(#3\)",
                 log):
    run.fail("the reload's summary: %r" % [l for l in log.split("\n") if "reload:" in l])
if "reload: listen 127.0.0.1:%d in the file needs a restart: 127.0.0.1:%d stays" % (
        other_port, modbus_port) not in log:
    run.fail("no log line that listen needs a restart")
if "reload: the MQTT settings (mqtt...) changed in the file and need a restart" not in log:
    run.fail("no log line that the MQTT settings need a restart")
run.wait_for("cabinet 4's first reply", lambda: state(4).get("replies", 0) >= 1, 15)
run.wait_for("cabinet 3 (changed) replying again", lambda: state(3).get("replies", 0) >= 1, 15)
run.wait_for("cabinet 2's retained state cleared",
             lambda: any(m[2] == "" for m in watcher.on(PREFIX + "/2/state", t)), 10)
run.expect("cabinet 2's retained state for a new subscriber", retained(PREFIX + "/2/state"), None)
run.expect("cabinet 2's retained status for a new subscriber", retained(PREFIX + "/2/status"), None)
# The same Modbus connection: the new unit served, the removed one not; nobody listens at the
# new address.
if not served(4):
    run.fail("unit 4 not served after the reload")
if served(2):
    run.fail("unit 2 still served after the reload")
# A command for the removed cabinet is refused as for one the gateway never had.
watcher.publish(PREFIX + "/2/set", '{"mode": 1, "id": "gone-1"}')
run.wait_for("the answer to a command for cabinet 2",
             lambda: any('"unknown_cabinet"' in m[2]
                         for m in watcher.on(PREFIX + "/2/set/result", t)), 10)
if listening(other_port):
    run.fail("the gateway listens at the changed address without a restart")
if not modbus.write_coil(0, True, slave=1).isError():
    run.fail("a write taken after read_only was turned on")
run.expect("the lines' connections to the emulators", (connections(0), connections(1)),
           lines_connected)
run.expect("the gateway's MQTT sessions with the broker", run.log("broker_1").count("as gw-r"),
           mqtt_sessions)
# Kept cabinets keep their counts: their replies go on from where they were.
if state(1).get("replies", 0) < replies_of_1 or state(5).get("requests", 0) < requests_of_5:
    run.fail("a kept cabinet's counts started again: 1 %r (was %d), 5 %r (was %d)" % (
        state(1).get("replies"), replies_of_1, state(5).get("requests"), requests_of_5))
run.wait_for("RELOADING=1 then READY=1",
             lambda: manager.states()[-2:] == ["RELOADING=1", "READY=1"], 5)

# --- 2. a file with mistakes: nothing changes, each mistake logged as --check gives it ------
broken = (gateway_section(read_only=True,
                          units="unit.1 = 1\nunit.3 = 3\nunit.4 = 4\nunit.5 = 5\n") +
          cabinet(1, line_1) + cabinet(3, line_2, poll="often") + cabinet(4, line_2) +
          cabinet(5).replace("number = 5", "number = 70000") + SERIAL)
run.write("site.conf", broken)
checked = subprocess.run([GATEWAY, "--check", site], capture_output=True, text=True,
                         env=dict(os.environ, TORAN_LANGUAGE="en"))
mistakes = [l for l in checked.stderr.split("\n") if re.search(r":\d+:", l)]
if checked.returncode == 0 or len(mistakes) < 2:
    run.fail("--check of the broken file: exit %d, %r" % (checked.returncode, checked.stderr))
reload_and_wait("the broken file refused", 1)
log = run.log("gateway")
for m in mistakes:
    if "reload: " + m not in log:
        run.fail("the mistake %r is not in the log" % m)
if "the site file has %d mistake(s): the running configuration stays" % len(mistakes) not in log:
    run.fail("no log line that the running configuration stays")
replies = state(4).get("replies", 0)
run.wait_for("cabinet 4 polled on after the refused reload",
             lambda: state(4).get("replies", 0) > replies, 10)
for unit in (1, 3, 4, 5):
    if not served(unit):
        run.fail("unit %d not served after the refused reload" % unit)

# --- 3. the management request: a good file again, 5 removed -------------------------------
run.write("site.conf", gateway_section(units="unit.1 = 1\nunit.3 = 3\nunit.4 = 4\nunit.6 = 6\n") +
          cabinet(1, line_1) + cabinet(3, line_2, poll=2) + cabinet(4, line_2) + SERIAL)
t = time.time()
watcher.publish(PREFIX + "/gateway/gw-r/request/reload", '{"transaction": "r-1"}')
run.wait_for("the answer to the reload request",
             lambda: watcher.on(PREFIX + "/gateway/gw-r/response/reload", t), 10)
got = watcher.on(PREFIX + "/gateway/gw-r/response/reload", t)
answer = json.loads(got[0][2]) if got else {}
run.expect("the reload request's answer", (answer.get("transaction"), answer.get("status")),
           ("r-1", "ok"))
if "reload: the site file taken: 0 added, 1 removed (#5), 0 changed; 4 cabinets" not in run.log(
        "gateway"):
    run.fail("the request's reload did not take the file as it should")
run.wait_for("cabinet 5's retained status cleared",
             lambda: any(m[2] == "" for m in watcher.on(PREFIX + "/5/status", t)), 10)
if served(5):
    run.fail("unit 5 still served after the request's reload")
if modbus.write_coil(0, True, slave=1).isError():
    run.fail("a write refused after read_only was turned off")
run.expect("the lines' connections after three reloads", (connections(0), connections(1)),
           lines_connected)
run.expect("the serial line's openings after three reloads",
           run.log("gateway").count("line serial %s: open:" % tty), 1)
serial_replies = state(6).get("replies", 0)
run.wait_for("cabinet 6 polled on its serial line after the reloads",
             lambda: state(6).get("replies", 0) > serial_replies, 10)
run.expect("the gateway's MQTT sessions after three reloads",
           run.log("broker_1").count("as gw-r"), mqtt_sessions)
if gateway.poll() is not None:
    run.fail("the gateway ended, exit code %r" % gateway.returncode)

modbus.close()
run.expect("the gateway's exit code on SIGTERM", run.stop(gateway), 0)
run.expect("Modbus connections the gateway saw", run.log("gateway").count(" connected ("), 1)
watcher.close()
manager.done = True
run.finish()
