#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How soon the designer's process ends once the user has left it: the
# designer is started in a window under Xvfb, F10 and then "j" are typed
# (the window closes with the answer), and the time from the "j" to the
# process's end is taken, RUNS times with a fresh program each time, both
# for F10 j and for the window's close button (WM_DELETE_WINDOW, which asks
# the same question) followed by j. The median is reported. A report, not a
# test: it never fails on a figure.
#
# Usage: window_end.sh ZIMBELO [RUNS]   (default 7 runs)
set -u
zimbelo=$1
runs=${2:-7}
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
# shellcheck source=../tests/support/xvfb.sh
. "$here/../tests/support/xvfb.sh"
need_tools Xvfb xdotool python3 bc
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 1600x1200x24
"$zimbelo" --init-workspace "$work/ws" >/dev/null

for way in "F10 j" "close button, j"; do
  times=()
  for _ in $(seq "$runs"); do
    "$zimbelo" --workdir "$work/ws" >"$work/app.log" 2>&1 &
    pid=$!
    find_window "$pid"
    sleep 1
    if [ "$way" = "F10 j" ]; then xdotool key F10; else send_close "$wid"; fi
    sleep 0.5
    t0=$(date +%s.%N)
    xdotool key j
    for _ in $(seq 2000); do kill -0 "$pid" 2>/dev/null || break; sleep 0.005; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; echo "zimbelo did not end after $way"; exit 1; }
    t1=$(date +%s.%N)
    wait "$pid"
    times+=("$(echo "($t1 - $t0) * 1000" | bc)")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '%-16s median %.0f ms from the "j" to the end of the process (%s runs: %s)\n' "$way:" "$median" "$runs" \
    "$(printf '%.0f ' "${times[@]}")"
done
