#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes what a golden run left (BUILD/golden/NAME.ACTUAL.pbm and .prn) as its
# expected page and printer bytes. Usage: tools/accept-golden.sh NAME [BUILD_DIR]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?usage: tools/accept-golden.sh NAME [BUILD_DIR]}
build=${2:-$src/build}
golden=$src/tests/golden/$name
[[ -d $golden ]] || { echo "accept-golden.sh: no golden run $name" >&2; exit 2; }
actual=$build/golden/$name.ACTUAL
[[ -f $actual.pbm ]] || { echo "accept-golden.sh: $actual.pbm is missing: run the tests first" >&2; exit 1; }
cp "$actual.pbm" "$golden/expected.pbm"
if [[ -f $actual.prn ]]; then cp "$actual.prn" "$golden/expected.prn"; else rm -f "$golden/expected.prn"; fi
rm -f "$actual.pbm" "$actual.png" "$actual.prn"
echo "golden run $name accepted"
