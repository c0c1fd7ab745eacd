#!/usr/bin/env python3
"""The web page in headless chromium, driven by the DevTools protocol over
a pipe: the page starts, keys are typed, the canvas must show the page of
the desktop program's --dump for the same keys pixel for pixel, and a card
saved in the page is there again after a reload.

Usage: web_browser.py ZIMBELO BUILD_WEB CHROMIUM
"""
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

native, web_dir, chromium = sys.argv[1:4]

# Keys as the page's script receives them from the keyboard.
KEYS = {"CR": ("Enter", "Enter"), "ESC": ("Escape", "Escape"), "RIGHT": ("ArrowRight", "ArrowRight"),
        "LEFT": ("ArrowLeft", "ArrowLeft"), "DOWN": ("ArrowDown", "ArrowDown"), "UP": ("ArrowUp", "ArrowUp")}
for n in range(1, 11):
    KEYS["F%d" % n] = ("F%d" % n, "F%d" % n)
LOAD_AND_PLACE = "F4 CR F2 CR CR RIGHT RIGHT DOWN CR CR"
SAVE = 'F4 CR F5 "kopie" CR'


class DevTools:
    def __init__(self, profile):
        self.to_chrome_r, self.to_chrome_w = os.pipe()
        self.from_chrome_r, self.from_chrome_w = os.pipe()
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"]
        if os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")

        def pipes():
            os.dup2(self.to_chrome_r, 3)
            os.dup2(self.from_chrome_w, 4)

        self.process = subprocess.Popen([chromium] + flags, preexec_fn=pipes, pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(self.to_chrome_r)
        os.close(self.from_chrome_w)
        self.buffer = b""
        self.next_id = 0
        self.session = None

    def call(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_chrome_w, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.from_chrome_r, 1 << 20)
                if not chunk:
                    raise RuntimeError("chromium ended")
                self.buffer += chunk
            line, self.buffer = self.buffer.split(b"\0", 1)
            reply = json.loads(line)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply["result"]

    def open(self, url):
        target = self.call("Target.createTarget", {"url": url}, session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError(expression + ": " + json.dumps(result["exceptionDetails"])[:400])
        return result["result"].get("value")

    def wait_for(self, expression, seconds=60):
        end = time.time() + seconds
        while time.time() < end:
            if self.evaluate(expression):
                return
            time.sleep(0.1)
        raise RuntimeError("timed out waiting for " + expression)

    def close(self):
        self.process.kill()
        self.process.wait()


def tokens(script):
    out, i = [], 0
    while i < len(script):
        if script[i] == " ":
            i += 1
        elif script[i] == '"':
            j = script.index('"', i + 1)
            out += list(script[i + 1:j])
            i = j + 1
        else:
            j = script.find(" ", i)
            j = len(script) if j < 0 else j
            out.append(script[i:j])
            i = j
    return out


def type_keys(tools, script):
    for t in tokens(script):
        key, code = KEYS.get(t, (t, ""))
        # One key at a time, when the program waits for it, as a key script
        # gives its keys.
        tools.evaluate("window.dispatchEvent(new KeyboardEvent('keydown', {key: %s, code: %s}))"
                       % (json.dumps(key), json.dumps(code)))
        tools.wait_for("Module.zimbeloKeys.length === 0")
        taken = tools.evaluate("Module.zimbeloReads")
        tools.wait_for("Module.zimbeloReads > %d" % taken)
    settle(tools)


def settle(tools):
    # Every key taken and no new frame for a while.
    frames = -1
    while True:
        time.sleep(0.5)
        now = tools.evaluate("Module.zimbeloFrames || 0")
        if now == frames:
            return
        frames = now


# The canvas as the page's bits (1 lit), and the number of pixels of neither
# colour of the tint.
CANVAS_BITS = """(() => {
  const c = document.getElementById('page'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const bytes = new Uint8Array(c.width * c.height / 8);
  let odd = 0;
  for (let i = 0; i < c.width * c.height; i++) {
    const r = d[4 * i], g = d[4 * i + 1], b = d[4 * i + 2];
    if (r === 0 && g === 0 && b === 0) continue;
    if (r !== g || g !== b) odd++;
    bytes[i >> 3] |= 0x80 >> (i & 7);
  }
  return [c.width, c.height, odd, btoa(String.fromCharCode.apply(null, bytes))];
})()"""


def reload(tools):
    tools.evaluate("location.reload()")
    time.sleep(0.5)
    tools.wait_for("typeof Module === 'object' && (Module.zimbeloFrames || 0) > 0")
    settle(tools)


def native_page(work, script):
    ws = os.path.join(work, "native-ws")
    subprocess.run([native, "--init-workspace", ws], check=True, stdout=subprocess.DEVNULL)
    keys = os.path.join(work, "keys")
    with open(keys, "w") as f:
        f.write(script + "\n")
    pbm = os.path.join(work, "page.pbm")
    subprocess.run([native, "--headless", "--workdir", ws, "--keys", keys, "--dump", pbm], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    data = open(pbm, "rb").read()
    return data[data.index(b"\n", 3) + 1:]


def main():
    import base64
    work = tempfile.mkdtemp()
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=web_dir)
    handler.func.extensions_map[".wasm"] = "application/wasm"
    handler.func.log_message = lambda *a: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/zimbelo.html" % server.server_address[1]
    tools = DevTools(os.path.join(work, "profile"))
    failures = 0
    try:
        started = time.time()
        tools.open(url)
        tools.wait_for("typeof Module === 'object' && (Module.zimbeloFrames || 0) > 0")
        print("page up after %.1f s" % (time.time() - started))
        type_keys(tools, LOAD_AND_PLACE)
        width, height, odd, bits = tools.evaluate(CANVAS_BITS)
        want = native_page(work, LOAD_AND_PLACE)
        got = base64.b64decode(bits)
        if (width, height) != (720, 348) or odd != 0 or got != want:
            differ = sum(bin(a ^ b).count("1") for a, b in zip(got, want))
            print("FAIL the canvas is not the desktop program's page: %dx%d, %d odd pixels, %d bits differ"
                  % (width, height, odd, differ))
            failures += 1
            if os.environ.get("ZIMBELO_KEEP"):
                for name, bits in (("browser", got), ("desktop", want)):
                    with open("/tmp/zimbelo-%s.pbm" % name, "wb") as f:
                        f.write(b"P4\n720 348\n" + bits)
        else:
            print("ok   the canvas after '%s' is the desktop page, pixel for pixel" % LOAD_AND_PLACE)

        # ZIMBELO_SCREENSHOT=FILE: the page as the browser shows it, for the README.
        if os.environ.get("ZIMBELO_SCREENSHOT"):
            tools.call("Emulation.setDeviceMetricsOverride", {"width": 1480, "height": 1160,
                                                              "deviceScaleFactor": 1, "mobile": False})
            time.sleep(0.5)
            shot = tools.call("Page.captureScreenshot", {"format": "png"})["data"]
            with open(os.environ["ZIMBELO_SCREENSHOT"], "wb") as f:
                f.write(base64.b64decode(shot))

        # A fresh start of the program at the main menu, then a card saved.
        reload(tools)
        type_keys(tools, SAVE)
        tools.wait_for("FS.readdir('/home/web_user/.local/share/zimbelo/a/karten').includes('KOPIE.eps')")
        time.sleep(2.5)  # the page stores the workspace every second
        reload(tools)
        time.sleep(1.5)
        cards = tools.evaluate("Array.from(document.getElementById('card').options).map(o => o.textContent)")
        if "KOPIE.eps" not in (cards or []):
            print("FAIL after the reload the saved card is gone: %s" % cards)
            failures += 1
        else:
            print("ok   the card saved before the reload is there again: %s" % cards)
    finally:
        tools.close()
        server.shutdown()
        subprocess.run(["rm", "-rf", work])
    return 1 if failures else 0


sys.exit(main())
