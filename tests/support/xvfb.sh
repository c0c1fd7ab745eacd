# The X server of the window tests, sourced by them: a display of their own
# (Xvfb picks a free number and tells it, so tests running side by side
# never share one) and the designer's window on it.
#
#   need_tools TOOL...          exits 77 (skipped) when one is missing
#   start_xvfb DIR SCREEN [XVFB-ARGS...]
#                               Xvfb with screen 0 as SCREEN (WxHxDEPTH),
#                               its notes in DIR; exports DISPLAY, sets
#                               XVFB_PID (exits 77 where it does not start)
#   stop_xvfb                   ends it
#   find_window PID             sets wid to the window of class zimbelo, once
#                               it shows; the caller's fail MESSAGE when the
#                               program PID ends first or none shows

XVFB_PID=""

need_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

start_xvfb() {
  local dir=$1 screen=$2
  shift 2
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$dir/display" ] || { echo "SKIP: Xvfb did not start"; cat "$dir/xvfb.log"; exit 77; }
  export DISPLAY=":$(tr -dc 0-9 <"$dir/display")"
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
    wid=$(xdotool search --class zimbelo 2>/dev/null | head -1)
    [ -n "$wid" ] && return 0
    kill -0 "$1" 2>/dev/null || fail "zimbelo ended before its window showed"
    sleep 0.1
  done
  fail "no window of class zimbelo"
}
