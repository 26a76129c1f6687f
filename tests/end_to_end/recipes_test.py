#!/usr/bin/python3
"""The README's and the guide's recipes for the gateway, MQTT and TLS, run as they are printed.
Each command block is read from the text: a README block is the indented block after a line
"<!-- recipe NAME -->", the guide's are its lines "$ ..." of sections 9 and 10. Only host
names, ports and the broker's folder (/etc/mosquitto) are put in for the test's own, so a recipe
changed in the text is a test changed. The broker is Debian's mosquitto started by root, as the
system starts its service: it becomes its own user "mosquitto" before it reads its files. The
certificates are made by a plain user (nobody), as the README says any user may; what it says
is done as root is done as root. Everything on this machine; every process started here is
stopped here.

  recipes_test.py README GUIDE GATEWAY WORK_DIR
"""
import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_helpers import Run, listening  # noqa: E402

README, GUIDE, GATEWAY, WORK = sys.argv[1:5]
if os.geteuid() != 0:
    # The recipes install the broker's key for the account "mosquitto": only root can.
    print("SKIP: the recipes install the broker's files as root")
    raise SystemExit(77)
run = Run(WORK)
os.chmod(WORK, 0o755)  # the broker's own user and nobody find their files below
bin_dir = run.path("bin")
os.makedirs(bin_dir)
os.symlink(os.path.abspath(GATEWAY), os.path.join(bin_dir, "toran_gateway"))
ENV = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"])
PASSWORDS = {"gw-north": "gw-Secret-4711", "dashboard": "dash-Secret-0815",
             "dispatcher": "disp-Secret-2024"}


# --- the blocks of the texts ------------------------------------------------------------------
def readme_blocks():
    """NAME -> the indented block after "<!-- recipe NAME -->", its indent removed."""
    lines = open(README, encoding="utf-8").read().split("\n")
    blocks = {}
    for i, line in enumerate(lines):
        m = re.match(r"<!-- recipe (\S+) -->$", line.strip())
        if not m:
            continue
        j = i + 1
        while j < len(lines) and not lines[j].strip():
            j += 1
        body = []
        while j < len(lines) and (lines[j].startswith("    ") or not lines[j].strip()):
            body.append(lines[j][4:])
            j += 1
        blocks[m.group(1)] = "\n".join(body).strip("\n") + "\n"
    return blocks


def guide_commands(section):
    """The guide's commands ("$ ...") of one numbered section, in order."""
    text = open(GUIDE, encoding="utf-8").read()
    m = re.search(r"^%d\. .*?(?=^\d+\. )" % section, text, re.M | re.S)
    return [l.strip()[2:] for l in (m.group(0) if m else "").split("\n")
            if l.strip().startswith("$ ")]


def commands(block):
    """The commands of a block, one a line (a line ending in \\ goes on in the next); comments
    and blank lines left out."""
    out = []
    for line in block.replace("\\\n", " ").split("\n"):
        if line.strip() and not line.lstrip().startswith("#"):
            out.append(line.strip())
    return out


blocks = readme_blocks()
NEEDED = ["gateway-first-read", "mqtt-first-look", "tls-certificates", "tls-install",
          "broker-accounts", "broker-conf", "broker-acl", "tls-gateway", "tls-clients"]
for name in NEEDED:
    if name not in blocks:
        run.fail("the README has no block marked <!-- recipe %s -->" % name)
for name in blocks:
    if name not in NEEDED:
        run.fail("the README's block %s is run by no test here" % name)
if run.failures:
    run.finish()

def free_port():
    """A port free on every address, below the range the system takes its connections' own
    ports from: the printed broker listens on all addresses, where a port of that range may be
    held by a connection of another program on this shared machine."""
    while True:
        port = random.randrange(20000, 32000)
        with socket.socket() as s:
            try:
                s.bind(("0.0.0.0", port))
                return port
            except OSError:
                pass


# The test's ports, each chosen again when another program took it first (see listen).
PORT = {"modbus": free_port(), "plain": free_port(), "tls": free_port()}
ETC = run.path("etc/mosquitto")


def put_in(text):
    """The text with the test's host, ports and broker folder in place of the printed ones."""
    text = text.replace("/etc/mosquitto", ETC)
    text = re.sub(r"-h broker(\.example)?\b", "-h localhost", text)
    text = text.replace("broker.example", "localhost")
    text = text.replace("-p 8883", "-p %d" % PORT["tls"]).replace(":8883", ":%d" % PORT["tls"])
    text = text.replace("listener 8883", "listener %d" % PORT["tls"])
    text = re.sub(r"-h localhost(?! -p)", "-h localhost -p %d" % PORT["plain"], text)
    return (text.replace("-p 1502", "-p %d" % PORT["modbus"])
            .replace(":1502", ":%d" % PORT["modbus"]))


