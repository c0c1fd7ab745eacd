#!/bin/bash
# Without --headless and without a display the designer takes the start-up
# failure path: the message on the text screen, exit status 1, and a word on
# standard error about --headless.
set -u
zimbelo="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$zimbelo" --init-workspace "$work/ws" >/dev/null || { echo "FAIL: no workspace"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work" \
  timeout 60 "$zimbelo" --workdir "$work/ws" >"$work/out" 2>"$work/err" </dev/null
status=$?
fail=0
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, not 1"; fail=1; }
grep -qx "Bitte schalten Sie Ihren Computer in Herkules-Mode !" "$work/out" ||
  { echo "FAIL: no start-up message on standard output"; cat "$work/out"; fail=1; }
grep -q -- "--headless" "$work/err" || { echo "FAIL: standard error does not mention --headless"; cat "$work/err"; fail=1; }
[ "$fail" -eq 0 ] && echo "ok: no display gives the start-up message and status 1"
exit "$fail"
