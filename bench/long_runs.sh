#!/bin/bash
# Long print runs of the programs, measured whole: wall time, CPU time (user +
# system) and peak memory (maximum resident set) from /usr/bin/time -v, the
# median of RUNS runs each.
#
#   bench/long_runs.sh BUILD [RUNS] [CASES...]
#
# BUILD is a build folder (its programs/ are run). A case is serie:N:TARGET
# (N postcards of the starter disk's p-ostern.eps, one address each, through
# zimbelo-serie) or banner:N:PINS:TARGET (a banner of N letters through
# zimbelo-banner), TARGET being preview or file. Without cases: postcards 10,
# 100 and 1,000 and banners of 20, 200 and 2,000 letters (9 and 24 pins), each
# to both targets. Prints one line a case: its name, the medians, the runs.
set -euo pipefail

build=${1:?usage: bench/long_runs.sh BUILD [RUNS] [CASES...]}
runs=${2:-3}
shift $(($# < 2 ? $# : 2))
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  for n in 10 100 1000; do cases+=("serie:$n:preview" "serie:$n:file"); done
  for n in 20 200 2000; do
    for pins in 9 24; do cases+=("banner:$n:$pins:preview" "banner:$n:$pins:file"); done
  done
fi

build=$(cd "$build" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zimbelo-long-runs-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/zimbelo" --init-workspace "$work/ws" >/dev/null
printf 'Vorwahl: 030\nTelefon: 1234567\nZeile 1: Otto Sender\nZeile 2: Am Bach 3\nPLZ: 12345\nOrt: Dorf\n' \
  >"$work/absender.txt"

# An address book of n addresses.
book() {
  local n=$1 file="$work/book-$1.csv"
  if [ ! -f "$file" ]; then
    {
      echo "Name,Strasse,PLZ,Ort"
      for ((i = 1; i <= n; i++)); do echo "Erika Muster $i,Heidestr. $i,$((10000 + i % 89999)),Köln"; done
    } >"$file"
  fi
  echo "$file"
}

# Text of n letters.
letters() {
  local text="" word="Frohe Weihnachten "
  while [ ${#text} -lt "$1" ]; do text+=$word; done
  echo "${text:0:$1}"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for c in "${cases[@]}"; do
  IFS=: read -r kind n a b <<<"$c"
  target=${b:-$a}
  walls=() cpus=() peaks=()
  for ((r = 0; r < runs; r++)); do
    rm -rf "$work/druck" "$work/out.prn"
    if [ "$target" = preview ]; then printer="preview:$work/druck"; else printer="file:$work/out.prn"; fi
    if [ "$kind" = serie ]; then
      cmd=("$build/programs/serie/zimbelo-serie" "$work/ws/a/karten/p-ostern.eps" --addresses "$(book "$n")"
           --sender "$work/absender.txt" --workdir "$work/ws" --printer "$printer")
    else
      cmd=("$build/programs/banner/zimbelo-banner" "$(letters "$n")" --pins "$a" --workdir "$work/ws"
           --printer "$printer")
    fi
    start=$(date +%s%N)
    /usr/bin/time -v -o "$work/time" "${cmd[@]}" >/dev/null 2>"$work/err" || {
      echo "$c: the program failed:"; cat "$work/err"; exit 1; }
    end=$(date +%s%N)
    walls+=("$(awk -v ns=$((end - start)) 'BEGIN {printf "%.2f", ns / 1e9}')")
    cpus+=("$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.2f", s}' "$work/time")")
    peaks+=("$(awk -F': ' '/Maximum resident/ {printf "%.0f", $2 / 1024}' "$work/time")")
  done
  printf '%-24s wall %6s s  cpu %6s s  peak %6s MiB   (wall: %s; cpu: %s; MiB: %s)\n' "$c" \
    "$(printf '%s\n' "${walls[@]}" | median)" "$(printf '%s\n' "${cpus[@]}" | median)" \
    "$(printf '%s\n' "${peaks[@]}" | median)" "${walls[*]}" "${cpus[*]}" "${peaks[*]}"
done
