#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The web page in headless chromium (tests/support/devtools.py): the page
starts, keys are typed, and the canvas must show the page of the desktop
program's --dump for the same keys pixel for pixel; then what a first visit
meets: keys after a click on a control, F5, the page's fit in two laptop
windows and in full screen, the end and a new start, the mouse placing a
picture, an uploaded PNG and TrueType font, the on-screen keys, a card kept over a reload,
the card's history over a reload right after a change, the page
without a network, and a new version of the page taking over whole at the
next visit.

Usage: web_browser.py ZIMBELO BUILD_WEB CHROMIUM
"""
import base64
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import DevTools, serve  # noqa: E402

native, web_dir, chromium = sys.argv[1:4]
# zimbelo-convert beside the program, or where the build puts it.
convert = next((c for c in (os.path.join(os.path.dirname(native), "zimbelo-convert"),
                            os.path.join(os.path.dirname(native), "programs", "zimbelo-convert"))
                if os.path.exists(c)), "zimbelo-convert")
WORKSPACE = "/home/web_user/.local/share/zimbelo"

# Keys as the page's script receives them from the keyboard: key, code,
# Windows key code (for keys sent through the browser's input).
KEYS = {"CR": ("Enter", "Enter", 13), "ESC": ("Escape", "Escape", 27), "RIGHT": ("ArrowRight", "ArrowRight", 39),
        "LEFT": ("ArrowLeft", "ArrowLeft", 37), "DOWN": ("ArrowDown", "ArrowDown", 40),
        "UP": ("ArrowUp", "ArrowUp", 38)}
for n in range(1, 13):
    KEYS["F%d" % n] = ("F%d" % n, "F%d" % n, 111 + n)
LOAD_AND_PLACE = "F4 CR F2 CR CR RIGHT RIGHT DOWN CR CR"
SAVE = 'F4 CR F5 "kopie" CR'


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


def taken(tools, send):
    """Sends a key and waits until the program has read it."""
    reads = tools.evaluate("Module.zimbeloReads")
    send()
    tools.wait_for("Module.zimbeloKeys.length === 0")
    tools.wait_for("Module.zimbeloReads > %d" % reads)


def type_keys(tools, script):
    for t in tokens(script):
        key, code, _ = KEYS.get(t, (t, "", 0))
        # One key at a time, when the program waits for it, as a key script
        # gives its keys.
        taken(tools, lambda: tools.evaluate("window.dispatchEvent(new KeyboardEvent('keydown', {key: %s, code: %s}))"
                                            % (json.dumps(key), json.dumps(code))))
    settle(tools)


def press(tools, name):
    """A key through the browser's own input, to whatever has the focus."""
    key, code, vk = KEYS[name]

    def send():
        for kind in ("rawKeyDown", "keyUp"):
            tools.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                  "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk})
    taken(tools, send)
    settle(tools)


def centre(tools, selector):
    return tools.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                          " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector))


def click(tools, selector):
    """A mouse click as a user makes it (it moves the focus and counts as a gesture)."""
    x, y = centre(tools, selector)
    for kind in ("mousePressed", "mouseReleased"):
        tools.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})


def mouse_on_page(tools, x, y, clicks=1, button="left"):
    """The mouse to page pixel x, y of the canvas and, with clicks, clicked there."""
    box = tools.evaluate(PLACES)[0]
    at = {"x": box[0] + (x + 0.5) * (box[2] - box[0]) / 720, "y": box[1] + (y + 0.5) * (box[3] - box[1]) / 348}

    def send():
        tools.call("Input.dispatchMouseEvent", dict(at, type="mouseMoved"))
        for _ in range(clicks):
            for kind in ("mousePressed", "mouseReleased"):
                tools.call("Input.dispatchMouseEvent", dict(at, type=kind, button=button, clickCount=1))
    taken(tools, send)


def tap(tools, selector):
    x, y = centre(tools, selector)
    tools.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
    tools.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def settle(tools):
    # Every key taken and no new frame for a while.
    frames = -1
    while True:
        time.sleep(0.5)
        now = tools.evaluate("Module.zimbeloFrames || 0")
        if now == frames:
            return
        frames = now


