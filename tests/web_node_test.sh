#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web build's headless program under node against the desktop program:
# the same key scripts on fresh workspaces must give the same page dumps,
# printer bytes and workspace files, and every golden run its expected page
# and printer bytes. Usage: web_node_test.sh ZIMBELO
# ZIMBELO_NODE_JS (or $ZIMBELO_WEB_NODE). ctest runs it where there is a web
# build (tests/CMakeLists.txt), after bringing that up to date, as a web
# build left from older sources would be compared in vain. Cannot run
# (support/skip.sh) without node or without the node program.
set -euo pipefail
# shellcheck source=support/skip.sh
. "$(dirname "$0")/support/skip.sh"
native="$1"
web="${2:-${ZIMBELO_WEB_NODE:-}}"
need_tools node
[ -n "$web" ] && [ -f "$web" ] || cannot_run "the web build's zimbelo-node.js is missing (${web:-none given})"
work="$(mktemp -d)"
[ -n "${ZIMBELO_KEEP:-}" ] && echo "kept in $work" || trap 'rm -rf "$work"' EXIT

# name | key script. The cards of the starter disk are loaded, placed on,
# printed on both printers' layouts and saved.
cases=(
  'menu|IDLE'
  'load-card|F4 CR'
  'second-card|F4 RIGHT CR'
  'picture|F4 CR F2 CR CR RIGHT RIGHT DOWN CR'
  'lettering|F3 CR CR "Frohe Feste" CR'
  'erase-all|F4 CR F6 F2 j'
  'frame|F1 CR CR'
  'print-poster|F4 CR F7 F1 CR'
  'print-postcard|F4 CR F7 F3 CR'
  'save-copy|F4 CR F5 "kopie" CR'
  'listing|F4 F1'
  'version|F8'
)

# Both make the same workspace; the runs then start from copies of one, so
# that the files' times in listings agree.
"$native" --init-workspace "$work/ws-native" >/dev/null
node "$web" --init-workspace "$work/ws-web" >/dev/null
if ! diff -r "$work/ws-native" "$work/ws-web"; then
  echo "FAIL the web build makes another workspace"
  exit 1
fi

run() {  # program name script: a fresh workspace and one run
  local program="$1" name="$2" script="$3" dir="$work/$1/$2"
  mkdir -p "$dir"
  printf '%s\n' "$script" >"$dir/keys"
  local cmd=("$native")
  [ "$program" = web ] && cmd=(node "$web")
  cp -a "$work/ws-native" "$dir/ws"
  set +e
  TZ=UTC "${cmd[@]}" --headless --workdir "$dir/ws" --keys "$dir/keys" --dump "$dir/page.pbm" \
    --printer "file:$dir/printer.prn" >"$dir/out" 2>"$dir/err"
  echo $? >"$dir/status"
  set -e
}

failed=0
for entry in "${cases[@]}"; do
  name="${entry%%|*}"
  script="${entry#*|}"
  start=$(date +%s%N)
  run native "$name" "$script"
  middle=$(date +%s%N)
  run web "$name" "$script"
  end=$(date +%s%N)
  a="$work/native/$name" b="$work/web/$name"
  # Listings tell the free bytes of the disk and the times of files the run
  # wrote, which differ between the two runs: they are compared without.
  for listing in "$a"/ws/a/*/*.dir "$b"/ws/a/*/*.dir; do
    [ -f "$listing" ] && sed -i -E 's/[0-9]+ Bytes frei/N Bytes frei/; s/[0-9]{2}\.[0-9]{2}\.[0-9]{2}  [ 0-9]{2}:[0-9]{2}/DATE TIME/' "$listing"
  done
  if ! diff -r "$a" "$b" >"$work/diff"; then
    echo "FAIL $name: the web build differs"; head -20 "$work/diff"
    failed=1
  else
    printf 'ok   %-16s native %4d ms, node %4d ms\n' "$name" $(((middle - start) / 1000000)) $(((end - middle) / 1000000))
  fi
done

