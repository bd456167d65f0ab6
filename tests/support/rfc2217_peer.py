#!/usr/bin/env python3
# An RFC 2217 server from pyserial, the outside peer of the tests: one client, a loop-back line behind
# it (what the client writes comes back), and each line setting the client makes printed on stdout.
# Prints the port it listens on (127.0.0.1, picked by the system) on its first line.
import socket
import sys

import serial
import serial.rfc2217

line = serial.serial_for_url("loop://", timeout=0)
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
client, _ = listener.accept()
client.settimeout(0.02)


class Connection:
    def write(self, data):
        client.sendall(data)


manager = serial.rfc2217.PortManager(line, Connection())
shown = None
while True:
    try:
        data = client.recv(4096)
        if not data:
            break
        line.write(b"".join(manager.filter(data)))
    except socket.timeout:
        pass
    settings = (line.baudrate, line.bytesize, line.parity, line.stopbits)
    if settings != shown:
        shown = settings
        print("%d %d %s %s" % settings, flush=True)
    waiting = line.read(4096)
    if waiting:
        client.sendall(b"".join(manager.escape(waiting)))
