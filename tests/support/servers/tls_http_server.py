#!/usr/bin/env python3
"""A static-file HTTPS server for the HTTPS client tests.

usage: tls_http_server.py FOLDER CERTIFICATE.pem KEY.pem
Serves FOLDER (with its folder listing) on 127.0.0.1 at a free port, which it prints on the first
line of standard output once it listens. Two kinds of path behave as hostile servers do:
  /status/NNN/PATH  the file PATH, but with the status NNN
  /dribble/PATH     announces 1000 bytes and sends one byte every half second"""
import functools
import http.server
import os
import ssl
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split("/")
        if len(parts) > 3 and parts[1] == "status":
            with open(os.path.join(self.directory, *parts[3:]), "rb") as served:
                body = served.read()
            self.send_response(int(parts[2]))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif len(parts) > 2 and parts[1] == "dribble":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            try:
                for _ in range(1000):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.5)
            except OSError:
                pass
        else:
            super().do_GET()


def main():
    folder, certificate, key = sys.argv[1:4]
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
