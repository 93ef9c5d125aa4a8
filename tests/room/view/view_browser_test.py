#!/usr/bin/python3
"""The room's view in a real headless Chromium: at chosen media times of the storm scene the
page's tiles show the levels and colours of the engine's own frame, the media time runs while
playing, a seek shows the new state at once, and every label is there. Drives Chromium over
DevTools (Debian's python3-websocket); keeps a screenshot as the test's artefact.

    view_browser_test.py ROOM_VIEW_HOST PATCH DESCRIPTION SCREENSHOT.png

Exit 0 when all checks pass, 1 on a failed check, 77 (skipped) when Chromium cannot be run."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


try:
    import websocket
except ImportError:
    skip("no python3-websocket (Debian's python3-websocket) for /usr/bin/python3")


class Host:
    """The room host: the engine and its view, driven over standard input."""

    def __init__(self, program, patch, description):
        self.process = subprocess.Popen([program, patch, description], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().split()
        if len(line) != 2 or line[0] != "view":
            raise SystemExit("the room host did not start its view: %r" % line)
        self.url = line[1]

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def frame(self):
        self.send("frame")
        return json.loads(self.process.stdout.readline())

    def close(self):
        self.send("quit")
        self.process.wait(timeout=20)


class Browser:
    """Chromium without a window, one page, over its DevTools WebSocket."""

    def __init__(self, folder):
        program = shutil.which("chromium") or shutil.which("chromium-browser")
        if program is None:
            skip("no chromium on PATH")
        arguments = [program, "--headless=new", "--remote-debugging-port=0",
                     "--remote-debugging-address=127.0.0.1", "--user-data-dir=" + folder,
                     "--no-first-run", "--no-default-browser-check", "--disable-gpu",
                     "--disable-extensions", "--window-size=1100,760", "about:blank"]
        if os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")  # Chromium refuses root with its sandbox
        self.process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        active = os.path.join(folder, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(active) or os.path.getsize(active) == 0:
            if self.process.poll() is not None or time.time() > deadline:
                self.process.kill()
                skip("chromium did not start (no DevToolsActivePort)")
            time.sleep(0.1)
        port = open(active).read().split()[0]
        with urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port, timeout=10) as reply:
            pages = [t for t in json.load(reply) if t["type"] == "page"]
        self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=30,
                                                  suppress_origin=True)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


# In patch order (the plan places them by location).
TILES = """Array.from(document.querySelectorAll('.tile')).sort((a, b) =>
  a.dataset.device - b.dataset.device).map(t => ({
  name: t.querySelector('.name').textContent, kind: t.querySelector('.kind').textContent,
  level: t.querySelector('.level').textContent, colour: t.dataset.colour || '',
  effect: t.querySelector('.effect').textContent, lead: t.querySelector('.lead').textContent,
  relay: t.querySelector('.relay') ? t.querySelector('.relay').textContent : null,
  swatch: t.querySelector('.swatch') ? getComputedStyle(t.querySelector('.swatch')).backgroundColor : null}))"""
HEADER = """({time: document.getElementById('time').textContent,
  state: document.getElementById('state').textContent,
  description: document.getElementById('description').textContent})"""

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)
    return condition


def rgb(hex_colour):
    return "rgb(%d, %d, %d)" % tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def page_matches(browser, frame):
    """The differences between the page's tiles and the engine's frame (none: it matches)."""
    tiles = browser.evaluate(TILES)
    header = browser.evaluate(HEADER)
    differences = []
    if header["time"] != "%.1f s" % frame["mediaTime"]:
        differences.append("media time %s, frame %.3f" % (header["time"], frame["mediaTime"]))
    for tile, device in zip(tiles, frame["devices"]):
        level = "%d %%" % round(device["level"] * 100)
        if tile["level"] != level:
            differences.append("%s at %s, frame %s" % (tile["name"], tile["level"], level))
        if tile["kind"] == "light" and (tile["colour"] != device["colour"] or
                                        tile["swatch"] != rgb(device["colour"])):
            differences.append("%s coloured %s, frame %s" % (tile["name"], tile["colour"],
                                                             device["colour"]))
        if tile["relay"] is not None and tile["relay"] != ("ON" if device["level"] > 0 else "OFF"):
            differences.append("%s shows %s at level %s" % (tile["name"], tile["relay"], level))
    if len(tiles) != len(frame["devices"]):
        differences.append("%d tiles for %d devices" % (len(tiles), len(frame["devices"])))
    return differences


def wait_for_match(browser, host, seconds):
    """Polls until the page shows the engine's frame; the last differences when it never does."""
    deadline = time.time() + seconds
    while True:
        frame = host.frame()
        differences = page_matches(browser, frame)
        if not differences or time.time() > deadline:
            return frame, differences
        time.sleep(0.05)


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    program, patch, description, screenshot = sys.argv[1:]
    devices = json.load(open(patch))["fixtures"]
    folder = tempfile.mkdtemp(prefix="room-view-chromium-")
    host = Host(program, patch, description)
    browser = None
    try:
        browser = Browser(folder)
        browser.call("Page.enable")
        browser.call("Emulation.setDeviceMetricsOverride", width=960, height=790,
                     deviceScaleFactor=1, mobile=False)
        browser.call("Page.navigate", url=host.url)
        deadline = time.time() + 20
        while browser.evaluate("document.querySelectorAll('.tile').length") != len(devices):
            if time.time() > deadline:
                check(False, "the page built no tile per device")
                return 1
            time.sleep(0.1)

        # Paused at chosen moments of the scene (the time then holds at the tick plus 0.1 s):
        # calm blue light, the first thunderclap on the left (flash and shake), spray over the bow,
        # the second thunderclap on the right; a seek backwards among them.
        for media_time in (0.5, 12.1, 15.5, 21.6, 2.0):
            host.send("tick %.1f" % media_time)
            time.sleep(0.3)
            frame, differences = wait_for_match(browser, host, 3.0)
            check(not differences, "at %.1f s the page differs from the engine: %s"
                  % (media_time, "; ".join(differences)))
            check(abs(frame["mediaTime"] - (media_time + 0.1)) < 1e-6,
                  "paused at %.1f s the engine holds %.3f" % (media_time, frame["mediaTime"]))

        # The thunderclap's moment is not calm: the engine's frame changed and the page with it.
        host.send("tick 12.1")
        time.sleep(0.3)
        thunder, _ = wait_for_match(browser, host, 1.0)
        host.send("tick 0.5")
        time.sleep(0.3)
        calm, _ = wait_for_match(browser, host, 1.0)
        check(thunder["devices"] != calm["devices"], "the thunderclap looks like the calm")

        # Playing: the media time runs on the page, and the state says so.
        host.send("play 3")
        time.sleep(0.5)
        first = browser.evaluate(HEADER)
        time.sleep(1.0)
        second = browser.evaluate(HEADER)
        check(second["state"] == "playing", "while playing the page says %r" % second["state"])
        check(float(second["time"].split()[0]) - float(first["time"].split()[0]) >= 0.5,
              "the media time went from %s to %s in a second" % (first["time"], second["time"]))

        # A seek shows the new state at once: within a second of the tick (a few frames, and the
        # slack a loaded test machine needs).
        host.send("tick 12.1")
        started = time.time()
        frame, differences = wait_for_match(browser, host, 1.0)
        check(not differences, "a second after a seek the page still differs: %s (%.2f s)"
              % ("; ".join(differences), time.time() - started))
        time.sleep(0.5)
        check(browser.evaluate(HEADER)["state"] == "paused", "after ticks stop it is not paused")

        # The labels: every device's name and kind, lead times, the driving effect, the
        # description's name.
        tiles = browser.evaluate(TILES)
        header = browser.evaluate(HEADER)
        check([t["name"] for t in tiles] == [d["name"] for d in devices],
              "tile names %s" % [t["name"] for t in tiles])
        for tile in tiles:
            device = next(d for d in devices if d["name"] == tile["name"])
            check(tile["kind"] == device["kind"], "%s shows kind %s" % (tile["name"], tile["kind"]))
            check(tile["lead"].startswith("lead "), "%s has no lead label" % tile["name"])
        fan = next(t for t in tiles if t["name"] == "front-fan")
        check(fan["lead"] == "lead 1.5 s", "the fan's lead reads %r" % fan["lead"])
        shaker = next(t for t in tiles if t["name"] == "seat-shaker")
        check(shaker["effect"].startswith("effect #") and shaker["effect"].endswith("at 12.0 s"),
              "the shaker's driving effect reads %r" % shaker["effect"])
        check(header["description"] == "storm scene", "description %r" % header["description"])
        strips = browser.evaluate("""Array.from(document.querySelectorAll('.tile canvas')).filter(c =>
            c.getContext('2d').getImageData(0, 0, c.width, c.height).data.some((v, i) => i % 4 == 3 && v > 0)).length""")
        check(strips == len(devices), "%s of %d strips drew anything" % (strips, len(devices)))

        # The picture: the first thunderclap, as the README shows it.
        host.send("tick 12.1")
        wait_for_match(browser, host, 1.0)
        shot = browser.call("Page.captureScreenshot", format="png")["data"]
        with open(screenshot, "wb") as file:
            file.write(base64.b64decode(shot))
        print("screenshot: " + screenshot)
    finally:
        if browser is not None:
            browser.close()
        host.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
