#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# zimbelo-serie on a terminal: run under a pseudo-terminal with a book whose
# rows are UTF-8 but one in Windows-1252, everything that reaches the
# terminal is UTF-8 and every row's names keep their letters
# ("Oberföhringer", "München"); only the Windows-1252 row is named as such.
# Skips (77) where Python is not installed.
set -uo pipefail
ZIMBELO="$1"
SERIE="$(dirname "$ZIMBELO")/programs/serie/zimbelo-serie"
HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=support/skip.sh
. "$HERE/support/skip.sh"
need_tools python3

DIR="$(mktemp -d)"
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$ZIMBELO" --init-workspace "$DIR/ws" >/dev/null || fail "no workspace"
# Each row's street and town are too long for their lines, so that the
# check quotes both on the terminal.
printf 'Name;Straße;PLZ;Ort\n' >"$DIR/book.csv"
printf 'Jürgen Müller;Oberföhringer Straße 156, Hinterhaus links;81925;München-Bogenhausen Ost\n' >>"$DIR/book.csv"
printf 'B\xe4rbel Sch\xe4fer;Oberf\xf6hringer Stra\xdfe 12, Hinterhaus rechts;81925;M\xfcnchen-Bogenhausen West\n' \
  >>"$DIR/book.csv"
printf 'Ötzi Groß;Oberföhringer Straße 3, Gartenhaus im Hof;81925;München-Bogenhausen Nord\n' >>"$DIR/book.csv"
card="$(ls "$DIR/ws/a/karten"/p-*.eps | head -n 1)"

python3 - "$SERIE" "$card" "$DIR" <<'END' || exit 1
import os, pty, sys

serie, card, work = sys.argv[1:4]
args = [serie, card, "--addresses", work + "/book.csv", "--sender-from-card", "--dry-run", "--workdir", work + "/ws"]
pid, fd = pty.fork()
if pid == 0:
    os.execv(serie, args)
seen = b""
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:  # the terminal's other side closed
        break
    if not chunk:
        break
    seen += chunk
_, status = os.waitpid(pid, 0)
try:
    text = seen.decode("utf-8")
except UnicodeDecodeError as e:
    sys.exit(f"FAIL: the terminal got bytes that are not UTF-8 ({e}):\n{seen!r}")
if os.waitstatus_to_exitcode(status) != 1:
    sys.exit(f"FAIL: exit status {os.waitstatus_to_exitcode(status)}, expected 1 (rows too long):\n{text}")
lines = text.replace("\r", "").splitlines()
for row in (2, 3, 4):
    said = [l for l in lines if f": row {row}: " in l]
    for word in ("Oberföhringer Straße", "München-Bogenhausen"):
        if not any(word in l for l in said):
            sys.exit(f"FAIL: row {row}: no '{word}' on the terminal:\n{text}")
    named = any("read as Windows-1252" in l for l in said)
    if named != (row == 3):
        sys.exit(f"FAIL: row {row} {'not ' if row == 3 else ''}named as Windows-1252:\n{text}")
for wrong in ("Ã", "Â", "A¼", "\ufffd"):
    if wrong in text:
        sys.exit(f"FAIL: '{wrong}' on the terminal: a row decoded with the wrong encoding:\n{text}")
END
echo "PASS"
