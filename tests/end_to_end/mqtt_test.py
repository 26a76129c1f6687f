#!/usr/bin/python3
"""toran_gateway's MQTT client end to end: Debian's mosquitto broker with the test's own
configuration (accounts, the README's ACL, a TLS listener that requires client certificates
made here with openssl), mosquitto_pub/mosquitto_sub and python3-paho-mqtt as the clients, the
native cabinet emulator as the cabinets on TCP. Everything on 127.0.0.1; every process started
and stopped here.
  1. a command round trip: published, the cabinet commanded, its report published, the result
     answered once; each refusal answered once with nothing sent to the cabinet; a dashboard's
     command dropped by the broker's ACL;
  2. a cabinet's line lost (status offline, the no-link fault in its state) and back;
  3. the broker restarted: reconnection, the session kept, a command published meanwhile
     answered once, the state published again;
  4. SIGTERM: offline published, exit code 0;  5. the gateway killed: the last will;
  6. the broker down at the start: tries with a growing delay while the lines and Modbus go on;
     a read-only gateway's refusal;
  7. TLS with a CA and certificates made here, against a listener that requires them;
  8. no password in any log or in --check.

  mqtt_test.py GATEWAY CABINET_EMULATOR WORK_DIR
"""
import json
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_helpers import Broker, Client, Run, free_port, listening, mosquitto_pub  # noqa: E402

GATEWAY, EMULATOR, WORK = sys.argv[1:4]
run = Run(WORK)
PREFIX = "toran/north"
SECRETS = {"gateway": "gw-Secret-4711", "dashboard": "dash-Secret-0815",
           "dispatcher": "disp-Secret-2024"}

# --- the broker: accounts and the README's ACL ---------------------------------------------
broker_port, emulator_port = free_port(), free_port()
passwords = run.path("passwords")
for i, (user, secret) in enumerate(SECRETS.items()):
    subprocess.run(["mosquitto_passwd", "-b"] + (["-c"] if i == 0 else []) +
                   [passwords, user, secret], check=True, capture_output=True)
os.chmod(passwords, 0o600)
acl = run.write("acl", """\
# Each gateway: its own prefix only.
user gateway
topic readwrite toran/north/#

# A dashboard reads every cabinet of the city and commands none.
user dashboard
topic read toran/#

# The dispatcher's account reads everything and alone may command.
user dispatcher
topic read toran/#
topic write toran/+/+/set
""")
broker = Broker(run, "broker", broker_port,
                "allow_anonymous false\npassword_file %s\nacl_file %s\n" % (passwords, acl))
broker.start()

# --- the site: two cabinets on one TCP line of the emulator ---------------------------------
site = """\
[object]
name = Школа № 5
number = 1
address = 01
mode = dispatcher
outputs = 0 0 0
poll = 1
failure_limit = 2
reply_timeout = 400
link = tcp 127.0.0.1:{emu}

[object]
name = Парк Победы
number = 2
address = 02
poll = 1
failure_limit = 2
reply_timeout = 400
link = tcp 127.0.0.1:{emu}
cabinet.fault = 3
"""
run.write("gateway.pw", SECRETS["gateway"] + "\n", 0o600)


def site_conf(name, modbus_port, extra=""):
    return run.write(name + ".conf", site.format(emu=emulator_port) + """
[gateway]
listen = 127.0.0.1:{mb}
mqtt = mqtt://127.0.0.1:{broker}
mqtt.client_id = gw-north
mqtt.topic_prefix = {prefix}
mqtt.keep_alive = 5
mqtt.user = gateway
mqtt.password_file = gateway.pw
{extra}""".format(mb=modbus_port, broker=broker_port, prefix=PREFIX, extra=extra))


def start_emulator(n):
    # The emulator reads the [object] sections only.
    cabinets = run.write("cabinets.conf", site.format(emu=emulator_port))
    p = run.start("emulator_%d" % n, [EMULATOR, cabinets, "--listen",
                                       "tcp:127.0.0.1:%d" % emulator_port])
    run.wait_for("the emulator listening", lambda: listening(emulator_port), 10)
    return p


conf = site_conf("north", free_port())
emulator = start_emulator(1)
watcher = Client(broker_port, "watcher", [PREFIX + "/#"], "dashboard", SECRETS["dashboard"],
                 clean=False)
watcher.wait_connected()
gateway = run.start("gateway_1", [GATEWAY, conf])


