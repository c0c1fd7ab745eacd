#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window under Xvfb: the menu shows exactly as the headless dump
# of the same state (at --scale 2), a resized window shows the page in its
# shape as large as fits, centred on black, typed keys (umlauts on a German layout, Alt plus keypad digits)
# arrive as code page 437, closing the window asks the exit question and
# "n" keeps the program running, Alt+Enter toggles full screen without
# reaching the program as Enter (when a window manager is at hand), the
# mouse chooses and places a picture as its keys do and draws a line by a
# drag as in a key script, and F10 (clicked)
# then j ends the program with status 0. Shift, Ctrl and Alt with F10
# do not count as F10; Ctrl plus a letter types its control code, F11 is
# the extended key 133. At the end it reports the idle CPU use of three
# waiting states (bench/idle_cpu.sh).
#
# Usage: window_test.sh ZIMBELO_BINARY. Cannot run (support/skip.sh) when Xvfb,
# xdotool or ImageMagick is missing.
set -u

zimbelo=$1
. "$(dirname "$0")/support/xvfb.sh"
need_tools Xvfb xdotool import compare identify convert

work=$(mktemp -d)
app_pid=""
wm_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# --- a display of our own
screen_w=1600
screen_h=1200
start_xvfb "${screen_w}x${screen_h}x24"

# A German layout, if the tools for it exist: umlauts are real keys then.
# (A fresh Xvfb may ignore the first setxkbmap: ask until it holds.)
german=0
if command -v setxkbmap >/dev/null 2>&1; then
  for _ in $(seq 10); do
    setxkbmap -layout de >/dev/null 2>&1
    if setxkbmap -query 2>/dev/null | grep -q '^layout: *de$'; then
      german=1
      break
    fi
    sleep 0.2
  done
fi

# --- the workspace and the pages the window must show, from headless runs
"$zimbelo" --init-workspace "$work/ws" >/dev/null || fail "--init-workspace"
reference() {  # reference NAME SCALE KEYS...
  local name=$1 scale=$2
  shift 2
  printf '%s\n' "$@" >"$work/$name.keys"
  "$zimbelo" --headless --workdir "$work/ws" --keys "$work/$name.keys" --scale "$scale" \
    --dump "$work/$name.png" || fail "headless reference $name"
}
if [ "$german" = 1 ]; then typed='"xäöüÄÖÜß"'; else typed='"xyz"'; fi
reference menu 2
reference question 2 ESC
reference typed 2 F9 "$typed" ALT+130
reference controls 2 F9 "$typed" ALT+130 BS TAB
reference help 2 F11
reference card 2 F4 CR
reference undone 2 F4 CR CTRL+Z
reference pictures 2 F2 CR IDLE
reference placed 2 F2 CR CR n n RIGHT*5 DOWN*3 CR IDLE
reference drawn 2 F12 L PRESS 53 62 DRAG 120 100 RELEASE 200 266 ESC IDLE

# --- the window, at 2 x 3 window pixels a page pixel (--scale 2)
"$zimbelo" --workdir "$work/ws" --scale 2 >"$work/app.log" 2>&1 &
app_pid=$!
find_window "$app_pid"
# The class can show before the title does on a busy machine.
for _ in $(seq 50); do
  [ "$(xdotool getwindowname "$wid" 2>/dev/null)" = "ZIMBELO" ] && break
  xdotool getwindowname "$wid" >/dev/null 2>&1 || find_window "$app_pid"
  sleep 0.1
done
[ "$(xdotool getwindowname "$wid")" = "ZIMBELO" ] || fail "window title is '$(xdotool getwindowname "$wid")'"

geometry() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p'; }
wait_geometry() {  # wait_geometry WxH
  for _ in $(seq 100); do
    [ "$(geometry)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "window geometry is $(geometry), not $1"
}
# A screenshot of a window. import asks for a window to be clicked when the
# one named is gone, so it gets a time limit.
grab() {  # grab WINDOW IMPORT-ARGS...
  local source=$1
  shift
  timeout 5 import -window "$source" "$@" 2>/dev/null
}
# Screenshots of the window (or a crop of it) until it matches a reference.
same() {  # same IMAGE REFERENCE
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]
}
wait_shows() {  # wait_shows REFERENCE WHAT [CROP]
  local ref=$1 what=$2 crop=${3:-}
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || fail "zimbelo ended while showing $what"
    if [ -n "$crop" ]; then
      grab "$wid" -crop "$crop" +repage "$work/shot.png"
    else
      grab "$wid" "$work/shot.png"
    fi
    same "$work/shot.png" "$ref" && return 0
    sleep 0.15
  done
  fail "the window does not show $what"
}
all_black() {  # all_black CROP
  grab "$wid" -crop "$1" +repage "$work/band.png"
  [ "$(identify -format '%[max]' "$work/band.png")" = "0" ]
}

wait_geometry 1440x1044
wait_shows "$work/menu.png" "the menu at 2 x 3"

