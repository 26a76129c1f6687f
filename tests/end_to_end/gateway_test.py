#!/usr/bin/python3
"""toran_gateway end to end, with clients nobody here wrote (Debian's pymodbus and mbpoll) and the
native cabinet emulator as the cabinets: one on TCP, one on a serial line (socat's pseudo-terminal
pair). Everything on 127.0.0.1; every process is started and stopped here.

  gateway_test.py GATEWAY CABINET_EMULATOR TORAN_SCHEDULE WORK_DIR
"""
import os
import re
import resource
import signal
import socket
import struct
import subprocess
import sys
import time

from pymodbus.client import ModbusTcpClient

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_helpers import Run, free_port  # noqa: E402

GATEWAY, EMULATOR, SCHEDULE, WORK = sys.argv[1:5]
run = Run(WORK, errors=Exception, every=0.2)


# --- the request a client nobody here wrote would not send: raw frames -------------------------

def raw_exchange(port, frame, timeout=3.0):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(frame)
        return receive_reply(s)


def receive_reply(s):
    data = b""
    while len(data) < 6 or len(data) < 6 + struct.unpack(">H", data[4:6])[0]:
        chunk = s.recv(300)
        if not chunk:
            break
        data += chunk
    return data


def adu(unit, pdu, transaction=0x1234):
    return struct.pack(">HHHB", transaction, 0, len(pdu) + 1, unit) + pdu


def exception_of(reply):
    if len(reply) == 9 and reply[7] & 0x80:
        return reply[8]
    return None


# --- the site ----------------------------------------------------------------------------------

tcp_port, gateway_port = free_port(), free_port()
host_tty, cabinet_tty = run.path("ttyHOST"), run.path("ttyCABINET")

# A coordinated cabinet's year: outputs 1 0 0 until a moment 14 s on, 0 1 1 from then.
moments = subprocess.run([SCHEDULE, "moment", "+14", "+15"], capture_output=True, text=True,
                         check=True).stdout.split("\n")
switch = next(m for m in moments if m and int(m[-1]) % 2 == 0)
run.write("coordinated.txt", "before 1 0 0\n%s  0 1 1\n" % switch)
subprocess.run([SCHEDULE, "compile", run.path("coordinated.txt"),
                run.path("coordinated.bin")], check=True, capture_output=True)
switch_at = time.time() + 14

cabinet_1 = """[object]
name = Школа № 5
number = 1
address = 01
mode = dispatcher
outputs = 1 0 1
cabinet.fault = 5
cabinet.tamper = open
cabinet.fail_check = OutA1
"""
cabinet_3 = """[object]
name = Парк Победы
number = 3
address = 03
mode = coordinated
"""
cabinet_2 = """[object]
name = Сквер
number = 2
address = 02
check.InC = 1
cabinet.own_outputs = 0 1 0
"""
run.write("tcp_cabinets.conf", cabinet_1 + cabinet_3)
run.write("serial_cabinets.conf", cabinet_2)
timing = "poll = 1\nfailure_limit = 3\nreply_timeout = 500\ngap_limit = 100\n"
site = run.write("site.conf", """# the gateway's site
[gateway]
listen = 127.0.0.1:%d
unit.3 = 10
writers = 127.0.0.1
idle_timeout = 3
max_clients = 40
max_clients_per_address = 100
%s%slink = tcp 127.0.0.1:%d
%s%slink = serial %s 9600 8N1
%s%slink = tcp 127.0.0.1:%d
schedule = coordinated.bin
%s""" % (gateway_port, cabinet_1, timing, tcp_port, cabinet_2, timing, host_tty,
         cabinet_3, timing, tcp_port, ""))

socat = run.start("socat", ["socat", "pty,raw,echo=0,link=" + host_tty,
                            "pty,raw,echo=0,link=" + cabinet_tty])
run.wait_for("socat's pseudo-terminals", lambda: os.path.exists(host_tty) and
             os.path.exists(cabinet_tty), 5)
tcp_emulator = run.start("tcp_emulator", [EMULATOR, run.path("tcp_cabinets.conf"),
                                          "--listen", "tcp:127.0.0.1:%d" % tcp_port], stdin=True)
serial_emulator = run.start("serial_emulator", [EMULATOR,
                                                run.path("serial_cabinets.conf"),
                                                "--serial", cabinet_tty, "--baud", "9600"],
                            stdin=True)
