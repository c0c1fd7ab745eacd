#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Postcards on A4 sheets through a private CUPS server: a PDF queue whose
# driver cannot print within 6 mm of the sheet's edges (its media margins)
# gets 8 postcards of zimbelo-serie --per-sheet 4 as one PDF job of 2 A4
# pages, each with 4 cards inside the 6 mm and the cut lines between them,
# the same sheets as pdf: with --sheet-margin 6 (and not those of 5 mm).
# Skips (77) where no cupsd, Ghostscript or Python is installed, or where
# cupsd cannot start here.
set -uo pipefail
ZIMBELO="$1"
SERIE="$(dirname "$ZIMBELO")/programs/serie/zimbelo-serie"
HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=support/private_cupsd.sh
. "$HERE/support/private_cupsd.sh"
for tool in gs python3; do
  command -v "$tool" >/dev/null 2>&1 || cannot_run "$tool is not installed"
done

begin_queue_test

# A generic PDF printer with 6 mm (17.01 points) margins on A4.
cat >"$DIR/margins.ppd" <<'END'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "MARGINS.PPD"
*Manufacturer: "Generic"
*Product: "(Generic PDF Printer)"
*ModelName: "Generic PDF Printer"
*ShortNickName: "Generic PDF Printer"
*NickName: "Generic PDF Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "17.01 17.01 577.99 824.99"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
END
tofile_queue Bogen "$DIR/bogen.out" -P "$DIR/margins.ppd"

"$ZIMBELO" --init-workspace "$DIR/ws" >/dev/null || fail "no workspace"
{
  echo "Name;Strasse;PLZ;Ort"
  for i in 1 2 3 4 5 6 7 8; do echo "Erika Mustermann $i;Heidestrasse $i;6031$i;Frankfurt am Main"; done
} >"$DIR/book.csv"
printf 'Zeile 1: Otto Sender\nPLZ: 12345\nOrt: Dorf\n' >"$DIR/sender.txt"
timeout 60 "$SERIE" "$DIR/ws/a/karten/p-ostern.eps" --addresses "$DIR/book.csv" --sender "$DIR/sender.txt" \
  --workdir "$DIR/ws" --per-sheet 4 --printer cups:Bogen >"$DIR/serie.out" 2>"$DIR/serie.err" ||
  fail "zimbelo-serie failed: $(cat "$DIR/serie.err")"
grep -q "8 cards on 2 sheets (4 a sheet)" "$DIR/serie.out" || fail "unexpected report: $(cat "$DIR/serie.out" "$DIR/serie.err")"
for _ in $(seq 100); do
  [ "$(timeout 5 lpstat -o | wc -l)" = 0 ] && [ -s "$DIR/bogen.out" ] && break
  sleep 0.1
done
head -c 5 "$DIR/bogen.out" | grep -q '%PDF-' || fail "the job is no PDF"
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r100 -o "$DIR/sheet-%d.pbm" "$DIR/bogen.out" ||
  fail "Ghostscript cannot read the job"
PYTHONPATH="$HERE/support" python3 - "$DIR"/sheet-*.pbm <<'END' || fail "the sheets do not keep the queue's margins"
import sys

from pbm_pixels import pbm

def ink(sheet, x0, y0, x1, y1):
    px = lambda mm: round(mm * 100 / 25.4)
    return sum(sheet(x, y) for y in range(px(y0), px(y1)) for x in range(px(x0), px(x1)))

pages = sys.argv[1:]
if len(pages) != 2:
    sys.exit(f"{len(pages)} pages, not 2")
for name in pages:
    w, h, sheet = pbm(name)
    if abs(w - 827) > 1 or abs(h - 1169) > 1:
        sys.exit(f"a page of {w} x {h} pixels at 100 dpi, not A4")
    m = 6 - 0.3
    edge = ink(sheet, 0, 0, 210, m) + ink(sheet, 0, 297 - m, 210, 297) + ink(sheet, 0, 0, m, 297) + \
        ink(sheet, 210 - m, 0, 209.9, 297)
    if edge:
        sys.exit(f"{edge} pixels of ink within 6 mm of the edges")
    for x in (11, 115):
        for y in (13, 160):
            if ink(sheet, x, y, x + 85, y + 125) < 2000:
                sys.exit(f"no card at {x}, {y} mm")
    if ink(sheet, 104.5, 20, 105.5, 140) < 150 or ink(sheet, 20, 148, 90, 149) < 150:
        sys.exit("no cut lines")
print("2 A4 pages, 4 cards each inside the 6 mm margins, cut lines")
END

# The queue's margins moved the cards as --sheet-margin 6 moves them.
for m in 5 6; do
  timeout 60 "$SERIE" "$DIR/ws/a/karten/p-ostern.eps" --addresses "$DIR/book.csv" --sender "$DIR/sender.txt" \
    --workdir "$DIR/ws" --per-sheet 4 --sheet-margin "$m" --printer "pdf:$DIR/margin-$m.pdf" 2>/dev/null ||
    fail "zimbelo-serie to pdf: failed"
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r100 -o "$DIR/margin-$m-%d.pbm" "$DIR/margin-$m.pdf" ||
    fail "Ghostscript cannot read margin-$m.pdf"
done
cmp -s "$DIR/sheet-1.pbm" "$DIR/margin-6-1.pbm" && cmp -s "$DIR/sheet-2.pbm" "$DIR/margin-6-2.pbm" ||
  fail "the job's sheets are not those of a 6 mm margin"
cmp -s "$DIR/sheet-1.pbm" "$DIR/margin-5-1.pbm" && fail "the job's sheets are those of a 5 mm margin"
echo "the queue's 6 mm margins moved the cards"