def state(n):
    return watcher.last_json("%s/%d/state" % (PREFIX, n)) or {}


def results(n, since=0):
    return [json.loads(m[2]) for m in watcher.on("%s/%s/set/result" % (PREFIX, n), since)]


def dispatch(n, payload, user="dispatcher"):
    rc = mosquitto_pub(broker_port, "%s/%s/set" % (PREFIX, n), payload, "-u", user, "-P",
                       SECRETS[user], "-i", "pub-%d" % time.time_ns())
    if rc != 0:
        run.fail("mosquitto_pub of %s exited with %d" % (payload, rc))


run.wait_for("the gateway's status online",
             lambda: watcher.last(PREFIX + "/gateway/gw-north/status") == "online", 10)
run.wait_for("both cabinets' replies in their states",
             lambda: state(1).get("replies", 0) >= 1 and state(2).get("replies", 0) >= 1, 15)
run.expect("cabinet 1's status", watcher.last(PREFIX + "/1/status"), "online")
run.expect("cabinet 2's name", state(2).get("name"), "Парк Победы")
run.expect("cabinet 2's fault code", state(2).get("parameters", {}).get("fault", {}).get("value"), 3)
if not re.match(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$",
                str(state(1).get("last_exchange"))):
    run.fail("last_exchange %r is not ISO 8601 with an offset" % state(1).get("last_exchange"))
for n in (1, 2):
    for key in ("time", "fault", "mode", "out1", "set_mode", "tamper"):
        p = state(n).get("parameters", {}).get(key, {})
        if set(p) != {"value", "alarm", "text"} or not p.get("text"):
            run.fail("cabinet %d's parameter %s: %r" % (n, key, p))

# --- 1. the round trip, and each refusal answered once with nothing sent --------------------
t = time.time()
dispatch(1, '{"mode": 2, "outputs": [1, 0, 1], "id": "rt-1"}')
run.wait_for("the answer to rt-1", lambda: len(results(1, t)) >= 1, 10)
run.wait_for("cabinet 1 reporting outputs 1 0 1 in mode 2", lambda: (
    state(1)["parameters"]["out1"]["value"], state(1)["parameters"]["out2"]["value"],
    state(1)["parameters"]["out3"]["value"], state(1)["parameters"]["mode"]["value"]) ==
    (1, 0, 1, 2), 10)
if not re.search(r'<- request .*address "01" number 1 .* mode 2 outputs 1 0 1', run.log("emulator_1")):
    run.fail("the emulator's log shows no request for mode 2, outputs 1 0 1")
refusals = [("2", '{"outputs": [1, 1, 2], "id": "bad-range"}', "out_of_range"),
            ("2", '{"mode": 2, "speed": 3, "id": "bad-field"}', "unknown_field"),
            ("2", '{"mode": 2, "outputs": [1, 1, 1]', "bad_json"),
            ("99", '{"mode": 2, "id": "bad-cabinet"}', "unknown_cabinet"),
            ("x7", '{"mode": 2, "id": "bad-number"}', "unknown_cabinet")]
for n, payload, _ in refusals:
    dispatch(n, payload)
dispatch(2, '{"mode": 1, "id": "from-dashboard"}', user="dashboard")
for n, payload, reason in refusals:
    run.wait_for("the answer to " + payload,
                 lambda: any(r.get("reason") == reason for r in results(n, t)), 10)
time.sleep(2)
run.expect("answers to rt-1", results(1, t), [{"id": "rt-1", "result": "taken"}])
for n, payload, reason in refusals:
    got = [r for r in results(n, t) if r.get("reason") == reason]
    if len(got) != 1 or got[0]["result"] != "refused" or not got[0].get("detail"):
        run.fail("the answers to %s: %r" % (payload, got))
run.expect("answers on cabinet 2 (the dashboard's command is not one)", len(results(2, t)), 3)
if "from-dashboard" in run.log("gateway_1"):
    run.fail("the dashboard's command reached the gateway through the ACL")
if re.search(r'<- request .*address "02" .* outputs 1 1', run.log("emulator_1")):
    run.fail("a refused command reached cabinet 2")
run.expect("cabinet 2's commanded outputs after the refusals",
           [state(2)["parameters"][k]["value"] for k in ("set_out1", "set_out2", "set_out3")],
           [0, 0, 0])
