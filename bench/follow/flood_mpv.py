#!/usr/bin/env python3
# A peer that speaks just enough of mpv's IPC protocol to be followed, then floods: listens on a
# Unix socket, answers the first request (the follower's handshake), reports a paused position,
# then sends small log-message events as fast as the socket takes them, MEGABYTES in all, and
# closes. For follow_flood_bench.
#   flood_mpv.py SOCKET MEGABYTES
import json
import os
import socket
import sys

path, megabytes = sys.argv[1], int(sys.argv[2])
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(path)
listener.listen(1)
connection, _ = listener.accept()
request = b""
while not request.endswith(b"\n"):
    request += connection.recv(1)
request_id = json.loads(request)["request_id"]
connection.sendall(json.dumps({"request_id": request_id, "error": "success",
                               "data": os.getcwd()}).encode() + b"\n")
connection.sendall(b'{"event":"property-change","id":1,"name":"time-pos","data":2.5}\n'
                   b'{"event":"property-change","id":2,"name":"pause","data":true}\n')
line = b'{"event":"log-message","prefix":"cplayer","level":"v","text":"flood"}\n'
block = line * (65536 // len(line))
try:
    for _ in range(megabytes * (1 << 20) // len(block)):
        connection.sendall(block)
except OSError:
    pass  # the follower went away first
connection.close()
