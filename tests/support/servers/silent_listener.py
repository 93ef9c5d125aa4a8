#!/usr/bin/env python3
"""A TCP listener that never accepts and whose queue of pending connections is already full, so
that a new connection attempt gets no answer at all (as from a host that drops packets).

usage: silent_listener.py
Prints its port on 127.0.0.1 on the first line of standard output once the queue is full."""
import socket
import time


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    port = listener.getsockname()[1]
    # The kernel queues a connection or two beyond a backlog of 0; these take those places.
    fillers = []
    for _ in range(4):
        filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        filler.setblocking(False)
        try:
            filler.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        fillers.append(filler)
    time.sleep(0.2)
    print(port, flush=True)
    while True:
        time.sleep(60)


if __name__ == "__main__":
    main()
