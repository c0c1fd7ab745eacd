#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# zimbelo-serie on a terminal: run under a pseudo-terminal with a book whose
# rows are UTF-8 but one in Windows-1252, everything that reaches the
# terminal is UTF-8 and every row's names keep their letters
# ("Oberföhringer", "München"); only the Windows-1252 row is named as such.
# A book all in Windows-1252 likewise, named as such once.
# Skips (77) where Python or iconv is not installed.
set -uo pipefail
ZIMBELO="$1"
SERIE="$(dirname "$ZIMBELO")/programs/serie/zimbelo-serie"
HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=support/skip.sh
. "$HERE/support/skip.sh"
need_tools python3 iconv

DIR="$(mktemp -d)"
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$ZIMBELO" --init-workspace "$DIR/ws" >/dev/null || fail "no workspace"
# Each row's street and town are too long for their lines, so that the
# check quotes both on the terminal. mixed.csv: UTF-8 rows and one in
# Windows-1252 (row 3); ansi.csv: the same rows, all Windows-1252.
rows=('Jürgen Müller;Oberföhringer Straße 156, Hinterhaus links;81925;München-Bogenhausen Ost'
      'Bärbel Schäfer;Oberföhringer Straße 12, Hinterhaus rechts;81925;München-Bogenhausen West'
      'Ötzi Groß;Oberföhringer Straße 3, Gartenhaus im Hof;81925;München-Bogenhausen Nord')
{ echo 'Name;Straße;PLZ;Ort'; echo "${rows[0]}"; echo "${rows[1]}" | iconv -f UTF-8 -t WINDOWS-1252; echo "${rows[2]}"; } \
  >"$DIR/mixed.csv" || fail "no book"
printf '%s\n' 'Name;Straße;PLZ;Ort' "${rows[@]}" | iconv -f UTF-8 -t WINDOWS-1252 >"$DIR/ansi.csv" || fail "no book"
card="$(ls "$DIR/ws/a/karten"/p-*.eps | head -n 1)"

python3 - "$SERIE" "$card" "$DIR" <<'END' || exit 1
import os, pty, sys

serie, card, work = sys.argv[1:4]


def on_terminal(book):
    """What zimbelo-serie writes to its terminal for the book, as text, and its exit status."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(serie, [serie, card, "--addresses", f"{work}/{book}", "--sender-from-card", "--dry-run",
                         "--workdir", f"{work}/ws"])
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
        return seen.decode("utf-8"), os.waitstatus_to_exitcode(status)
    except UnicodeDecodeError as e:
        sys.exit(f"FAIL: {book}: the terminal got bytes that are not UTF-8 ({e}):\n{seen!r}")


# The book, and the rows named as read in Windows-1252 (0: the whole book).
for book, ansi in (("mixed.csv", {3}), ("ansi.csv", {0})):
    text, status = on_terminal(book)
    if status != 1:
        sys.exit(f"FAIL: {book}: exit status {status}, expected 1 (rows too long):\n{text}")
    lines = text.replace("\r", "").splitlines()
    for row in (2, 3, 4):
        said = [l for l in lines if f": row {row}: " in l]
        for word in ("Oberföhringer Straße", "München-Bogenhausen"):
            if not any(word in l for l in said):
                sys.exit(f"FAIL: {book}: row {row}: no '{word}' on the terminal:\n{text}")
        if any("read as Windows-1252" in l for l in said) != (row in ansi):
            sys.exit(f"FAIL: {book}: row {row} {'not ' if row in ansi else ''}named as Windows-1252:\n{text}")
    if any("book is not UTF-8; read as Windows-1252" in l for l in lines) != (0 in ansi):
        sys.exit(f"FAIL: {book}: the book {'not ' if 0 in ansi else ''}named as Windows-1252:\n{text}")
    for wrong in ("Ã", "Â", "A¼", "\ufffd"):
        if wrong in text:
            sys.exit(f"FAIL: {book}: '{wrong}' on the terminal: a row decoded with the wrong encoding:\n{text}")
END
echo "PASS"
