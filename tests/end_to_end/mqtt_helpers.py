"""Shared by the MQTT end-to-end scripts: Debian's mosquitto broker with a configuration of the
test's own and a paho-mqtt client that keeps what it receives, beside the run and its processes
(run_helpers). Everything on 127.0.0.1."""
import json
import os
import pwd
import subprocess
import threading
import time

import paho.mqtt.client as mqtt

from run_helpers import Run, free_port, listening  # noqa: F401 (the scripts take them from here)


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