# A command with a NUL and more bytes after it (from a file: no argument holds a NUL): the JSON
# reader would stop at the NUL and take what comes before it. Refused as bad_json, nothing sent.
t_nul = time.time()
nul = run.write("nul_command.bin", '{"outputs": [1, 1, 1], "id": "nul"}\0junk')
subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker_port), "-q", "1", "-u",
                "dispatcher", "-P", SECRETS["dispatcher"], "-t", PREFIX + "/2/set", "-f", nul],
               capture_output=True)
run.wait_for("the answer to the command with a NUL", lambda: len(results(2, t_nul)) >= 1, 10)
run.expect("the answer to the command with a NUL", [r.get("reason") for r in results(2, t_nul)],
           ["bad_json"])
time.sleep(1.5)
run.expect("cabinet 2's commanded outputs after the command with a NUL",
           [state(2)["parameters"][k]["value"] for k in ("set_out1", "set_out2", "set_out3")],
           [0, 0, 0])
# A command published retained: the live delivery is a command like any other (the broker
# clears the flag for established subscriptions), but the broker keeps it and gives it to every
# new subscription with the flag set: then it is not taken again. Cleared after the restart.
t_kept = time.time()
subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker_port), "-q", "1", "-r", "-u",
                "dispatcher", "-P", SECRETS["dispatcher"], "-t", PREFIX + "/2/set",
                "-m", '{"mode": 0}'], capture_output=True)
run.wait_for("the answer to the retained command, live", lambda: len(results(2, t_kept)) >= 1, 10)

# --- 2. a cabinet's line lost, and back -----------------------------------------------------
run.stop(emulator, signal.SIGKILL)
run.wait_for("cabinet 1's status offline", lambda: watcher.last(PREFIX + "/1/status") == "offline", 15)
run.wait_for("cabinet 2's status offline", lambda: watcher.last(PREFIX + "/2/status") == "offline", 15)
fault = state(1).get("parameters", {}).get("fault", {})
run.expect("cabinet 1's state online", state(1).get("online"), False)
run.expect("the no-link fault's alarm in cabinet 1's state", fault.get("alarm"), True)
print("the no-link fault as the state shows it: %r" % fault, flush=True)
emulator = start_emulator(2)
run.wait_for("cabinet 1's status online again", lambda: watcher.last(PREFIX + "/1/status") == "online", 15)
run.expect("cabinet 1's state online again", state(1).get("online"), True)

# --- 3. the broker restarted: the session kept, a command waiting in it --------------------
broker.stop()
run.wait_for("the gateway seeing the connection lost", lambda: "is lost" in run.log("gateway_1"), 10)
broker.start()
t = time.time()
dispatch(1, '{"outputs": [0, 1, 0], "id": "after-restart"}')
run.wait_for("the answer to after-restart", lambda: len(results(1, t)) >= 1, 20)
run.wait_for("cabinet 1 reporting outputs 0 1 0",
             lambda: [state(1)["parameters"][k]["value"] for k in ("out1", "out2", "out3")] == [0, 1, 0], 10)
run.wait_for("the states published again after the restart",
             lambda: len(watcher.on(PREFIX + "/2/state", t)) >= 1, 10)
time.sleep(1.5)
run.expect("answers after the restart", results(1, t), [{"id": "after-restart", "result": "taken"}])
g = run.log("gateway_1")
if "a retained command on toran/north/2/set: not taken" not in g:
    run.fail("the retained command was not seen again at the renewed subscription")
subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker_port), "-r", "-n", "-u",
                "dispatcher", "-P", SECRETS["dispatcher"], "-t", PREFIX + "/2/set"],
               capture_output=True)
run.wait_for("the empty message that clears it seen",
             lambda: "an empty message on toran/north/2/set" in run.log("gateway_1"), 5)
run.expect("answers to the retained command and its clearing", len(results(2, t_kept)), 1)
if "(the broker kept the session)" not in g:
    run.fail("the gateway did not find its session kept by the broker")
run.expect("commands with an id taken in the gateway's log",
           len(re.findall(r"command on \S+ id \S+ taken", g)), 2)

# --- 4. SIGTERM: offline, exit 0 --------------------------------------------------------------
run.expect("the gateway's exit code on SIGTERM", run.stop(gateway), 0)
run.wait_for("the gateway's status offline",
             lambda: watcher.last(PREFIX + "/gateway/gw-north/status") == "offline", 5)
if "disconnected from mqtt://" not in run.log("gateway_1"):
    run.fail("the gateway's log does not say it disconnected")

