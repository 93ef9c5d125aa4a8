#!/usr/bin/env python3
"""A raw-socket HTTP server for the client tests: it records the exact bytes of every request and
answers each connection with the next scripted reply, sent in parts with pauses between them.

usage: scripted_http_server.py SCRIPT.json REQUESTS.log
The script is a list of replies, one per connection, each
  {"parts": [{"text": "...", "pause_ms": 0}, ...], "close": true}
"close": false keeps the connection open after the reply until the client goes. Each request
(up to and including its blank line) is appended to REQUESTS.log as one JSON string per line. The
server prints its port on the first line of standard output once it listens."""
import json
import socket
import sys
import time


def read_request(connection):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = connection.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


def main():
    script = json.load(open(sys.argv[1]))
    log_path = sys.argv[2]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    for reply in script:
        connection, _ = listener.accept()
        request = read_request(connection)
        with open(log_path, "a") as log:
            log.write(json.dumps(request.decode("latin-1")) + "\n")
        for part in reply["parts"]:
            time.sleep(part.get("pause_ms", 0) / 1000.0)
            try:
                connection.sendall(part["text"].encode("latin-1"))
            except OSError:
                break
        if reply.get("close", True):
            connection.close()
        else:
            connection.settimeout(30)
            try:
                while connection.recv(65536):
                    pass
            except OSError:
                pass
            connection.close()
    listener.close()


if __name__ == "__main__":
    main()
