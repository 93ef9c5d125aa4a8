#!/usr/bin/env python3
"""Python's own static-file HTTP server (its folder listing is one of the formats the download
reads), on 127.0.0.1 at a free port printed on the first line of standard output.

usage: listing_http_server.py FOLDER"""
import functools
import http.server
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    handler = functools.partial(QuietHandler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