# --- 5. the gateway killed: the broker publishes the last will ------------------------------
gateway = run.start("gateway_2", [GATEWAY, conf])
run.wait_for("the second gateway online",
             lambda: watcher.last(PREFIX + "/gateway/gw-north/status") == "online", 10)
t = time.time()
run.stop(gateway, signal.SIGKILL)
run.wait_for("the last will", lambda: [m[2] for m in watcher.on(PREFIX + "/gateway/gw-north/status", t)]
             == ["offline"], 10)
if "disconnected from" in run.log("gateway_2"):
    run.fail("the killed gateway said goodbye")
if "Will message" not in "".join(run.log("broker_%d" % i) for i in (1, 2)):
    print("(the broker's log does not name the will)")

# --- 6. the broker down at the start; a read-only gateway ----------------------------------
broker.stop()
modbus_port = free_port()
ro_conf = site_conf("north_read_only", modbus_port, "read_only = yes\n")
t0 = time.time()
gateway = run.start("gateway_3", [GATEWAY, ro_conf])
time.sleep(4.5)
g = run.log("gateway_3")
for delay in ("1 s", "2 s"):
    if "cannot connect to mqtt://127.0.0.1:%d (Connection refused); next try in %s" % (broker_port, delay) not in g:
        run.fail("no failed attempt followed by a pause of %s in the gateway's log" % delay)
requests = len(re.findall(r'<- request', run.log("emulator_2")))
time.sleep(1.5)
if len(re.findall(r'<- request', run.log("emulator_2"))) <= requests:
    run.fail("the lines stopped while the broker was away")
try:
    from pymodbus.client import ModbusTcpClient
    mb = ModbusTcpClient("127.0.0.1", port=modbus_port)
    mb.connect()
    reply = mb.read_input_registers(0, 2, slave=1)
    if reply.isError():
        run.fail("Modbus while the broker is away: %r" % reply)
    mb.close()
except ImportError:
    print("(pymodbus missing: the Modbus read while the broker is away left out)")
broker.start()
run.wait_for("the gateway connected once the broker is there",
             lambda: watcher.last(PREFIX + "/gateway/gw-north/status") == "online" and
             "connected to" in run.log("gateway_3"), 40)
t = time.time()
dispatch(1, '{"mode": 0, "id": "to-read-only"}')
run.wait_for("the read-only gateway's answer", lambda: len(results(1, t)) >= 1, 10)
got = results(1, t)
if not got or got[0].get("reason") != "read_only":
    run.fail("the read-only gateway's answer: %r" % got)
run.expect("the read-only gateway's exit code on SIGINT", run.stop(gateway, signal.SIGINT), 0)
watcher.close()
run.stop(emulator)
broker.stop()

# --- 7. TLS with a CA and certificates made here, a listener that requires them -------------
tls = run.path("tls")
os.makedirs(tls, exist_ok=True)


def openssl(*args):
    r = subprocess.run(["openssl"] + list(args), cwd=tls, capture_output=True, text=True)
    if r.returncode != 0:
        run.fail("openssl %s: %s" % (" ".join(args), r.stderr))


openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA",
        "-keyout", "ca.key", "-out", "ca.pem")
run.write("tls/server.ext", "subjectAltName = IP:127.0.0.1\n")
for name, subject, ext in (("server", "/CN=127.0.0.1", ["-extfile", "server.ext"]),
                           ("client", "/CN=gw-north", [])):
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", subject, "-keyout", name + ".key",
            "-out", name + ".csr")
    openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-days", "2", "-out", name + ".pem", *ext)
openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Other CA",
        "-keyout", "other.key", "-out", "other.pem")
for f in ("client.key", "server.key", "ca.key", "other.key"):
    os.chmod(os.path.join(tls, f), 0o600)
tls_port = free_port()
tls_broker = Broker(run, "tls_broker", tls_port,
                    "allow_anonymous true\ncafile {t}/ca.pem\ncertfile {t}/server.pem\n"
                    "keyfile {t}/server.key\nrequire_certificate true\n".format(t=tls))
tls_broker.start()
emulator = start_emulator(3)


def tls_conf(name, extra):
    return run.write(name + ".conf", site.format(emu=emulator_port) + """
[gateway]
listen = 127.0.0.1:{mb}
mqtt = mqtts://127.0.0.1:{port}
mqtt.client_id = gw-north-tls
mqtt.topic_prefix = {prefix}
{extra}""".format(mb=free_port(), port=tls_port, prefix=PREFIX, extra=extra))


