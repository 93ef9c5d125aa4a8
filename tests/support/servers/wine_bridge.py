#!/usr/bin/env python3
"""Runs a Linux program for a Windows test program under Wine. Wine starts Linux programs, but the
Windows side can neither wait for them nor read their output, so this bridge does both and hands
over through files and a socket.

usage: wine_bridge.py run RESULT_FOLDER -- PROGRAM ARGUMENT...
           Runs PROGRAM to its end with RESULT_FOLDER/input (if there) as standard input, writes
           RESULT_FOLDER/out and RESULT_FOLDER/err, then RESULT_FOLDER/status (the exit status).
       wine_bridge.py serve PORT_FILE PORT -- PROGRAM ARGUMENT...
           Starts a server. PORT 0: the server prints its port on its first output line; otherwise
           it listens on PORT. Writes "PORT CONTROL_PORT" to PORT_FILE and stops the server once
           the connection the test makes to CONTROL_PORT closes (or when none comes in 60 s), so
           that a test program that ends or crashes leaves no server behind."""
import os
import socket
import subprocess
import sys
import threading
import time


def write_atomically(path, data):
    with open(path + ".part", "wb") as part:
        part.write(data)
    os.replace(path + ".part", path)


def run(folder, argv):
    input_path = os.path.join(folder, "input")
    stdin = open(input_path, "rb") if os.path.exists(input_path) else subprocess.DEVNULL
    try:
        done = subprocess.run(argv, stdin=stdin, capture_output=True)
        out, err, status = done.stdout, done.stderr, done.returncode
    except OSError as error:
        out, err, status = b"", str(error).encode(), 127
    write_atomically(os.path.join(folder, "out"), out)
    write_atomically(os.path.join(folder, "err"), err)
    write_atomically(os.path.join(folder, "status"), str(status if status >= 0 else -1).encode())


def accepts_connections(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def serve(port_file, port, argv):
    server = subprocess.Popen(argv, stdout=subprocess.PIPE if port == 0 else subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        if port == 0:
            line = server.stdout.readline()
            port = int(line) if line.strip() else 0
            # whatever else it prints must not fill the pipe and stop it
            threading.Thread(target=server.stdout.read, daemon=True).start()
        else:
            deadline = time.monotonic() + 20
            while not accepts_connections(port) and time.monotonic() < deadline:
                time.sleep(0.02)
        control = socket.socket()
        control.bind(("127.0.0.1", 0))
        control.listen(1)
        control.settimeout(60)
        write_atomically(port_file, f"{port} {control.getsockname()[1]}\n".encode())
        connection, _ = control.accept()
        connection.settimeout(None)
        while connection.recv(256):
            pass
    except (OSError, ValueError):
        pass
    finally:
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def main():
    if len(sys.argv) < 5 or "--" not in sys.argv:
        sys.exit(__doc__)
    split = sys.argv.index("--")
    command, options, argv = sys.argv[1], sys.argv[2:split], sys.argv[split + 1:]
    if command == "run" and len(options) == 1:
        run(options[0], argv)
    elif command == "serve" and len(options) == 2:
        serve(options[0], int(options[1]), argv)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
