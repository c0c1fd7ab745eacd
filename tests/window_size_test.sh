#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first window on screens of several sizes (Xvfb without a window
# manager): without --scale it takes the largest whole scale that fits the
# desktop's usable area and is centred there, scale 1 cut to the area on a
# screen too small even for that; --scale is taken as given. Alt+Enter goes
# to full screen and back to the same size and place, also when no window
# manager is there to grant full screen, and also after --fullscreen.
#
# Usage: window_size_test.sh ZIMBELO_BINARY. Cannot run (support/skip.sh) when Xvfb,
# xdotool or ImageMagick is missing.
set -u

zimbelo=$1
. "$(dirname "$0")/support/xvfb.sh"
need_tools Xvfb xdotool import compare

work=$(mktemp -d)
app_pid=""
stop_app() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  app_pid=""
}
stop_x() {
  stop_app
  stop_xvfb
}
trap 'stop_x; rm -rf "$work"' EXIT

start_x() {  # start_x WxH
  stop_x
  # -noreset: properties set on the root window stay when their client ends.
  start_xvfb "${1}x24" -noreset
}

start_app() {  # start_app ZIMBELO-ARGS...
  stop_app
  "$zimbelo" --workdir "$work/ws" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  find_window "$app_pid"
}

# Size and place as WxH+X+Y (without a window manager the window's own).
placement() {
  xdotool getwindowgeometry "$wid" 2>/dev/null | awk '
    /Position:/ { split($2, p, ","); x = p[1]; y = p[2] }
    /Geometry:/ { g = $2 }
    END { printf "%s+%s+%s", g, x, y }'
}
wait_placement() {  # wait_placement WxH[+X+Y] WHAT
  local want=$1 got=""
  for _ in $(seq 100); do
    got=$(placement)
    case $want in
      *+*) [ "$got" = "$want" ] && return 0 ;;
      *) [ "${got%%+*}" = "$want" ] && return 0 ;;
    esac
    sleep 0.1
  done
  fail "$2: the window is $got, not $want"
}

wait_shows() {  # wait_shows REFERENCE WHAT
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || fail "zimbelo ended while showing $2"
    timeout 5 import -window "$wid" "$work/shot.png" 2>/dev/null
    [ "$(compare -metric AE "$work/shot.png" "$1" null: 2>&1)" = "0" ] && return 0
    sleep 0.15
  done
  fail "the window does not show $2"
}

"$zimbelo" --init-workspace "$work/ws" >/dev/null || fail "--init-workspace"
"$zimbelo" --headless --workdir "$work/ws" --keys /dev/null --scale 1 --dump "$work/menu1.png" ||
  fail "headless reference"

# Screen, command line, the window expected (position only where the
# program chooses it).
cases=(
  "800x600    -          720x600+40+0"
  "1024x768   -          720x696+152+36"
  "1600x1200  -          1440x1044+80+78"
  "2400x1800  -          2160x1740+120+30"
  "1024x768   --scale=2  1440x1044"
  "800x600    --scale=1  720x696"
)
for c in "${cases[@]}"; do
  read -r screen args want <<<"$c"
  start_x "$screen"
  if [ "$args" = "-" ]; then start_app; else start_app "${args%%=*}" "${args#*=}"; fi
  wait_placement "$want" "on a $screen screen with ${args/-/no options}"
done

# A desktop with a panel: the usable area (_NET_WORKAREA) is what counts.
if command -v xprop >/dev/null 2>&1; then
  start_x 1600x1200
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 60, 1600, 1000"
  start_app
  wait_placement 720x696+440+212 "with a usable area of 1600 x 1000 below a panel"
else
  echo "NOTE: xprop is not installed; a usable area smaller than the screen is not tested"
fi

# Full screen without a window manager, and back.
start_x 1024x768
start_app
wait_placement 720x696+152+36 "before full screen"
wait_shows "$work/menu1.png" "the menu at 1 x 2"
xdotool key alt+Return
wait_placement 1024x768+0+0 "in full screen"
xdotool key alt+Return
wait_placement 720x696+152+36 "back from full screen"
wait_shows "$work/menu1.png" "the menu back from full screen"

# Started in full screen, Alt+Enter comes to the window that fits.
start_app --fullscreen
wait_placement 1024x768+0+0 "started with --fullscreen"
xdotool key alt+Return
wait_placement 720x696+152+36 "back from --fullscreen"
wait_shows "$work/menu1.png" "the menu back from --fullscreen"
echo "PASS"
