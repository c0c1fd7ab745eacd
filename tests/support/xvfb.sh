# SPDX-License-Identifier: GPL-3.0-or-later
# The X server of the window tests, sourced by them: a display of their own
# (Xvfb picks a free number and tells it, so tests running side by side
# never share one) and the designer's window on it. The test keeps its
# files in $work: the program's output in app.log, screenshots in shot.png.
#
#   fail MESSAGE                says it with the program's output, keeps the
#                               last screenshot as TEST-ACTUAL.png in TMPDIR
#                               (or /tmp) and exits 1
#   need_tools TOOL...          cannot_run when one is missing (skip.sh)
#   start_xvfb SCREEN [XVFB-ARGS...]
#                               Xvfb with screen 0 as SCREEN (WxHxDEPTH);
#                               exports DISPLAY, sets XVFB_PID (cannot_run
#                               where it does not start)
#   stop_xvfb                   ends it
#   send_close WID              asks the window to close (WM_DELETE_WINDOW,
#                               as a window manager's close button does;
#                               python3 talks to libX11)
#   find_window PID             sets wid to the shown window of class zimbelo, once
#                               it shows; fails when the program PID ends
#                               first or none shows
#   wait_page_shape W H WHAT    waits until the window (W x H) shows the page
#                               720 : 522 within 1 %, filling it across or
#                               down, centred on black; fails otherwise

# shellcheck source=skip.sh
. "$(dirname "${BASH_SOURCE[0]}")/skip.sh"

XVFB_PID=""

fail() {
  local shot="${TMPDIR:-/tmp}/$(basename "$0" .sh)-ACTUAL.png"
  echo "FAIL: $*"
  [ -f "$work/app.log" ] && sed 's/^/  zimbelo: /' "$work/app.log"
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "$shot" && echo "  last screenshot: $shot"
  exit 1
}

start_xvfb() {
  local screen=$1
  shift
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    cat "$work/xvfb.log"
    cannot_run "Xvfb did not start"
  fi
  export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
}

stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  XVFB_PID=""
}

find_window() {
  wid=""
  for _ in $(seq 100); do
    # Only a mapped window whose name can be read: the first window SDL
    # makes can be replaced while the renderer starts.
    wid=$(xdotool search --onlyvisible --class zimbelo 2>/dev/null | head -1)
    [ -n "$wid" ] && xdotool getwindowname "$wid" >/dev/null 2>&1 && return 0
    kill -0 "$1" 2>/dev/null || fail "zimbelo ended before its window showed"
    sleep 0.1
  done
  fail "no window of class zimbelo"
}

# Where the page shows in a screenshot: "W H X Y" of all that is not black
# (the page's own frame is lit, so the box is the whole page).
page_box() {  # page_box IMAGE
  convert "$1" -bordercolor black -border 1 -trim -format '%w %h %[fx:page.x-1] %[fx:page.y-1]' info: 2>/dev/null
}

wait_page_shape() {  # wait_page_shape W H WHAT
  local w=$1 h=$2 box=""
  for _ in $(seq 100); do
    timeout 5 import -window "$wid" "$work/shot.png" 2>/dev/null
    box=$(page_box "$work/shot.png")
    if [ -n "$box" ] && awk -v w="$w" -v h="$h" -v box="$box" 'BEGIN {
        split(box, b, " ")
        ratio = (b[1] / b[2]) / (720 / 522)
        fills = b[1] == w || b[2] == h
        centred = (b[3] - (w - b[1] - b[3]))^2 <= 4 && (b[4] - (h - b[2] - b[4]))^2 <= 4
        exit !(ratio > 0.99 && ratio < 1.01 && fills && centred) }'; then
      return 0
    fi
    sleep 0.15
  done
  fail "$3: the page shows as $box (W H X Y) in $w x $h, not 720 : 522 filling it centred"
}

send_close() {
  python3 - "$1" <<'EOF'
# Sends WM_DELETE_WINDOW, as a window manager's close button does.
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
EOF
}
