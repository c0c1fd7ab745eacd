#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first window on screens of several sizes (Xvfb without a window
# manager): without --scale or --size it is the largest window of the
# page's shape (720 : 522) that fits the desktop's usable area, centred
# there; --scale N is 720N x 522N, --size WxH as given. The page shows in
# its shape as large as fits, centred on black, at any window size, after
# a resize too. Alt+Enter goes to full screen and back to the same size
# and place, also when no window manager is there to grant full screen,
# and also after --fullscreen.
#
# Usage: window_size_test.sh ZIMBELO_BINARY. Cannot run (support/skip.sh) when Xvfb,
# xdotool or ImageMagick is missing.
set -u

zimbelo=$1
. "$(dirname "$0")/support/xvfb.sh"
need_tools Xvfb xdotool import convert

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

"$zimbelo" --init-workspace "$work/ws" >/dev/null || fail "--init-workspace"

# Screen, command line, the window expected (position only where the
# program chooses it).
cases=(
  "800x600    -               800x580+0+10"
  "1024x768   -               1024x742+0+13"
  "1366x768   -               1059x768+153+0"
  "1600x1200  -               1600x1160+0+20"
  "1920x1080  -               1490x1080+215+0"
  "1600x1200  --scale=2       1440x1044"
  "800x600    --scale=1       720x522"
  "1366x768   --size=1000x500 1000x500"
)
for c in "${cases[@]}"; do
  read -r screen args want <<<"$c"
  start_x "$screen"
  if [ "$args" = "-" ]; then start_app; else start_app "${args%%=*}" "${args#*=}"; fi
  wait_placement "$want" "on a $screen screen with ${args/-/no options}"
  size=${want%%+*}
  wait_page_shape "${size%x*}" "${size#*x}" "on a $screen screen with ${args/-/no options}"
done

# The page follows a resize, wider and taller than its shape, on a laptop
# screen and on a large one.
for first in 1366x768:1059x768+153+0 1920x1080:1490x1080+215+0; do
  screen=${first%%:*}
  start_x "$screen"
  start_app
  wait_placement "${first#*:}" "the first window on a $screen screen"
  for size in 1300x600 700x740 1366x768 400x300; do
    xdotool windowsize "$wid" "${size%x*}" "${size#*x}"
    wait_placement "$size" "resized to $size on a $screen screen"
    wait_page_shape "${size%x*}" "${size#*x}" "resized to $size on a $screen screen"
  done
done

# A desktop with a panel: the usable area (_NET_WORKAREA) is what counts.
if have_tool xprop "a usable area smaller than the screen"; then
  start_x 1600x1200
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 60, 1600, 1000"
  start_app
  wait_placement 1379x1000+110+60 "with a usable area of 1600 x 1000 below a panel"
fi

# Full screen without a window manager, and back.
start_x 1024x768
start_app --scale 1
wait_placement 720x522 "before full screen"
before=$(placement)
wait_page_shape 720 522 "before full screen"
xdotool key alt+Return
wait_placement 1024x768+0+0 "in full screen"
wait_page_shape 1024 768 "in full screen"
xdotool key alt+Return
wait_placement "$before" "back from full screen"
wait_page_shape 720 522 "back from full screen"

# Started in full screen, Alt+Enter comes to the window that fits.
start_app --fullscreen
wait_placement 1024x768+0+0 "started with --fullscreen"
xdotool key alt+Return
wait_placement 1024x742+0+13 "back from --fullscreen"
wait_page_shape 1024 742 "back from --fullscreen"
echo "PASS"