gateway = run.start("gateway", [GATEWAY, site, "--exchange-log",
                                run.path("exchange_log.txt")])

client = ModbusTcpClient("127.0.0.1", port=gateway_port, timeout=3)
run.wait_for("the gateway listening", client.connect, 5)

def inputs(unit, address=0, count=80):
    r = client.read_input_registers(address, count, slave=unit)
    if r.isError():
        raise RuntimeError("unit %d: %s" % (unit, r))
    return r.registers

def replies(unit):
    w = inputs(unit, 75, 2)
    return w[0] << 16 | w[1]

for unit in (1, 2, 10):
    run.wait_for("unit %d's first reply" % unit, lambda: replies(unit) > 0, 15)

# --- every register of units 1 and 2 against the emulators' configured state -------------

def floats(words):
    return [struct.unpack(">f", struct.pack(">HH", words[i], words[i + 1]))[0]
            for i in range(0, 48, 2)]

def signed(v):
    return v - 65536 if v >= 32768 else v

local_offset = time.localtime().tm_gmtoff
# Per unit: the 24 values (None: checked apart), the 24 alarms, the tamper contact,
# the commanded mode and outputs, the object's number.
expected = {
    1: dict(values=[None, 5, 2, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 1, None, 2, 1, 0, 1, 1],
            alarms=[0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1],
            tamper=1, set_mode=2, set_outputs=[1, 0, 1], number=1),
    2: dict(values=[None, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, None, 0, 0, 1, 0, 0],
            alarms=[0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
            tamper=0, set_mode=0, set_outputs=[0, 1, 0], number=2),
}
for unit, e in expected.items():
    words = inputs(unit)
    values = floats(words)
    codes = [signed(v) for v in words[48:71]]
    for i, want in enumerate(e["values"]):
        if want is not None:
            run.expect("unit %d value %d (float)" % (unit, i), values[i], float(want))
    # The block of codes: fault, mode, outputs, the twelve checks, tamper, link failures,
    # commanded mode and outputs, each the value as an integer.
    order = [1, 2, 3, 4, 5] + list(range(6, 18)) + [23, 18, 19, 20, 21, 22]
    for at, index in enumerate(order):
        if e["values"][index] is not None:
            run.expect("unit %d code of value %d" % (unit, index), codes[at], e["values"][index])
    if codes[18] not in (0, 1) or values[18] not in (0.0, 1.0):
        run.fail("unit %d link failures %r / %r: not 0 or 1 between polls" % (unit, codes[18], values[18]))
    run.expect("unit %d link" % unit, words[71], 1)
    if words[72] > 3:
        run.fail("unit %d: %d s since the last reply, polled every second" % (unit, words[72]))
    requests, taken = words[73] << 16 | words[74], words[75] << 16 | words[76]
    if not (0 < taken <= requests <= taken + 1):
        run.fail("unit %d: %d requests, %d replies" % (unit, requests, taken))
    run.expect("unit %d number" % unit, words[77], e["number"])
    clock = words[78] << 16 | words[79]
    now_local = time.time() + local_offset
    if abs(clock - now_local) > 5:
        run.fail("unit %d: cabinet clock %d, the local time is %d" % (unit, clock, now_local))
    if abs((values[0] - 25569) * 86400 - now_local) > 400:  # a float holds days to minutes
        run.fail("unit %d: piTime %r is not now" % (unit, values[0]))
    bits = client.read_discrete_inputs(0, 26, slave=unit).bits[:26]
    run.expect("unit %d alarms" % unit, [int(b) for b in bits[:24]], e["alarms"])
    run.expect("unit %d no-link fault" % unit, int(bits[24]), 0)
    run.expect("unit %d tamper contact" % unit, int(bits[25]), e["tamper"])
    coils = client.read_coils(0, 3, slave=unit).bits[:3]
    run.expect("unit %d coils" % unit, [int(b) for b in coils], e["set_outputs"])
    holding = client.read_holding_registers(0, 4, slave=unit).registers
    run.expect("unit %d holding registers" % unit, holding, [e["set_mode"]] + e["set_outputs"])

# mbpoll reads the same: unit 2's block of codes (mbpoll counts from 1), and unit 1's fault
# as a float in big-endian word order (-B).
out = subprocess.run(["mbpoll", "-m", "tcp", "-p", str(gateway_port), "-a", "2", "-t", "3",
                      "-r", "49", "-c", "8", "-1", "127.0.0.1"], capture_output=True,
                     text=True).stdout
got = [int(v) for v in re.findall(r"^\[\d+\]:\s+(-?\d+)", out, re.M)]
run.expect("mbpoll: unit 2 fault, mode, outputs, InA, InB, InC", got, [0, 0, 0, 1, 0, 1, 1, 1])
out = subprocess.run(["mbpoll", "-m", "tcp", "-p", str(gateway_port), "-a", "1", "-t",
                      "3:float", "-B", "-r", "3", "-c", "1", "-1", "127.0.0.1"],
                     capture_output=True, text=True).stdout
run.expect("mbpoll: unit 1 piFault as a float", re.findall(r"^\[3\]:\s+(\S+)", out, re.M), ["5"])

# --- a write of the mode and the outputs reaches the cabinet -------------------------------
r = client.write_register(0, 2, slave=2)  # dispatcher
run.expect("write of unit 2's mode", r.isError(), False)
r = client.write_coils(0, [True, False, True], slave=2)
run.expect("write of unit 2's outputs", r.isError(), False)
run.expect("unit 2's commanded values read back", client.read_holding_registers(0, 4, slave=2).registers,
           [2, 1, 0, 1])
run.wait_for("unit 2's cabinet in dispatcher mode with outputs 1 0 1",
             lambda: [signed(v) for v in inputs(2, 49, 4)] == [2, 1, 0, 1], 8)
if not re.search(r'<- request .*address "02" number 2 .* mode 2 outputs 1 0 1', run.log("serial_emulator")):
    run.fail("the serial emulator's log shows no request for mode 2, outputs 1 0 1")
# mbpoll writes too: unit 1's output 2 on (holding register 3, counted from 1: 4).
subprocess.run(["mbpoll", "-m", "tcp", "-p", str(gateway_port), "-a", "1", "-t", "4", "-r", "3",
                "-1", "127.0.0.1", "1"], capture_output=True, check=False)
run.wait_for("unit 1's output 2 switched on by mbpoll",
             lambda: [signed(v) for v in inputs(1, 50, 3)] == [1, 1, 1], 8)
if not re.search(r"client 127\.0\.0\.1:\d+ unit 2: write taken: set_mode 2", run.log("gateway")):
    run.fail("the gateway's log has no line of the write taken")

# --- each exception -----------------------------------------------------------------------
rows = [
    ("a unit that names no cabinet", adu(99, b"\x04\x00\x00\x00\x01"), 0x0B),
    ("unit 0", adu(0, b"\x03\x00\x00\x00\x01"), 0x0B),
    ("input registers past the map", adu(1, b"\x04\x00\x50\x00\x01"), 0x02),
    ("input registers reaching past the map", adu(1, b"\x04\x00\x4E\x00\x03"), 0x02),
    ("a coil past the map", adu(1, b"\x05\x00\x03\xFF\x00"), 0x02),
    ("a mode outside 0 to 3", adu(1, b"\x06\x00\x00\x00\x04"), 0x03),
    ("an output of 2", adu(1, b"\x10\x00\x01\x00\x01\x02\x00\x02"), 0x03),
    ("a coil value that is neither on nor off", adu(1, b"\x05\x00\x00\x12\x34"), 0x03),
    ("126 registers at once", adu(1, b"\x04\x00\x00\x00\x7E"), 0x03),
    ("a request longer than its function", adu(1, b"\x04\x00\x00\x00\x01\x00"), 0x03),
    ("a byte count that is not the data", adu(1, b"\x10\x00\x00\x00\x01\x04\x00\x02"), 0x03),
    ("read exception status, not served", adu(1, b"\x07"), 0x01),
    ("mask write register, not served", adu(1, b"\x16\x00\x00\x00\x00\x00\x03"), 0x01),
]
for name, frame, code in rows:
    reply = raw_exchange(gateway_port, frame)
    run.expect(name, exception_of(reply), code)
    if reply[:2] != frame[:2] or (len(reply) > 6 and reply[6] != frame[6]):
        run.fail(name + ": the reply's transaction or unit differs from the request's")
run.expect("the mode after the refused writes", client.read_holding_registers(0, 4, slave=1).registers,
           [2, 1, 1, 1])
# A client that may not write: one from 127.0.0.2 (writers = 127.0.0.1).
other = ModbusTcpClient("127.0.0.1", port=gateway_port, timeout=3, source_address=("127.0.0.2", 0))
other.connect()
r = other.write_register(0, 0, slave=1)
run.expect("a write from a client not allowed", getattr(r, "exception_code", None), 0x01)
run.expect("a read from a client not allowed to write", other.read_input_registers(48, 1, slave=1).isError(), False)
other.close()
# FC 23 writes the mode and reads it back in one request.
reply = raw_exchange(gateway_port, adu(1, b"\x17\x00\x00\x00\x04\x00\x00\x00\x01\x02\x00\x02"))
run.expect("write-and-read of the mode", reply[7:], b"\x17\x08\x00\x02\x00\x01\x00\x01\x00\x01")

# --- bad clients disturb nobody -----------------------------------------------------------
with socket.create_connection(("127.0.0.1", gateway_port)) as s:
    s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
    s.settimeout(3)
    run.expect("a client sending garbage is closed", s.recv(100), b"")
with socket.create_connection(("127.0.0.1", gateway_port)) as s:  # one byte a segment
    for byte in adu(2, b"\x04\x00\x30\x00\x01"):
        s.sendall(bytes([byte]))
        time.sleep(0.01)
    s.settimeout(3)
    run.expect("a request split into single bytes", receive_reply(s)[:9], b"\x12\x34\x00\x00\x00\x05\x02\x04\x02")
with socket.create_connection(("127.0.0.1", gateway_port)) as s:
    s.sendall(b"\x00\x01\x00\x00\x00\xFE\x01\x04")  # a length of 254 and two bytes of it
    s.settimeout(6)
    run.expect("a length field past its frame: closed", s.recv(100), b"")
if not run.wait_for("the log of the request not whole within its limit",
                    lambda: re.search(r"sent 8 byte\(s\) of a request and not the rest within 2000 ms",
                                      run.log("gateway")), 3):
    print(run.log("gateway")[-2000:])
# A thousand connections at once against a limit of 40: each one past it closes the oldest
# of those that never sent a request, so the last 40 are served (the pymodbus client, which
# has, keeps its place); and the gateway's memory does not grow with them or with a flood.
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
def rss_kb():
    with open("/proc/%d/status" % gateway.pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
rss_before = rss_kb()
with socket.create_connection(("127.0.0.1", gateway_port)) as s:
    # A valid header whose PDU never ends, then 4 MB more: held to one request, then closed.
    s.settimeout(5)
    try:
        s.sendall(b"\x00\x01\x00\x00\x00\xFE\x01\x04" + b"\x00" * (4 << 20))
    except OSError:
        pass
many = []
for _ in range(1000):
    s = socket.socket()
    s.settimeout(5)
    s.connect(("127.0.0.1", gateway_port))
    many.append(s)
served = 0
for s in many:
    try:
        s.sendall(adu(1, b"\x04\x00\x30\x00\x01"))
        served += 1 if len(receive_reply(s)) == 11 else 0
    except OSError:
        pass
for s in many:
    s.close()
if not 30 <= served <= 40:  # the pymodbus client and the closing ones hold a few places
    run.fail("%d of 1000 clients at once were served; the limit is 40" % served)
if rss_kb() - rss_before > 8192:
    run.fail("the gateway grew from %d to %d kB with a thousand clients and a flood" % (rss_before, rss_kb()))
run.wait_for("a client served again after the crowd", lambda: inputs(1, 48, 1) == [5], 5)
if not re.search(r"closed to admit 127\.0\.0\.1:\d+: no whole request in [\d.]+ s, 40 clients, the limit",
                 run.log("gateway")):
    run.fail("the gateway's log does not say that clients were closed to admit others")

# --- the coordinated cabinet follows its schedule file ------------------------------------
run.expect("unit 10's outputs before the schedule's moment", [signed(v) for v in inputs(10, 50, 3)], [1, 0, 0])
time.sleep(max(0, switch_at - time.time()))
run.wait_for("unit 10's outputs 0 1 1 from the schedule's moment",
             lambda: [signed(v) for v in inputs(10, 50, 3)] == [0, 1, 1], 8)
run.expect("unit 10's mode", signed(inputs(10, 49, 1)[0]), 1)

# --- the no-link fault when the TCP emulator is killed, cleared when it is back -----------
run.stop(tcp_emulator, signal.SIGKILL)
run.wait_for("unit 1's no-link fault", lambda: inputs(1, 71, 1) == [0] and
             client.read_discrete_inputs(24, 1, slave=1).bits[0], 10)
words = inputs(1)
run.expect("unit 1 answers with its last values: output 1", floats(words)[3], 1.0)
run.expect("unit 1's fault code during the no-link fault", signed(words[48]), 1)
run.expect("unit 2 on the serial line keeps its link", inputs(2, 71, 1), [1])
tcp_emulator = run.start("tcp_emulator_again", [EMULATOR, run.path("tcp_cabinets.conf"),
                                                "--listen", "tcp:127.0.0.1:%d" % tcp_port], stdin=True)
run.wait_for("unit 1's link back", lambda: inputs(1, 71, 1) == [1] and
             not client.read_discrete_inputs(24, 1, slave=1).bits[0], 12)
client.close()

# --- SIGTERM: lines closed, clients disconnected, exit 0 ----------------------------------
last = socket.create_connection(("127.0.0.1", gateway_port))
time.sleep(0.3)
run.expect("the gateway's exit code on SIGTERM", run.stop(gateway), 0)
last.close()
log = run.log("gateway")
for line in ["gateway: SIGTERM, stopping", "1 client(s) disconnected", "lines closed",
             "line tcp 127.0.0.1:%d: connected to" % tcp_port, "line serial %s: open" % host_tty]:
    if line not in log:
        run.fail("the gateway's log has no \"%s\"" % line)

# --- read_only: every write refused with 01 -----------------------------------------------
other_port = free_port()  # just before it is used: a port found free earlier may be taken
ro = run.write("read_only.conf", "[gateway]\nlisten = 127.0.0.1:%d\nread_only = yes\n"
                "[object]\nname = A\nnumber = 4\naddress = 04\n" % other_port)
gateway = run.start("read_only_gateway", [GATEWAY, ro])
c = ModbusTcpClient("127.0.0.1", port=other_port, timeout=3)
run.wait_for("the read-only gateway listening", c.connect, 5)
run.expect("a coil write to a read-only gateway", getattr(c.write_coil(0, True, slave=1), "exception_code", None), 1)
run.expect("a read from a read-only gateway", c.read_holding_registers(0, 1, slave=1).isError(), False)
c.close()
run.expect("the read-only gateway's exit code on SIGINT", run.stop(gateway, signal.SIGINT), 0)

# --- --check: every mistake as file:line, exit 2; a bad option named ----------------------
bad = run.write("bad.conf", "[gateway]\nlisten = 127.0.0.1:99999\nunit.1 = 300\nunit.9 = 2\n"
                 "colour = red\nread_only = maybe\n[object]\nname = A\nnumber = 1\naddress = 1\n"
                 "[object]\nname = B\nnumber = 2\naddress = 2\n[gateway]\n")
r = subprocess.run([GATEWAY, "--check", bad], capture_output=True, text=True)
run.expect("--check of a bad configuration: exit code", r.returncode, 2)
want = ['bad.conf:2: bad value "127.0.0.1:99999" for listen',
        'bad.conf:3: bad value "300" for unit.1 (a unit id from 1 to 247, or none)',
        'bad.conf:4: "unit.9": no object has the number 9',
        'bad.conf:5: unknown key "colour" in [gateway]',
        'bad.conf:6: bad value "maybe" for read_only (yes or no)',
        'bad.conf:15: a second [gateway] section']
lines = [l.replace(WORK + "/", "") for l in r.stderr.splitlines()]
for w in want:
    if not any(l.startswith(w) for l in lines):
        run.fail("--check does not say: " + w + "\n" + r.stderr)
r = subprocess.run([GATEWAY, "--check", site], capture_output=True, text=True)
run.expect("--check of the site: exit code", r.returncode, 0)
for line in ["listen = 127.0.0.1:%d" % gateway_port, "unit.1 = 1", "unit.2 = 2", "unit.3 = 10",
             "writers = 127.0.0.1", "# writers: Modbus writes only",
             "link = serial %s 9600 8N1" % host_tty, "3 object(s), no errors"]:
    if line not in r.stdout:
        run.fail("--check of the site does not print \"%s\"" % line)
r = subprocess.run([GATEWAY, site, "--seconds", "abc"], capture_output=True, text=True)
run.expect("a bad option: exit code", r.returncode, 2)
if "--seconds abc: not a number" not in r.stderr:
    run.fail("a bad option is not named: " + r.stderr)

run.finish()
