"""Shared by the MQTT end-to-end scripts: the processes they start (each stopped on the way
out), Debian's mosquitto broker with a configuration of the test's own, and a paho-mqtt client
that keeps what it receives. Everything on 127.0.0.1."""
import atexit
import json
import os
import shutil
import pwd
import signal
import socket
import subprocess
import sys
import threading
import time

import paho.mqtt.client as mqtt


class Run:
    def __init__(self, work):
        self.work = work
        # Each run starts from an empty folder: a broker's saved sessions of an earlier run
        # would change what this one sees.
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        self.failures = []
        self.processes = []
        atexit.register(self.stop_all)
        # A SIGTERM (ctest's timeout, say) stops what was started, too.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    def fail(self, what):
        print("FAIL: " + what, flush=True)
        self.failures.append(what)

    def expect(self, what, got, want):
        if got != want:
            self.fail("%s: %r, expected %r" % (what, got, want))

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, text, mode=None):
        path = self.path(name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        if mode is not None:
            os.chmod(path, mode)
        return path

    def log(self, name):
        try:
            with open(self.path(name + ".log"), encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def start(self, name, args, env=None):
        out = open(self.path(name + ".log"), "w")
        p = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                             env=dict(os.environ, **env) if env else None)
        self.processes.append(p)
        return p

    def stop(self, p, sig=signal.SIGTERM, seconds=10):
        if p.poll() is None:
            p.send_signal(sig)
            try:
                p.wait(seconds)
            except subprocess.TimeoutExpired:
                self.fail("pid %d did not end within %d s of signal %d" % (p.pid, seconds, sig))
                p.kill()
                p.wait()
        return p.returncode

    def stop_all_but(self, keep):
        for p in self.processes:
            if p is not keep and p.poll() is None:
                self.stop(p)

    def stop_all(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()

    def wait_for(self, what, test, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if test():
                return True
            time.sleep(0.1)
        self.fail(what + ": not within %g s" % seconds)
        return False

    def finish(self):
        self.stop_all()
        if self.failures:
            print("%d failure(s)" % len(self.failures))
            raise SystemExit(1)
        print("all passed")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


class Broker:
    """mosquitto on one port of 127.0.0.1, its sessions and retained messages kept on disk
    across restarts; extra: more lines of its configuration (passwords, ACL, TLS)."""

    def __init__(self, run, name, port, extra=""):
        self.run, self.name, self.port = run, name, port
        folder = run.path(name)
        os.makedirs(folder, exist_ok=True)
        # Started by root, mosquitto would take the account "mosquitto", which may not write
        # into the test's folder.
        self.conf = run.write(name + ".conf",
                              "listener %d 127.0.0.1\npersistence true\npersistence_location %s/\n"
                              "log_type all\nuser %s\n%s"
                              % (port, folder, pwd.getpwuid(os.geteuid()).pw_name, extra))
        self.process = None
        self.starts = 0

    def start(self):
        self.starts += 1
        self.process = self.run.start("%s_%d" % (self.name, self.starts),
                                      ["/usr/sbin/mosquitto", "-c", self.conf])
        self.run.wait_for("the broker %s listening on %d" % (self.name, self.port),
                          lambda: listening(self.port), 10)

    def stop(self):
        if self.process:
            self.run.stop(self.process)
            self.process = None


class Client:
    """A paho-mqtt client on its own network thread: subscribes to filters at every connection,
    keeps every message received as (time, topic, payload, retained); subscribes and publishes
    at qos."""

    def __init__(self, port, client_id, filters=(), user=None, password=None, clean=True,
                 tls=None, qos=1):
        self.qos = qos
        self.messages = []
        self.lock = threading.Lock()
        self.connected = threading.Event()
        self.filters = list(filters)
        self.c = mqtt.Client(client_id=client_id, clean_session=clean)
        if user:
            self.c.username_pw_set(user, password)
        if tls:
            self.c.tls_set(ca_certs=tls[0], certfile=tls[1], keyfile=tls[2])
        self.c.reconnect_delay_set(min_delay=1, max_delay=1)
        self.c.on_connect = self._on_connect
        self.c.on_disconnect = lambda c, u, rc: self.connected.clear()
        self.c.on_message = self._on_message
        self.c.connect_async("127.0.0.1", port, 30)
        self.c.loop_start()

    def _on_connect(self, c, userdata, flags, rc):
        if rc == 0:
            for f in self.filters:
                c.subscribe(f, self.qos)
            self.connected.set()

    def _on_message(self, c, userdata, msg):
        with self.lock:
            self.messages.append((time.time(), msg.topic, msg.payload.decode("utf-8", "replace"),
                                  bool(msg.retain)))

    def wait_connected(self, seconds=10):
        return self.connected.wait(seconds)

    def publish(self, topic, payload, retain=False):
        return self.c.publish(topic, payload, qos=self.qos, retain=retain)

    def on(self, topic, since=0):
        with self.lock:
            return [m for m in self.messages if m[1] == topic and m[0] >= since]

    def last(self, topic):
        got = self.on(topic)
        return got[-1][2] if got else None

    def last_json(self, topic):
        text = self.last(topic)
        try:
            return json.loads(text) if text else None
        except ValueError:
            return None

    def close(self):
        self.c.disconnect()
        self.c.loop_stop()


def mosquitto_pub(port, topic, payload, *options):
    """Publishes once with Debian's mosquitto_pub (QoS 1); its exit code."""
    return subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(port), "-q", "1",
                           "-t", topic, "-m", payload] + list(options),
                          capture_output=True, timeout=20).returncode