# The program's page as bits (1 lit), and the number of pixels of neither
# colour of the tint.
CANVAS_BITS = """(() => {
  const c = window.zimbeloSource, d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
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

# Where the canvas and the status line are, and the viewport.
PLACES = """(() => {
  const r = e => { const b = document.getElementById(e).getBoundingClientRect();
                   return [b.left, b.top, b.right, b.bottom]; };
  return [r('page'), r('status'), innerWidth, innerHeight, document.fullscreenElement ? document.fullscreenElement.id : ''];
})()"""


def started(tools):
    tools.wait_for("typeof Module === 'object' && (Module.zimbeloFrames || 0) > 0")
    settle(tools)


def reload(tools):
    tools.evaluate("location.reload()")
    time.sleep(0.5)
    started(tools)


class Check:
    def __init__(self, work):
        self.work = work
        self.failures = 0
        self.workspace = None

    def result(self, ok, good, bad):
        print(("ok   " + good) if ok else ("FAIL " + bad))
        if not ok:
            self.failures += 1

    def native_workspace(self):
        ws = os.path.join(self.work, "native-ws")
        if not os.path.isdir(ws):
            subprocess.run([native, "--init-workspace", ws], check=True, stdout=subprocess.DEVNULL)
        return ws

    def native_page(self, script):
        keys = os.path.join(self.work, "keys")
        with open(keys, "w") as f:
            f.write(script + "\n")
        pbm = os.path.join(self.work, "page.pbm")
        subprocess.run([native, "--headless", "--workdir", self.native_workspace(), "--keys", keys, "--dump", pbm],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        data = open(pbm, "rb").read()
        return data[data.index(b"\n", 3) + 1:]

    def page_is(self, tools, script, what):
        width, height, odd, bits = tools.evaluate(CANVAS_BITS)
        got, want = base64.b64decode(bits), self.native_page(script)
        ok = (width, height) == (720, 348) and odd == 0 and got == want
        differ = sum(bin(a ^ b).count("1") for a, b in zip(got, want))
        self.result(ok, what, "%s: the canvas is not the desktop page after '%s' (%dx%d, %d odd pixels, %d bits "
                    "differ)" % (what, script, width, height, odd, differ))
        if not ok and os.environ.get("ZIMBELO_KEEP"):
            for name, b in (("browser", got), ("desktop", want)):
                with open("/tmp/zimbelo-%s.pbm" % name, "wb") as f:
                    f.write(b"P4\n720 348\n" + b)
        return ok


TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"  # fonts-dejavu-core


def read_page_file(tools, path):
    return base64.b64decode(tools.evaluate("(() => { const b = FS.readFile(%s); let s = '';"
                                           " for (let i = 0; i < b.length; i += 8192)"
                                           " s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));"
                                           " return btoa(s); })()" % json.dumps(path)))


def font_likeness(reference, fon, brt, height, row_bytes):
    """How much of the reference font's ink (its BASE.fon, .brt) the font
    fon/brt shares (common pixels over all pixels of either), and in how many
    of codes 32 to 255 their widths differ by at most a pixel."""
    ref_fon, ref_brt = open(reference + ".fon", "rb").read(), open(reference + ".brt", "rb").read()
    common = either = 0
    for i in range(32 * height * row_bytes, 256 * height * row_bytes):
        a, b = ref_fon[i], fon[i]
        common += bin(a & b).count("1")
        either += bin(a | b).count("1")
    widths = sum(abs(ref_brt[c] - brt[c]) <= 1 for c in range(32, 256))
    return common / max(1, either), widths


def write_test_png(path):
    """A grey photo-like PNG: a gradient with a dark disc, for the dither."""
    width, height = 160, 100
    rows = b""
    for y in range(height):
        row = bytes(0 if (x - 80) ** 2 + (y - 50) ** 2 < 900 else (x * 255 // width + y) // 2 + 60
                    for x in range(width))
        rows += b"\0" + row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def viewport(tools, width, height):
    tools.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": height, "deviceScaleFactor": 1,
                                                      "mobile": False})
    time.sleep(0.5)


def shape_of(box):
    return (box[2] - box[0]) / (box[3] - box[1]) / (720 / 522)


# The files the service worker keeps (platform/web/page/service_worker.js.in).
KEPT = ["zimbelo.html", "zimbelo.js", "zimbelo.wasm", "zimbelo.data", "zimbelo.webmanifest", "zimbelo.png",
        "zimbelo.svg"]
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The page's kept caches: {cache name: {file: SHA-256 in hex}}.
KEPT_FILES = """(async () => {
  const out = {};
  for (const name of (await caches.keys()).filter(n => n.startsWith('zimbelo-'))) {
    const cache = await caches.open(name), files = {};
    for (const request of await cache.keys()) {
      const bytes = await (await cache.match(request)).arrayBuffer();
      files[new URL(request.url).pathname.slice(1)] =
        Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)), b => b.toString(16).padStart(2, '0')).join('');
    }
    out[name] = files;
  }
  return out;
})()"""


# The service worker's registration as the page sees it, for a failure's report.
WORKER_STATE = """(async () => {
  const r = await navigator.serviceWorker.getRegistration(), s = w => w ? w.state : null;
  return {controlled: !!navigator.serviceWorker.controller, installing: r && s(r.installing),
          waiting: r && s(r.waiting), active: r && s(r.active), typed: keysTyped};
})()"""


def evaluate_across_reloads(tools, expression, seconds=60):
    """wait_for that survives the page starting again meanwhile."""
    end = time.time() + seconds
    while time.time() < end:
        try:
            if tools.evaluate(expression):
                return True
        except RuntimeError:
            pass
        time.sleep(0.2)
    return False


def version_takeover(tools, check, work):
    """Version A of the page is visited and kept; the server then has version
    B; at the next visit B's page runs and the browser keeps B's files only,
    each as served."""
    site = os.path.join(work, "site")
    os.makedirs(site)
    for name in KEPT + ["zimbelo-sw.js"]:
        shutil.copy(os.path.join(web_dir, name), site)
    server = serve(site)
    url = "http://127.0.0.1:%d/zimbelo.html?lang=de" % server.server_address[1]
    try:
        def hashes():
            return {name: hashlib.sha256(open(os.path.join(site, name), "rb").read()).hexdigest() for name in KEPT}

        tools.call("Page.navigate", {"url": url})
        evaluate_across_reloads(tools, "navigator.serviceWorker.controller !== null && Module.zimbeloFrames > 0")
        want, end = hashes(), time.time() + 30
        while list(tools.evaluate(KEPT_FILES).values()) != [want] and time.time() < end:
            time.sleep(0.2)
        kept_a = list(tools.evaluate(KEPT_FILES).values()) == [want]
        # Version B: another page and script, and the service worker the build
        # would write for them.
        with open(os.path.join(site, "zimbelo.html"), "r+", encoding="utf-8") as f:
            page = f.read().replace("<head>", '<head><meta name="zimbelo-test-version" content="B">', 1)
            f.seek(0)
            f.write(page)
        with open(os.path.join(site, "zimbelo.js"), "a") as f:
            f.write("\n// version B\n")
        subprocess.run(["cmake", "-DFOLDER=" + site,
                        "-DTEMPLATE=" + os.path.join(SOURCE, "platform", "web", "page", "service_worker.js.in"),
                        "-P", os.path.join(SOURCE, "cmake", "web_offline.cmake")], check=True,
                       stdout=subprocess.DEVNULL)
        # A release comes later than the second the server stamps on its
        # files: with version B in the same second as A, the browser's check
        # of the worker script (a conditional request) would be told "not
        # modified".
        later = time.time() + 5
        for name in os.listdir(site):
            os.utime(os.path.join(site, name), (later, later))
        tools.call("Page.navigate", {"url": url})
        on_b = evaluate_across_reloads(tools, "document.querySelector('meta[name=zimbelo-test-version]') !== null"
                                       " && Module.zimbeloFrames > 0 && navigator.serviceWorker.controller !== null"
                                       " && navigator.serviceWorker.controller.scriptURL.endsWith('zimbelo-sw.js')")
        time.sleep(1)
        worker = tools.evaluate(WORKER_STATE)
        kept = tools.evaluate(KEPT_FILES)
        want = hashes()
        whole_b = len(kept) == 1 and list(kept.values())[0] == want
        check.result(kept_a and on_b and whole_b, "a new version takes over at the next visit, its files kept whole",
                     "version A kept whole %s; after the next visit: page of version B %s, kept caches "
                     "(files not B's) %s, worker %s" % (kept_a, on_b, {n: sorted(k for k in want if f.get(k) != want[k])
                                                                    for n, f in kept.items()}, worker))
    finally:
        server.shutdown()
        server.server_close()


def main():
    work = tempfile.mkdtemp()
    server = serve(web_dir)
    # German whatever language the browser of the machine speaks: the desktop pages are German.
    url = "http://127.0.0.1:%d/zimbelo.html?lang=de" % server.server_address[1]
    tools = DevTools(chromium, os.path.join(work, "profile"))
    check = Check(work)
    try:
        begun = time.time()
        tools.open(url)
        started(tools)
        print("page up after %.1f s" % (time.time() - begun))
        # The keyboard's keys as the PC's codes (its key table is made from the
        # program's own at build time): (event, left Alt held, kind, code).
        byte, scan, char = 1, 2, 3
        cases = [({"key": "F1"}, 0, scan, 59), ({"key": "F1", "shiftKey": 1}, 0, scan, 84),
                 ({"key": "F10", "ctrlKey": 1}, 0, scan, 103), ({"key": "F12", "altKey": 1}, 0, scan, 140),
                 ({"key": "F11", "ctrlKey": 1, "shiftKey": 1}, 0, scan, 137), ({"key": "ArrowUp"}, 0, scan, 72),
                 ({"key": "PageDown"}, 0, scan, 81), ({"key": "Delete"}, 0, scan, 83),
                 ({"key": "Tab", "shiftKey": 1}, 0, scan, 15), ({"key": "Escape"}, 0, byte, 27),
                 ({"key": "Backspace"}, 0, byte, 8), ({"key": "z", "ctrlKey": 1}, 0, byte, 26),
                 ({"key": "q", "code": "KeyQ", "altKey": 1}, 1, scan, 16),
                 ({"key": "0", "code": "Digit0", "altKey": 1}, 1, scan, 129),
                 ({"key": "=", "code": "Equal", "altKey": 1}, 1, scan, 131), ({"key": "ä"}, 0, char, 228)]
        got = tools.evaluate("%s.map(c => { leftAlt = !!c[1]; const k = keyOf(c[0]); leftAlt = false;"
                             " return [k >>> 24, k & 0xFFFFFF]; })" % json.dumps(cases))
        wrong = [(c[0], g) for c, g in zip(cases, got) if g != [c[2], c[3]]]
        check.result(not wrong, "the keyboard's keys give the PC's codes", "keys with wrong codes: %s" % wrong)
        # An uploaded PNG becomes a picture file of its own, the file that
        # zimbelo-convert picture-import --dither makes of it, shown in F2
        # though F2 listed the pictures before the upload.
        type_keys(tools, "F2 ESC")
        image = os.path.join(work, "foto.png")
        write_test_png(image)
        want = os.path.join(work, "foto.shp")
        subprocess.run([convert, "picture-import", want, image, "--dither"], check=True, stdout=subprocess.DEVNULL)
        document = tools.call("DOM.getDocument")["root"]["nodeId"]
        upload = tools.call("DOM.querySelector", {"nodeId": document, "selector": "#upload"})["nodeId"]
        tools.call("DOM.setFileInputFiles", {"nodeId": upload, "files": [image]})
        tools.wait_for("FS.readdir('%s/a/bilder').includes('foto.shp')" % WORKSPACE, 20)
        got = read_page_file(tools, WORKSPACE + "/a/bilder/foto.shp")
        told = tools.evaluate("document.getElementById('status').textContent")
        check.result(got == open(want, "rb").read() and "ist jetzt ein Bild in foto.shp" in told,
                     "an uploaded PNG is the picture file picture-import makes",
                     "the uploaded PNG gave another picture file (%d bytes) or message: %s" % (len(got), told))
        shutil.copy(want, os.path.join(check.native_workspace(), "a", "bilder", "foto.shp"))
        # (its slot taken: the slot page's frame blinks, the question does not)
        type_keys(tools, "F2 DOWN CR CR")
        check.page_is(tools, "F2 DOWN CR CR", "the uploaded picture is shown in F2")
        type_keys(tools, "n n ESC ESC ESC")

        # An uploaded TrueType font at the height asked for: a lettering font
        # drawn by the browser, close to what font-import --smooth makes of it
        # with FreeType, and listed in F3; a .ttf that is no font is refused.
        tools.evaluate("document.getElementById('font-height').value = 24")
        bogus = os.path.join(work, "kaputt.ttf")
        with open(bogus, "wb") as f:
            f.write(b"\0\1\0\0 no font at all" * 20)
        tools.call("DOM.setFileInputFiles", {"nodeId": upload, "files": [TTF, bogus]})
        tools.wait_for("document.getElementById('status').textContent.includes('kaputt.ttf')", 30)
        told = tools.evaluate("document.getElementById('status').textContent")
        reference = os.path.join(work, "font")
        os.makedirs(reference)
        subprocess.run([convert, "font-import", TTF, "--name", "deja", "--height", "24", "--smooth", "--out",
                        reference], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        made = {}
        for ext in (".fon", ".brt", ".hbs"):
            made[ext] = read_page_file(tools, "%s/a/schrift/deja24x4%s" % (WORKSPACE, ext))
            with open(os.path.join(check.native_workspace(), "a", "schrift", "deja24x4" + ext), "wb") as f:
                f.write(made[ext])
        like, widths = font_likeness(os.path.join(reference, "deja24x4"), made[".fon"], made[".brt"], 24, 4)
        check.result("deja24x4.fon" in told and "kaputt.ttf wird nicht genommen" in told and like >= 0.8
                     and widths == 224,
                     "an uploaded TrueType font becomes a lettering font (%.0f %% of font-import's ink, every width "
                     "within a pixel)" % (100 * like),
                     "the uploaded font: '%s'; %.2f of font-import's ink, %d of 224 widths within a pixel"
                     % (told, like, widths))
        type_keys(tools, "F3")
        check.page_is(tools, "F3", "the uploaded font is listed in F3")
        type_keys(tools, "ESC")

        type_keys(tools, LOAD_AND_PLACE)
        check.page_is(tools, LOAD_AND_PLACE, "the canvas after '%s' is the desktop page, pixel for pixel"
                      % LOAD_AND_PLACE)

        # The page whole in a laptop's and a large screen's browser window.
        for width, height in ((1366, 657), (1920, 988)):
            viewport(tools, width, height)
            page, status, vw, vh, _ = tools.evaluate(PLACES)
            inside = all(0 <= box[0] and box[2] <= vw and 0 <= box[1] and box[3] <= vh for box in (page, status))
            check.result(inside and abs(shape_of(page) - 1) < 0.01,
                         "in %dx%d the canvas (%dx%d) and the status line fit whole, shape 720:522"
                         % (width, height, page[2] - page[0], page[3] - page[1]),
                         "in %dx%d the page does not fit: canvas %s, status %s" % (width, height, page, status))
            if os.environ.get("ZIMBELO_SCREENSHOT") and width == 1366:
                shot = tools.call("Page.captureScreenshot", {"format": "png"})["data"]
                with open(os.environ["ZIMBELO_SCREENSHOT"], "wb") as f:
                    f.write(base64.b64decode(shot))

        # A fresh start at the main menu; a click on a control, and the keys
        # still reach the designer: F4 lists the cards, F5 asks for a name
        # and does not reload the page.
        reload(tools)
        tools.evaluate("window.zimbeloSamePage = true")
        click(tools, "#save-zip")
        time.sleep(0.3)
        press(tools, "F4")
        check.page_is(tools, "F4", "after a click on a button F4 reaches the designer")
        press(tools, "ESC")
        press(tools, "F5")
        check.page_is(tools, "F5", "F5 in the main menu opens Speichern")
        check.result(tools.evaluate("window.zimbeloSamePage === true"), "F5 does not reload the page",
                     "F5 reloaded the page")
        press(tools, "CR")  # no name: back to the menu

        # Full screen: the page in its shape, black around it.
        click(tools, "#fullscreen")
        time.sleep(1)
        page, status, vw, vh, full = tools.evaluate(PLACES)
        check.result(full == "screen" and abs(shape_of(page) - 1) < 0.01,
                     "full screen keeps the shape 720:522 (%.4f)" % shape_of(page),
                     "full screen: element '%s', canvas %s, shape %.4f" % (full, page, shape_of(page)))
        tools.evaluate("document.fullscreenElement ? document.exitFullscreen() : 0")
        time.sleep(0.5)

        # The on-screen keys: a tap on F2 opens the picture files.
        click(tools, "#show-keys")
        time.sleep(0.3)
        taken(tools, lambda: tap(tools, '#keyrow button[data-key="F2"]'))
        settle(tools)
        check.page_is(tools, "F2", "a tap on the on-screen F2 opens Bilder")
        click(tools, "#show-keys")
        press(tools, "ESC")

        # Touch on the page: a tap is a click of the left button, a long press
        # one of the right.
        tools.evaluate("window.zimbeloPointers = []; Module.zimbeloKeys.push = function (k) {"
                       " if ((k >> 24) === 4) zimbeloPointers.push([(k >> 19) & 7, (k >> 22) & 3]);"
                       " return Array.prototype.push.call(this, k); }")
        x, y = tools.evaluate("(() => { const r = document.getElementById('page').getBoundingClientRect();"
                              " return [r.x + r.width * 0.2, r.y + r.height * 0.5]; })()")  # on the card
        for hold in (0.05, 0.8):
            tools.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
            time.sleep(hold)
            tools.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            time.sleep(0.3)
        pointers = tools.evaluate("zimbeloPointers")
        tools.evaluate("delete Module.zimbeloKeys.push")
        settle(tools)
        check.result(pointers == [[1, 1], [2, 1], [1, 2], [2, 2]], "a tap is a left click, a long press a right one",
                     "touches gave (action, button) %s" % pointers)

        # The end, and a key starts the designer again.
        type_keys(tools, "ESC")
        tools.evaluate("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'j', code: 'KeyJ'}))")
        tools.wait_for("!document.getElementById('notice').hidden")
        said = tools.evaluate("document.getElementById('notice-text').textContent")
        tools.evaluate("window.zimbeloSamePage = true")
        tools.call("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "a", "code": "KeyA",
                                              "windowsVirtualKeyCode": 65})
        tools.wait_for("window.zimbeloSamePage !== true && typeof Module === 'object' && "
                       "(Module.zimbeloFrames || 0) > 0", 30)
        settle(tools)
        check.result("beendet" in said, "after Ende the page says: %s" % said, "after Ende the page says: %s" % said)
        check.page_is(tools, "IDLE", "after Ende a key starts the designer again")
        # The mouse: the F2 line, the marked picture file, the fifth picture,
        # n twice, and the picture placed where RIGHT*5 DOWN*3 would put it.
        for x, y in ((450, 60), (391, 35), (500, 102), (615, 315), (615, 315)):
            mouse_on_page(tools, x, y)
        mouse_on_page(tools, 100, 200, clicks=0)
        mouse_on_page(tools, 159, 197)
        settle(tools)
        check.page_is(tools, "F2 CR DOWN RIGHT CR n n RIGHT*5 DOWN*3 CR IDLE", "the mouse chooses and places a picture")
        type_keys(tools, "ESC ESC")

        # A card saved, the page reloaded: it is there again.
        type_keys(tools, SAVE)
        tools.wait_for("FS.readdir('%s/a/karten').includes('KOPIE.eps')" % WORKSPACE)
        tools.wait_for("!dirty && !storing", 10)
        reload(tools)
        cards = tools.evaluate("Array.from(document.getElementById('card').options).map(o => o.textContent)")
        check.result("KOPIE.eps" in (cards or []), "the card saved before the reload is there again: %s" % cards,
                     "after the reload the saved card is gone: %s" % cards)

        # A card loaded and the page reloaded at once, before IndexedDB has
        # the change: the first Ctrl+Z of the new start brings the card back.
        kept = tools.evaluate("localStorage.getItem('zimbelo-history')")
        for t in ("F4", "CR"):
            key, code, _ = KEYS[t]
            taken(tools, lambda: tools.evaluate("window.dispatchEvent(new KeyboardEvent('keydown', {key: %s, code: %s}))"
                                                % (json.dumps(key), json.dumps(code))))
        tools.wait_for("localStorage.getItem('zimbelo-history') !== %s" % json.dumps(kept), 10)
        unstored = tools.evaluate("dirty || storing")
        reload(tools)
        taken(tools, lambda: tools.evaluate("window.dispatchEvent(new KeyboardEvent('keydown', "
                                            "{key: 'z', code: 'KeyZ', ctrlKey: true}))"))
        settle(tools)
        check.page_is(tools, "F4 CR", "a card loaded right before a reload (%s) comes back with Ctrl+Z"
                      % ("IndexedDB not yet written" if unstored else "IndexedDB already written"))

        # An app to install, and the page without a network after this visit.
        tools.wait_for("navigator.serviceWorker.controller !== null", 30)
        errors = tools.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        check.result(not errors, "the page can be installed as an app",
                     "the page cannot be installed: %s" % json.dumps(errors))
        server.shutdown()
        server.server_close()
        reload(tools)
        check.page_is(tools, "IDLE", "with the server gone the page opens again from its offline copy")
        version_takeover(tools, check, work)
    finally:
        tools.close()
        server.shutdown()
        server.server_close()
        subprocess.run(["rm", "-rf", work])
    return 1 if check.failures else 0


sys.exit(main())
