#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Printing on an ordinary printer through a private CUPS server: a queue
# with a generic PDF driver (its filter passes the PDF on unchanged) gets
# each print run as one PDF job, printed at 100 % on the layout's sheet; the
# document, rasterised by Ghostscript, has one page per sheet of the sheet's
# size, and the card's every pixel in its place (sampled at the pixel's
# centre, so a shift or a scaling by more than a dot shows). A queue with a
# dot-matrix driver and a queue without a driver still get the exact ESC/P
# bytes; ?raw and ?pdf force either way; pdf:FILE writes the same document;
# a stopped PDF queue brings the printer question and leaves no job.
# Cannot run (tests/support/skip.sh) where no cupsd, Ghostscript or Python
# is installed, or where cupsd cannot start here.
set -uo pipefail
ZIMBELO="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=support/private_cupsd.sh
. "$HERE/support/private_cupsd.sh"
need_tools gs python3

begin_queue_test

# Drivers: a generic PDF printer, and a dot-matrix printer (whose raster
# filter the raw jobs never reach).
ppd() {
  cat <<END
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TEST.PPD"
*Manufacturer: "Generic"
*Product: "($1)"
*ModelName: "$1"
*ShortNickName: "$1"
*NickName: "$1"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "$2 $2 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "0 0 612 792"
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
END
}
ppd "Generic PDF Printer" application/pdf >"$DIR/pdf.ppd"
ppd "Generic 9-Pin Dot Matrix" application/vnd.cups-raster >"$DIR/dot-matrix.ppd"
tofile_queue Laser "$DIR/laser.out" -P "$DIR/pdf.ppd"
tofile_queue Nadel "$DIR/nadel.out" -P "$DIR/dot-matrix.ppd"
tofile_queue Roh "$DIR/roh.out"

# A workspace with one card of random ink, loaded with F4 and printed with
# F7 F1 (the 9-pin poster: each pixel 3 columns of 1/120 inch by 2 pin rows
# of 1/72 inch, after a margin of 3 blanks and 1/2 inch of blank columns).
random_card_workspace "$DIR/ws"
echo 'F4 CR F7 F1 "3" CR' >"$DIR/keys"
run() {
  timeout 60 "$ZIMBELO" --headless --workdir "$DIR/ws" --keys "$DIR/keys" --dump "$DIR/page.pbm" --printer "$@"
}
jobs_left() { timeout 5 lpstat -o | wc -l; }
# Waits until the queue has printed n jobs in all.
printed() {
  for _ in $(seq 100); do
    [ "$(jobs_left)" = 0 ] && [ "$(wc -l <"$2.log")" = "$3" ] && return 0
    sleep 0.1
  done
  fail "$1: expected $3 printed job(s), found: $(cat "$2.log")"
}

run "file:$DIR/reference.prn" || fail "the run to a printer file failed"
[ "$(tr -d '\000' <"$DIR/reference.prn" | wc -c)" -gt 100000 ] || fail "the card did not load: no ink printed"

# The document: one A4 page (2976.4 x 4209.4 pixels at 360 dpi), the card's
# pixels in place.
check_document() {
  local label="$1" file="$2"
  head -c 5 "$file" | grep -q '%PDF-' || fail "$label: the document is no PDF"
  rm -f "$DIR"/sheet-*.pbm
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r360 -o "$DIR/sheet-%d.pbm" "$file" ||
    fail "$label: Ghostscript cannot read the document"
  PYTHONPATH="$HERE/support" python3 - "$label" "$DIR/page.pbm" "$DIR"/sheet-*.pbm <<'END' || fail "$1: the card is not at its true size and place"
import sys

from pbm_pixels import pbm

label, page, sheets = sys.argv[1], sys.argv[2], sys.argv[3:]
if len(sheets) != 1:
    sys.exit(f"{label}: {len(sheets)} pages, not 1")
w, h, sheet = pbm(sheets[0])
if abs(w - 210 / 25.4 * 360) > 1 or abs(h - 297 / 25.4 * 360) > 1:
    sys.exit(f"{label}: a page of {w} x {h} pixels at 360 dpi, not A4 (2976.4 x 4209.4)")
_, _, screen = pbm(page)
# In units of 1/2160 inch: a pixel's dots are 3 columns of 18 units after
# 648 + 60 * 18 units, and 2 pin rows of 30 units (two strikes 10 apart)
# from the top of the sheet; the centre of its dots is sampled.
wrong = 0
for r in range(344):
    for c in range(280):
        x = 648 + (60 + 3 * c + 1) * 18
        y = 60 * r + 20
        if sheet(round(x / 6), round(y / 6)) != screen(3 + c, 2 + r):
            wrong += 1
if wrong:
    sys.exit(f"{label}: {wrong} of 96320 card pixels differ")
print(f"{label}: one A4 page, every card pixel in place")
END
}

# A queue with a PDF driver: one PDF job at 100 % on A4; both looks.
n=0
for look in dots crisp; do
  run cups:Laser --look "$look" || fail "the run to the PDF queue ($look) failed"
  n=$((n + 1))
  printed "the PDF queue ($look)" "$DIR/laser.out" "$n"
  options="$(tail -1 "$DIR/laser.out.log")"
  for option in print-scaling=none media=iso_a4_210x297mm; do
    grep -qw -- "$option" <<<"$options" || fail "the PDF job ($look) lacks $option: $options"
  done
  check_document "the PDF queue's document ($look)" "$DIR/laser.out"
  cp "$DIR/sheet-1.pbm" "$DIR/laser-$look.pbm"
done
cmp -s "$DIR/laser-dots.pbm" "$DIR/laser-crisp.pbm" && fail "--look crisp printed the same as dots"

# pdf:FILE writes that document alone.
run "pdf:$DIR/run.pdf" || fail "the run to pdf:FILE failed"
check_document "pdf:FILE" "$DIR/run.pdf"
cmp "$DIR/sheet-1.pbm" "$DIR/laser-dots.pbm" || fail "pdf:FILE prints other than the PDF queue's document"

# Raw queues: byte for byte; the forced ways.
for case in "Nadel|Nadel|raw" "Roh|Roh|raw" "Laser?raw|Laser|raw" "Roh?pdf|Roh|pdf"; do
  IFS='|' read -r target queue way <<<"$case"
  out="$DIR/$(tr 'A-Z' 'a-z' <<<"$queue").out"
  before="$(wc -l <"$out.log")"
  run "cups:$target" || fail "the run to cups:$target failed"
  printed "cups:$target" "$out" "$((before + 1))"
  if [ "$way" = raw ]; then
    cmp "$DIR/reference.prn" "$out" || fail "cups:$target: the queue's bytes differ from the printer file"
  else
    check_document "cups:$target" "$out"
  fi
  echo "cups:$target: $way, as it should"
done

# A stopped PDF queue: the printer question (as for a missing device), no job.
run "device:$DIR/no-such-printer" || fail "the run to a missing device failed"
mv "$DIR/page.pbm" "$DIR/question.pbm"
timeout 10 cupsdisable Laser || fail "cupsdisable"
run cups:Laser || fail "the run to a stopped PDF queue failed"
cmp -s "$DIR/page.pbm" "$DIR/question.pbm" || fail "a stopped PDF queue: the page does not show the printer question"
[ "$(jobs_left)" = 0 ] || fail "a stopped PDF queue: $(jobs_left) job(s) left"
echo "a stopped PDF queue: the printer question, no job"
echo "PASS"