def listen(what, port, start):
    """start() (a process that listens on PORT[port]) until it listens: on a shared machine
    another program may take a free port before ours binds it, and then a new one is chosen."""
    for attempt in range(5):
        if attempt:
            PORT[port] = free_port()
        p = start()
        end = time.time() + 10
        while time.time() < end and p.poll() is None and not listening(PORT[port]):
            time.sleep(0.1)
        time.sleep(0.3)  # a process that lost the port to another ends at once
        if p.poll() is None and listening(PORT[port]):
            return p
        if p.poll() is None:
            p.kill()
            p.wait()
    run.fail(what + ": not listening on a port of its own")
    return p


def runs_until_stopped(command):
    words = command.split()
    return ((words[0] == "mosquitto_sub" and "-C" not in words) or
            (words[0] == "toran_gateway" and "--check" not in words))


class Commands:
    """Runs commands in a folder one after the other, as printed (put_in applied); those that
    run until they are stopped (a gateway, a subscriber without -C) in the background, stopped
    by SIGINT at the end as Ctrl+C would."""

    def __init__(self, what, cwd, user=None, stdin=""):
        self.what, self.cwd, self.user, self.stdin = what, cwd, user, stdin
        self.background = []
        self.count = 0

    def _args(self, script):
        args = ["bash", "-e", "-o", "pipefail", "-c", script]
        if self.user:
            args = ["setpriv", "--reuid", self.user, "--regid", "nogroup", "--clear-groups"] + args
        return args

    def script(self, script, until_stopped=None):
        """A whole block in one shell; its output. until_stopped: seconds after which a block
        that runs until Ctrl+C gets its SIGINT."""
        args = self._args(put_in(script))
        if until_stopped:
            args = ["timeout", "-s", "INT", str(until_stopped)] + args
        r = subprocess.run(args, cwd=self.cwd, input=self.stdin, text=True,
                           capture_output=True, env=ENV, timeout=120)
        if r.returncode != 0 and not (until_stopped and r.returncode in (124, 130)):
            run.fail("%s exited with %d:\n%s\n%s%s" % (self.what, r.returncode, script, r.stdout,
                                                      r.stderr))
        return r.stdout + r.stderr

    def one(self, command):
        """One command; its output, or the name of the log of one in the background."""
        self.count += 1
        if runs_until_stopped(command):
            name = "%s_%d" % (re.sub(r"\W", "_", self.what), self.count)
            p = subprocess.Popen(self._args("exec " + put_in(command)), cwd=self.cwd, env=ENV,
                                 stdout=open(run.path(name + ".log"), "w"),
                                 stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            run.processes.append(p)
            self.background.append(p)
            return name
        return self.script(command)

    def started(self, _name):
        """The process of the command just started in the background (one() gave its name)."""
        return self.background[-1]

    def stop(self):
        for p in self.background:
            if p.poll() is None:
                p.send_signal(signal.SIGINT)
                p.wait(10)


def site_file(path, mqtt_lines):
    """A site of one emulated cabinet, number 2, its gateway on the test's ports."""
    with open(path, "w", encoding="utf-8") as f:
        f.write("[object]\nname = Парк Победы\nnumber = 2\naddress = 02\npoll = 1\n\n"
                "[gateway]\nlisten = 127.0.0.1:%d\nmqtt.client_id = gw-north\n"
                "mqtt.topic_prefix = toran/north\n%s" % (PORT["modbus"], mqtt_lines))
    return path


# --- the broker's folders, laid out as Debian's package lays them out ---------------------------
os.makedirs(os.path.join(ETC, "conf.d"))
var = run.path("var")
os.makedirs(var)
shutil.chown(var, "mosquitto", "mosquitto")


def broker(name, conf_d):
    """mosquitto started by root on a main configuration like Debian's, with conf_d as its
    conf.d/toran.conf."""
    with open(os.path.join(ETC, "conf.d", "toran.conf"), "w", encoding="utf-8") as f:
        f.write(conf_d)
    main = run.write(name + ".conf", "persistence_location %s/\nlog_dest stdout\n"
                     "include_dir %s/conf.d\n" % (var, ETC))
    return run.start(name, ["/usr/sbin/mosquitto", "-c", main])


def taken(out):
    """Whether a command's printed answer says it was taken."""
    for line in out.split("\n"):
        try:
            if json.loads(line).get("result") == "taken":
                return True
        except ValueError:
            pass
    return False


def log_shows(name, text, seconds=10):
    return run.wait_for("%s showing %r" % (name, text), lambda: text in run.log(name), seconds)


# --- 1. a plain broker: the README's first look and first read --------------------------------
plain = listen("the plain broker", "plain", lambda: broker(
    "plain_broker", "listener %d\nallow_anonymous true\n" % PORT["plain"]))
gateway = listen("the gateway", "modbus", lambda: run.start("gateway_plain", [GATEWAY, site_file(
    run.path("north.conf"), "mqtt = mqtt://localhost:%d\n" % PORT["plain"])]))
look = Commands("the README's first look", run.work)
for c in commands(blocks["mqtt-first-look"]):
    out = look.one(c)
    if c.startswith("mosquitto_rr") and not taken(out):
        run.fail("the first look's command got no answer \"taken\": %r" % out)
    if "toran/north/#" in c:
        log_shows(out, "toran/north/2/state {")
    if "toran/+/+/status" in c:
        log_shows(out, "toran/north/2/status online")
look.stop()
first_read = Commands("the README's first read", run.work)
for c in commands(blocks["gateway-first-read"]):
    out = first_read.one(c)
    if not re.search(r"\[\d+\]:|Written 1 references", out):
        run.fail("%s shows no register read or written: %r" % (c, out))
run.stop(gateway)

# --- 2. the guide's gateway and first look, on a site file of the name it gives ---------------
guide = Commands("the guide", run.work)
for section in (9, 10):
    found = guide_commands(section)
    if not found:
        run.fail("the guide's section %d has no command" % section)
    for c in found:
        words = c.split()
        site = words[2] if words[1:2] == ["--check"] else words[1]
        if words[0] == "toran_gateway" and runs_until_stopped(c):
            listen("the guide's gateway", "modbus", lambda: (
                site_file(run.path(site), "mqtt = mqtt://localhost:%d\n" % PORT["plain"]),
                guide.started(guide.one(c)))[1])
            continue
        out = guide.one(c)
        if words[0] == "mbpoll" and not re.search(r"\[\d+\]:", out):
            run.fail("the guide's %s shows no register: %r" % (c, out))
        elif words[0] == "mosquitto_sub":
            log_shows(out, "toran/north/2/state {")
        elif words[0] == "mosquitto_rr" and not taken(out):
            run.fail("the guide's command got no answer \"taken\": %r" % out)
guide.stop()
run.stop(plain)

# --- 3. TLS: certificates by a plain user, the broker's files installed by root ---------------
certs = run.path("certs")
os.makedirs(certs)
shutil.chown(certs, "nobody", "nogroup")
Commands("the README's certificates (by nobody)", certs, user="nobody").script(
    blocks["tls-certificates"])
Commands("the README's install (by root)", certs).script(blocks["tls-install"])
# mosquitto_passwd asks each password twice.
accounts = commands(blocks["broker-accounts"])
for c in accounts:
    user = c.split()[-1]
    Commands("the README's " + c, certs, stdin=(PASSWORDS[user] + "\n") * 2).script(c)
with open(os.path.join(ETC, "toran.acl"), "w", encoding="utf-8") as f:
    f.write(blocks["broker-acl"])
tls_broker = listen("the TLS broker", "tls", lambda: broker(
    "tls_broker", put_in(blocks["broker-conf"])))
for f in ("gw-north.key", "dashboard.key"):
    shutil.chown(os.path.join(certs, f), "root", "root")  # the gateway's and the client's user
with open(os.path.join(certs, "gw-north.pw"), "w") as f:
    f.write(PASSWORDS["gw-north"] + "\n")
os.chmod(os.path.join(certs, "gw-north.pw"), 0o600)


def start_tls_gateway():
    # The README's [gateway] lines after the test's own.
    site = site_file(os.path.join(certs, "north.conf"), put_in("\n".join(
        l for l in blocks["tls-gateway"].split("\n") if l.strip() != "[gateway]")))
    return run.start("gateway_tls", [GATEWAY, site])


tls_gateway = listen("the TLS gateway", "modbus", start_tls_gateway)
log_shows("gateway_tls", "mqtt: connected", 15)
clients = Commands("the README's TLS clients", certs, stdin=PASSWORDS["dashboard"] + "\n")
out = clients.script(blocks["tls-clients"], until_stopped=8)
if "toran/north/2/status online" not in out:
    run.fail("the README's TLS client shows no cabinet 2 online: %r" % out)
run.stop(tls_gateway)
run.stop(tls_broker)
for name in ("plain_broker", "tls_broker"):
    # The broker's own errors ("Error: Unable to load server key file ..."), not a client's
    # that this test's port probes cause ("OpenSSL Error[0]: ... unexpected eof").
    if "Error: " in run.log(name):
        run.fail("%s logged an error:\n%s" % (name, run.log(name)))
run.finish()
