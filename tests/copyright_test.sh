#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's copyright file (packaging/copyright, DEP-5) gives every file
# of the starter disk the licence of its sources: each font, picture, frame
# and card the build drew is matched by a Files pattern of its own (not only
# by "*", which is ZIMBELO's code), and every licence named is spelt out.
# Usage: copyright_test.sh ZIMBELO (the starter disk lies beside it)
set -u
starter="$(dirname "$1")/starter"
copyright="$(dirname "$0")/../packaging/copyright"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
[ -f "$starter/MANIFEST" ] || { echo "FAIL: no starter disk in $starter"; exit 1; }

# The patterns of the Files fields, the continuation lines included.
mapfile -t patterns < <(awk '
  /^Files:/ { files = 1; sub(/^Files:[ \t]*/, ""); for (i = 1; i <= NF; ++i) print $i; next }
  files && /^[ \t]/ { for (i = 1; i <= NF; ++i) print $i; next }
  { files = 0 }' "$copyright" | grep -vx '\*')
[ "${#patterns[@]}" -gt 0 ] || fail "no Files patterns in $copyright"

shopt -s extglob
checked=0
while IFS= read -r file; do
  installed="usr/share/zimbelo/starter/${file#"$starter"/}"
  matched=0
  for pattern in "${patterns[@]}"; do
    # shellcheck disable=SC2053
    [[ $installed == $pattern ]] && { matched=1; break; }
  done
  [ "$matched" = 1 ] || fail "$installed has no Files entry of its sources in packaging/copyright"
  checked=$((checked + 1))
done < <(find "$starter/a" -type f ! -name '*.dir' ! -name bilder ! -name font ! -name rand ! -name eps | sort)
[ "$checked" -gt 50 ] || fail "only $checked starter files found"

# Every licence short name of a Files paragraph has its own License paragraph.
while IFS= read -r name; do
  grep -qxF "License: $name" <(awk '/^Files:/ { skip = 1 } /^$/ { skip = 0 } !skip' "$copyright") ||
    fail "the licence '$name' is not spelt out"
done < <(awk '/^Files:/ { f = 1 } /^$/ { f = 0 } f && /^License:/ { sub(/^License:[ \t]*/, ""); print }' "$copyright" |
         sed 's/ and /\n/g' | sort -u | grep -vE '^(Apache-2.0|public-domain|Symbola)$')

[ "$fails" = 0 ] || exit 1
echo "PASS ($checked starter files)"