# Print runs to the preview target: the same printer bytes, sheets of the
# same pixels, and PNG and PDF files at most 1.5 times the desktop's bytes.
support="$(cd "$(dirname "$0")" && pwd)/support"
for entry in 'poster|F4 CR F7 F1 CR' 'postcard|F4 CR F7 F3 CR'; do
  name="preview-${entry%%|*}"
  for program in native web; do
    dir="$work/$program/$name"
    mkdir -p "$dir" && cp -a "$work/ws-native" "$dir/ws" && printf '%s\n' "${entry#*|}" >"$dir/keys"
    cmd=("$native")
    [ "$program" = web ] && cmd=(node "$web")
    TZ=UTC "${cmd[@]}" --headless --workdir "$dir/ws" --keys "$dir/keys" --printer "preview:$dir/druck" \
      >"$dir/out" 2>"$dir/err" || true
  done
  a="$work/native/$name/druck" b="$work/web/$name/druck"
  pairs=()
  for png in "$a"/*.png; do pairs+=("$png" "$b/$(basename "$png")"); done
  size_a=$(stat -c %s "$a/0001.pdf" 2>/dev/null || echo 0) size_b=$(stat -c %s "$b/0001.pdf" 2>/dev/null || echo 0)
  if [ ${#pairs[@]} -eq 0 ] || ! cmp -s "$a/0001.prn" "$b/0001.prn" ||
     ! python3 "$support/png_pixels.py" 1.5 "${pairs[@]}" || [ "$size_a" = 0 ] || [ $((2 * size_b)) -gt $((3 * size_a)) ]; then
    echo "FAIL $name: other printer bytes, sheets or sizes (PDF $size_b bytes against $size_a)"; ls -l "$a" "$b"
    failed=1
  else
    printf 'ok   %-16s PNG %s, PDF %d bytes against the desktop'"'"'s %s, %d\n' "$name" \
      "$(stat -c %s "${pairs[1]}")" "$size_b" "$(stat -c %s "${pairs[0]}")" "$size_a"
  fi
done

# A page dump as PNG: the same pixels as the desktop's, deflated as the
# sheets are. The enlarged RGB page suits fixed Huffman codes less than the
# sheets' one-bit rows: at most 3 times the desktop's bytes (stored, it was
# 240 times).
for program in native web; do
  dir="$work/$program/dump-png"
  mkdir -p "$dir" && cp -a "$work/ws-native" "$dir/ws" && printf '%s\n' 'F4 CR F2 CR CR RIGHT RIGHT DOWN CR' >"$dir/keys"
  cmd=("$native")
  [ "$program" = web ] && cmd=(node "$web")
  TZ=UTC "${cmd[@]}" --headless --workdir "$dir/ws" --keys "$dir/keys" --dump "$dir/page.png" >"$dir/out" 2>"$dir/err" || true
done
a="$work/native/dump-png/page.png" b="$work/web/dump-png/page.png"
if [ ! -f "$a" ] || [ ! -f "$b" ] || ! python3 "$support/png_pixels.py" 3 "$a" "$b"; then
  echo "FAIL the node program's PNG page dump differs from the desktop's or is too large"; ls -l "$a" "$b" || true
  failed=1
else
  printf 'ok   %-16s %d bytes against the desktop'"'"'s %d\n' "PNG page dump" "$(stat -c %s "$b")" "$(stat -c %s "$a")"
fi

# A key script from a pipe, as standard input and as /dev/stdin.
for name in - /dev/stdin; do
  dir="$work/web/pipe"
  rm -rf "$dir" && mkdir -p "$dir" && cp -a "$work/ws-native" "$dir/ws"
  set +e
  printf '%s\n' 'F4 CR' | TZ=UTC node "$web" --headless --workdir "$dir/ws" --keys "$name" --dump "$dir/page.pbm" 2>"$dir/err"
  status=$?
  set -e
  if [ "$status" != 0 ] || ! cmp -s "$dir/page.pbm" "$work/native/load-card/page.pbm"; then
    echo "FAIL --keys $name from a pipe (status $status)"; head -5 "$dir/err"
    failed=1
  else
    echo "ok   --keys $name from a pipe"
  fi
done

# The golden runs: the node program from each folder's workspace must leave
# the page and the printer bytes the folder expects of the desktop program.
golden="$(cd "$(dirname "$0")" && pwd)/golden"
for folder in "$golden"/*/; do
  name="golden-$(basename "$folder")"
  dir="$work/web/$name"
  mkdir -p "$dir"
  cp -a "$folder/workspace" "$dir/ws"
  # The folder's own words for the command line (args), as the golden test takes them.
  extra=()
  [ -f "$folder/args" ] && read -r -a extra <"$folder/args"
  set +e
  TZ=UTC node "$web" --headless --workdir "$dir/ws" --keys "$folder/keys" --dump "$dir/page.pbm" \
    --printer "file:$dir/printer.prn" "${extra[@]}" >"$dir/out" 2>"$dir/err"
  status=$?
  set -e
  expected_prn=/dev/null
  [ -f "$folder/expected.prn" ] && expected_prn="$folder/expected.prn"
  [ -f "$dir/printer.prn" ] || : >"$dir/printer.prn"
  if [ "$status" != 0 ] || ! cmp -s "$dir/page.pbm" "$folder/expected.pbm" || ! cmp -s "$dir/printer.prn" "$expected_prn"; then
    echo "FAIL $name: the web build leaves another page or other printer bytes (status $status)"
    head -5 "$dir/err"
    failed=1
  else
    echo "ok   $name"
  fi
done
exit $failed
