#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Without --headless and without a display the designer says so on standard
# error at once, in one line with the operation and the reason, before the
# start-up failure path (the message on the text screen, its pause) and ends
# with status 1.
set -u
zimbelo="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$zimbelo" --init-workspace "$work/ws" >/dev/null || { echo "FAIL: no workspace"; exit 1; }
# Both streams into one file, so that their order shows; each line is
# written out before the program goes on.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work" \
  timeout 60 "$zimbelo" --workdir "$work/ws" >"$work/out" 2>&1 </dev/null
status=$?
fail=0
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, not 1"; fail=1; }
said="$(grep -n -- "--headless" "$work/out" | head -1 | cut -d: -f1)"
german="$(grep -nx "Bitte schalten Sie Ihren Computer in Herkules-Mode !" "$work/out" | head -1 | cut -d: -f1)"
[ -n "$said" ] || { echo "FAIL: standard error does not mention --headless"; fail=1; }
# One line says it, with the operation and the reason; no line without one.
lines="$(grep -c '^zimbelo: ' "$work/out")"
[ "$lines" = 1 ] || { echo "FAIL: $lines lines on standard error, not one"; fail=1; }
grep -q '^zimbelo: open the window: no display: .*--headless.* (code 5)$' "$work/out" ||
  { echo "FAIL: the line does not name the operation and the reason"; fail=1; }
[ -n "$german" ] || { echo "FAIL: no start-up message on standard output"; fail=1; }
if [ -n "$said" ] && [ -n "$german" ] && [ "$said" -gt "$german" ]; then
  echo "FAIL: the word on standard error comes only after the start-up message and its pause"
  fail=1
fi
[ "$fail" -eq 0 ] && echo "ok: no display is said at once, then the start-up message, status 1"
[ "$fail" -eq 0 ] || cat "$work/out"
exit "$fail"
