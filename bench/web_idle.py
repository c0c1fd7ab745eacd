#!/usr/bin/env python3
"""What the browser page costs while the user does nothing: for each state
that waits for a key, the page is opened in headless chromium, brought to
that state with keys, left alone for a moment, and then the CPU time of its
renderer processes (utime + stime, fields 14 and 15 of /proc/PID/stat) is
taken over SECONDS seconds, as a percentage of one core. Each state is
measured RUNS times (a fresh page load each time); the median is reported.
A report, not a test: it never fails on a figure.

Usage: web_idle.py BUILD_WEB [RUNS [SECONDS [STATE...]]]   (defaults 5, 10, every state)
Exits 77 without chromium or without the web build's zimbelo.html.
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from devtools import DevTools, serve  # noqa: E402

# The states and the keys (DOM key names) that lead there from the main menu
# of a fresh starter workspace.
STATES = {
    "menu": [],
    "typing": ["F3", "Enter", "a", "b"],
    "erase-question": ["F6"],
    "exit-question": ["Escape"],
    "help": ["F11"],
    "picture-slots": ["F2", "Enter"],
}
TICK = os.sysconf("SC_CLK_TCK")


def renderer_ticks(profile):
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            # (chromium's children rewrite their command line as one string)
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read()
            if b"--type=renderer" not in cmd or b"--user-data-dir=" + profile.encode() not in cmd:
                continue
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)
        except OSError:
            continue
    return total


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    web = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    order = sys.argv[4:] or list(STATES)
    chromium = shutil.which("chromium")
    if not chromium or not os.path.isfile(os.path.join(web, "zimbelo.html")):
        print("SKIP: chromium or the web build's zimbelo.html is missing")
        return 77
    work = tempfile.mkdtemp()
    profile = os.path.join(work, "profile")
    server = serve(web)
    url = "http://127.0.0.1:%d/zimbelo.html" % server.server_address[1]
    tools = DevTools(chromium, profile)
    try:
        tools.open(url)
        print("| state (keys from the menu) | median | the %d runs |" % runs)
        print("|---|---|---|")
        for state in order:
            figures = []
            for _ in range(runs):
                tools.evaluate("location.reload()")
                time.sleep(0.5)
                tools.wait_for("typeof Module === 'object' && (Module.zimbeloFrames || 0) > 0")
                time.sleep(1)
                for key in STATES[state]:
                    tools.evaluate("window.dispatchEvent(new KeyboardEvent('keydown', {key: '%s'}))" % key)
                    time.sleep(0.3)
                time.sleep(2)
                before, start = renderer_ticks(profile), time.time()
                time.sleep(seconds)
                used = (renderer_ticks(profile) - before) / TICK
                figures.append(100 * used / (time.time() - start))
            print("| %s (%s) | %.2f %% | %s |" % (state, " ".join(STATES[state]) or "-", statistics.median(figures),
                                                 " ".join("%.2f" % f for f in figures)))
            sys.stdout.flush()
    finally:
        tools.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    return 0


sys.exit(main())