tls_watcher = Client(tls_port, "tls-watcher", [PREFIX + "/#"],
                     tls=(tls + "/ca.pem", tls + "/client.pem", tls + "/client.key"))
tls_watcher.wait_connected()
good = tls_conf("tls", "mqtt.ca_file = tls/ca.pem\nmqtt.cert_file = tls/client.pem\n"
                       "mqtt.key_file = tls/client.key\n")
gateway = run.start("gateway_tls", [GATEWAY, good])
run.wait_for("the state over TLS", lambda: tls_watcher.last_json(PREFIX + "/1/state") is not None, 15)
t = time.time()
r = subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(tls_port), "-q", "1",
                    "--cafile", tls + "/ca.pem", "--cert", tls + "/client.pem", "--key",
                    tls + "/client.key", "-t", PREFIX + "/1/set", "-m", '{"mode": 2, "id": "tls-1"}'],
                   capture_output=True, text=True)
run.expect("mosquitto_pub over TLS", (r.returncode, r.stderr), (0, ""))
run.wait_for("the answer over TLS", lambda: len(tls_watcher.on(PREFIX + "/1/set/result", t)) >= 1, 10)
run.expect("the gateway's exit code (TLS)", run.stop(gateway), 0)
sub = subprocess.run(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(tls_port), "--cafile",
                      tls + "/ca.pem", "--cert", tls + "/client.pem", "--key", tls + "/client.key",
                      "-t", PREFIX + "/gateway/+/status", "-C", "1", "-W", "5"],
                     capture_output=True, text=True)
run.expect("the gateway's retained status over TLS, read by mosquitto_sub", sub.stdout.strip(), "offline")
for name, extra, why in (
        ("tls_no_cert", "mqtt.ca_file = tls/ca.pem\n", "no client certificate"),
        ("tls_other_ca", "mqtt.ca_file = tls/other.pem\nmqtt.cert_file = tls/client.pem\n"
                         "mqtt.key_file = tls/client.key\n", "the broker's certificate from another CA")):
    p = run.start("gateway_" + name, [GATEWAY, tls_conf(name, extra)])
    run.wait_for("a failed TLS connection logged (%s)" % why,
                 lambda: "cannot connect to mqtts://" in run.log("gateway_" + name) or
                 "is lost" in run.log("gateway_" + name), 10)
    if re.search(r"\bconnected to mqtts://", run.log("gateway_" + name)):
        run.fail("the gateway connected with " + why)
    run.expect("exit code (%s)" % why, run.stop(p), 0)
    print("%s: %s" % (why, [l for l in run.log("gateway_" + name).splitlines() if "mqtt:" in l][:1]),
          flush=True)
tls_watcher.close()
run.stop(emulator)
tls_broker.stop()

# --- 8. no password in a log, nor in --check --------------------------------------------------
check = subprocess.run([GATEWAY, "--check", conf], capture_output=True, text=True)
run.expect("--check's exit code", check.returncode, 0)
if "mqtt.password_file = gateway.pw" not in check.stdout:
    run.fail("--check does not show the password file")
inline = run.write("inline.conf", site.format(emu=emulator_port) +
                   "[gateway]\nmqtt = mqtt://127.0.0.1:1\nmqtt.user = gateway\nmqtt.password = %s\n"
                   % SECRETS["gateway"])
check_inline = subprocess.run([GATEWAY, "--check", inline], capture_output=True, text=True)
if "mqtt.password = (set)" not in check_inline.stdout:
    run.fail("--check does not show the inline password as (set): " + check_inline.stdout)
os.chmod(run.path("gateway.pw"), 0o644)
bad = subprocess.run([GATEWAY, "--check", conf], capture_output=True, text=True)
run.expect("--check of a password file others may read: exit code", bad.returncode, 2)
if not re.search(r"north\.conf:\d+: mqtt\.password_file: .* may be read by its group or others",
                 bad.stderr):
    run.fail("--check does not refuse the password file others may read: " + bad.stderr)
texts = check.stdout + check.stderr + check_inline.stdout + check_inline.stderr + bad.stderr
for name in os.listdir(WORK):
    if name.startswith("gateway") and name.endswith(".log"):
        texts += run.log(name[:-4])
for secret in SECRETS.values():
    if secret in texts:
        run.fail("a password stands in a gateway's log or --check")

run.finish()
