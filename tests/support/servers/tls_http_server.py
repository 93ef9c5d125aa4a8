#!/usr/bin/env python3
"""A static-file HTTPS server for the HTTPS client tests.

usage: tls_http_server.py FOLDER CERTIFICATE.pem KEY.pem
Serves FOLDER (with its folder listing) on 127.0.0.1 at a free port, which it prints on the first
line of standard output once it listens."""
import functools
import http.server
import ssl
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    folder, certificate, key = sys.argv[1:4]
    handler = functools.partial(QuietHandler, directory=folder)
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
