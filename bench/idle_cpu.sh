#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the window costs while the user does nothing: for each state that
# waits for a key, the designer is started in a window under Xvfb, brought
# to that state with xdotool, left alone for a moment and then measured:
# utime + stime (fields 14 and 15 of /proc/PID/stat) over SECONDS seconds,
# as a percentage of one core. Each state is measured RUNS times (a fresh
# program each time); the median is reported. A report, not a test: it
# never fails on a figure.
#
# Usage: idle_cpu.sh ZIMBELO [RUNS [SECONDS [STATE...]]]
#   defaults: 5 runs of 10 seconds, every state. Exits 77 when Xvfb or
#   xdotool is missing.
set -u

zimbelo=$1
runs=${2:-5}
seconds=${3:-10}
shift $(($# < 3 ? $# : 3))

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

# The states and the keys that lead there from the main menu of a fresh
# starter workspace (its first font, picture file and card; the preview
# prints the first card, as an empty card prints no page).
declare -A keys=(
  [menu]=""
  [exit-question]="Escape"
  [version]="F8"
  [font-list]="F3"
  [typing]="F3 Return a b"
  [placing-line]="F3 Return a b Return"
  [picture-slots]="F2 Return"
  [placing-picture]="F2 Return Return n n"
  [erase-question]="F6"
  [erase-tool]="F6 n"
  [line-input]="F7 F1"
  [print-preview]="F4 Return F7 F1 Return"
  [help]="F11"
)
order=(menu exit-question version font-list typing placing-line picture-slots placing-picture erase-question
  erase-tool line-input print-preview help)
[ $# -gt 0 ] && order=("$@")

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "SKIP: Xvfb did not start"; exit 77; }
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
"$zimbelo" --init-workspace "$work/ws" >/dev/null || { echo "FAIL: --init-workspace"; exit 1; }

hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# One run: a fresh program, the keys, two seconds to settle, then the
# measurement. Prints hundredths of a percent of one core.
measure() {  # measure STATE
  rm -rf "$work/run" && cp -r "$work/ws" "$work/run"
  "$zimbelo" --workdir "$work/run" >"$work/app.log" 2>&1 &
  app_pid=$!
  local wid=""
  # A machine under load may take its time to show the window.
  for _ in $(seq 600); do
    wid=$(xdotool search --class zimbelo 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$wid" ]; then
    echo "no window for $1:" >&2
    sed 's/^/  zimbelo: /' "$work/app.log" >&2
    return 1
  fi
  sleep 1
  local k
  for k in ${keys[$1]}; do
    xdotool key "$k"
    sleep 0.3
  done
  sleep 2
  local a b
  a=$(ticks "$app_pid")
  sleep "$seconds"
  b=$(ticks "$app_pid")
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
  echo $(((b - a) * 10000 / (seconds * hz)))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
percent() { awk -v v="$1" 'BEGIN { printf "%.2f", v / 100 }'; }

printf '%-16s %8s   %s\n' "state" "median" "runs (% of one core over ${seconds} s)"
for state in "${order[@]}"; do
  [ -n "${keys[$state]+x}" ] || { echo "unknown state $state" >&2; exit 2; }
  figures=()
  for _ in $(seq "$runs"); do
    f=$(measure "$state") || exit 1
    figures+=("$f")
  done
  m=$(printf '%s\n' "${figures[@]}" | median)
  list=""
  for f in "${figures[@]}"; do list="$list $(percent "$f")"; done
  printf '%-16s %7s %%  %s\n' "$state" "$(percent "$m")" "$list"
done