# Resized: the page as large as fits in its shape (1000 x 725 in 1000 x
# 800), centred, with black borders above and below.
xdotool windowsize "$wid" 1000 800
wait_geometry 1000x800
wait_page_shape 1000 800 "a resized window"
all_black 1000x37+0+0 && all_black 1000x37+0+763 || fail "the border around the page is not black"
xdotool windowsize "$wid" 1440 1044
wait_geometry 1440x1044
wait_shows "$work/menu.png" "the menu after resizing back"

# Shift, Ctrl and Alt with F10 are other keys than F10: the menu ignores
# them (were one taken for F10, the j after it would end the program).
xdotool key shift+F10 j ctrl+F10 j alt+F10 j
# Typed keys in the settings editor's line input.
xdotool key F9
if [ "$german" = 1 ]; then xdotool type --delay 40 'xäöüÄÖÜß'; else xdotool type --delay 40 'xyz'; fi
xdotool keydown Alt_L key KP_1 KP_3 KP_0 keyup Alt_L
wait_shows "$work/typed.png" "the typed line (ALT+130 as é)"

# Full screen needs a window manager to grant it.
if have_tool openbox "full screen"; then
  openbox >"$work/wm.log" 2>&1 &
  wm_pid=$!
  sleep 1
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1
  xdotool key alt+Return
  wait_geometry "${screen_w}x${screen_h}"
  wait_page_shape "$screen_w" "$screen_h" "full screen"
  xdotool key alt+Return
  wait_geometry 1440x1044
  # Enter would have taken the line and moved on to the next question.
  wait_shows "$work/typed.png" "the same line after Alt+Enter twice"
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=""
fi

# Ctrl plus a letter types its control code: Ctrl+H is Backspace (the é
# goes), Ctrl+I is Tab (shown as a blank).
xdotool key ctrl+h ctrl+i
wait_shows "$work/controls.png" "the line after Ctrl+H and Ctrl+I"

# Leave the editor: Esc clears the line, Enter keeps each old path, 1 picks
# the printer; the menu comes back.
xdotool key Escape Return Return Return Return 1
wait_shows "$work/menu.png" "the menu after the settings editor"

# F11 is the PC's extended key 133: the help page, and any key back.
xdotool key F11
wait_shows "$work/help.png" "the help page after F11"
xdotool key space
wait_shows "$work/menu.png" "the menu after leaving the help page"
# Ctrl+Z (code 26) takes back the loaded card.
xdotool key F4 Return
wait_shows "$work/card.png" "the loaded card"
xdotool key ctrl+z
wait_shows "$work/undone.png" "the card taken back with Ctrl+Z"

# Closing the window asks the exit question; n goes back to the menu.
if have_tool python3 "closing the window"; then
  send_close "$wid" || fail "could not send the close request"
  wait_shows "$work/question.png" "the exit question after closing the window"
  xdotool key n
  wait_shows "$work/menu.png" "the menu after answering n"
fi

# The mouse, at 2 x 3 window pixels a page pixel: a click on the F2 line,
# on the marked name, on the first picture and on the n of each question;
# the picture follows the pointer and a click fixes it where the keys
# RIGHT*5 DOWN*3 would have (its middle at page pixel 159, 197).
click() {  # click PAGE-X PAGE-Y
  xdotool mousemove --window "$wid" $(($1 * 2 + 1)) $(($2 * 3 + 1)) click 1
  sleep 0.2
}
click 450 60
click 391 35
wait_shows "$work/pictures.png" "the picture page chosen by mouse"
click 372 46
click 615 315
click 615 315
xdotool mousemove --window "$wid" 100 100 sleep 0.2 mousemove --window "$wid" 319 592
sleep 0.2
click 159 197
wait_shows "$work/placed.png" "the picture placed by mouse"
xdotool key Escape Escape ctrl+z
wait_shows "$work/menu.png" "the menu after the picture is taken back"

# F12 L and a drag with the left button held draw a line, as PRESS, DRAG
# and RELEASE of a key script do; ESC back to the menu, Ctrl+Z takes it back.
at() { echo $(($1 * 2 + 1)) $(($2 * 3 + 1)); }  # at PAGE-X PAGE-Y: the window pixel
xdotool key F12 l
sleep 0.2
xdotool mousemove --window "$wid" $(at 53 62) sleep 0.2 mousedown 1 sleep 0.2 \
  mousemove --window "$wid" $(at 120 100) sleep 0.2 mousemove --window "$wid" $(at 200 266) sleep 0.2 mouseup 1
sleep 0.2
xdotool key Escape
wait_shows "$work/drawn.png" "the line drawn by a drag"
xdotool key ctrl+z

# F10 (its menu line clicked), then j: the program ends with status 0.
click 450 284
xdotool key j
for _ in $(seq 50); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "zimbelo still runs 5 s after F10 j"
wait "$app_pid"
status=$?
app_pid=""
[ "$status" = 0 ] || fail "zimbelo ended with status $status after F10 j"

# A report, not a check: what the window costs while nobody types, in the
# menu, in F3 typing (the cursor blinks) and with the erase tool.
bash "$(dirname "$0")/../bench/idle_cpu.sh" "$zimbelo" 1 5 menu typing erase-tool ||
  echo "NOTE: the idle CPU report could not be made"
echo "PASS"
