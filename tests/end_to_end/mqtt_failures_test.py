#!/usr/bin/python3
"""toran_gateway's MQTT client when the broker fails, each failure logged with its own reason:
  1. a broker frozen with SIGSTOP: the keep-alive missed, the connection taken again after
     SIGCONT, and the gateway's threads and descriptors as before;
  2. a port that takes the connection and never answers the CONNECT;
  3. two gateways with one client id, which take the session from each other;
  4. TLS: a broker's certificate made out to another name, and one that has expired.
Debian's mosquitto, certificates made by openssl; everything on 127.0.0.1, every process started
and stopped here.

  mqtt_failures_test.py GATEWAY WORK_DIR
"""
import os
import signal
import socket
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_helpers import Broker, Run, free_port  # noqa: E402

GATEWAY, WORK = sys.argv[1:3]
run = Run(WORK)


def gateway(name, url, client_id, extra=""):
    # One cabinet, the gateway's built-in emulated one: the broker is what this test is about.
    conf = run.write(name + ".conf", """[object]
name = A
number = 1
address = 01

[gateway]
listen = 127.0.0.1:{mb}
mqtt = {url}
mqtt.client_id = {id}
mqtt.keep_alive = 5
{extra}""".format(mb=free_port(), url=url, id=client_id, extra=extra))
    return run.start(name, [GATEWAY, conf])


def logged(name, text, seconds):
    return run.wait_for("%s's log saying %r" % (name, text), lambda: text in run.log(name), seconds)


def threads_and_descriptors(pid):
    with open("/proc/%d/status" % pid) as f:
        threads = next(int(l.split()[1]) for l in f if l.startswith("Threads:"))
    return threads, len(os.listdir("/proc/%d/fd" % pid))


broker = Broker(run, "broker", free_port(), "allow_anonymous true\n")
broker.start()
url = "mqtt://127.0.0.1:%d" % broker.port

# --- 1. a broker frozen with SIGSTOP --------------------------------------------------------
frozen = gateway("frozen", url, "gw-frozen")
logged("frozen", "connected to", 10)
before = threads_and_descriptors(frozen.pid)
os.kill(broker.process.pid, signal.SIGSTOP)
logged("frozen", "is lost (no answer from the broker within the keep-alive of 5 s", 25)
os.kill(broker.process.pid, signal.SIGCONT)
run.wait_for("the frozen gateway connected again",
             lambda: run.log("frozen").count("connected to") >= 2, 20)
after = threads_and_descriptors(frozen.pid)
if after[0] > before[0] or after[1] > before[1]:
    run.fail("threads and descriptors before the freeze %r, after it %r" % (before, after))
if "Unknown error" in run.log("frozen"):
    run.fail("a failure logged as libmosquitto's 'Unknown error'")
run.expect("the frozen gateway's exit code", run.stop(frozen), 0)

# --- 2. a port that takes the connection and never answers -------------------------------------
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(8)
held = []
threading.Thread(target=lambda: [held.append(silent.accept()) for _ in range(8)],
                 daemon=True).start()
mute = gateway("mute", "mqtt://127.0.0.1:%d" % silent.getsockname()[1], "gw-mute")
logged("mute", "(the broker took the TCP connection but did not answer the CONNECT within 5 s)",
       15)
run.expect("the exit code with a silent broker", run.stop(mute), 0)

# --- 3. two gateways, one client id ------------------------------------------------------------
twins = [gateway("twin_%d" % i, url, "gw-twin") for i in (1, 2)]
run.wait_for("a twin's log naming the client id used twice",
             lambda: any("another client with the client id gw-twin takes the session over"
                         in run.log("twin_%d" % i) for i in (1, 2)), 40)
for t in twins:
    run.expect("a twin's exit code", run.stop(t), 0)

# --- 4. TLS: another name, an expired certificate ---------------------------------------------
tls = run.path("tls")
os.makedirs(tls, exist_ok=True)


def openssl(*args):
    r = subprocess.run(["openssl"] + list(args), cwd=tls, capture_output=True, text=True)
    if r.returncode != 0:
        run.fail("openssl %s: %s" % (" ".join(args), r.stderr))


openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA",
        "-keyout", "ca.key", "-out", "ca.pem")
openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=broker", "-keyout", "server.key",
        "-out", "server.csr")
run.write("tls/other_name.ext", "subjectAltName = DNS:broker.example\n")
openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-days", "2", "-extfile", "other_name.ext", "-out", "other_name.pem")
# A certificate whose days are over, for the right address: openssl ca sets its dates.
run.write("tls/right_name.ext", "subjectAltName = IP:127.0.0.1\n")
run.write("tls/ca.cnf", "[ca]\ndefault_ca = here\n[here]\ndatabase = index.txt\n"
          "new_certs_dir = .\nserial = serial\ndefault_md = sha256\npolicy = any\n"
          "[any]\ncommonName = supplied\n")
run.write("tls/index.txt", "")
run.write("tls/serial", "1000\n")
openssl("ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key",
        "-in", "server.csr", "-startdate", "20200101000000Z", "-enddate", "20200201000000Z",
        "-extfile", "right_name.ext", "-notext", "-out", "expired.pem")
os.chmod(os.path.join(tls, "server.key"), 0o600)
os.chmod(os.path.join(tls, "ca.key"), 0o600)
name_port, expired_port = free_port(), free_port()
tls_broker = Broker(run, "tls_broker", name_port,
                    "allow_anonymous true\ncafile {t}/ca.pem\ncertfile {t}/other_name.pem\n"
                    "keyfile {t}/server.key\n"
                    "listener {p} 127.0.0.1\ncafile {t}/ca.pem\ncertfile {t}/expired.pem\n"
                    "keyfile {t}/server.key\n".format(t=tls, p=expired_port))
tls_broker.start()
ca = "mqtt.ca_file = tls/ca.pem\n"
for name, port, reason in (
        ("tls_name", name_port,
         "(TLS: the broker's certificate is refused: it is not made out to 127.0.0.1)"),
        ("tls_expired", expired_port,
         "(TLS: the broker's certificate is refused: certificate has expired)")):
    g = gateway(name, "mqtts://127.0.0.1:%d" % port, "gw-" + name, ca)
    logged(name, reason, 10)
    run.expect("the exit code (%s)" % name, run.stop(g), 0)

run.finish()
