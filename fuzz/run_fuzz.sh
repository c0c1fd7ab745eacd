#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fuzz/run_fuzz.sh BUILD SECONDS [JOBS] [TARGET...]
#
# Runs the fuzz targets of BUILD (configured with CXX=clang++ and
# -DZIMBELO_FUZZ=ON, built with --target fuzz_targets) for SECONDS each,
# JOBS at a time (default: the number of cores), all of them unless TARGETs
# are named. Each target grows its own corpus in BUILD/fuzz/corpus/TARGET
# from the seeds and the kept regression inputs; what it finds goes to
# BUILD/fuzz/crashes/TARGET/ and its log to BUILD/fuzz/logs/TARGET.log.
# Exits 1 when any target found a crash, a leak, a time-out or ran out of
# memory. Keep each input found under fuzz/regressions/TARGET/ once its
# fault is fixed: every build replays those.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD SECONDS [JOBS] [TARGET...]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
seconds="$2"
jobs="${3:-$(nproc)}"
shift $(($# < 3 ? $# : 3))
src="$(cd "$(dirname "$0")" && pwd)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every target: the build names them (fuzz/CMakeLists.txt).
  if [ ! -f "$build/fuzz/targets.txt" ]; then
    echo "$build is not a ZIMBELO build: $build/fuzz/targets.txt is missing" >&2
    exit 2
  fi
  mapfile -t targets <"$build/fuzz/targets.txt"
fi

# The longest input worth trying for each reader.
max_len() {
  case "$1" in
    config | key_script | sender) echo 4096 ;;
    banner) echo 256 ;;
    command_line | preview_command_line) echo 1024 ;;
    listing | escp | csv | vcard) echo 8192 ;;
    picture) echo 12000 ;;
    font) echo 16384 ;;
    shape | card) echo 30000 ;;
    *) echo 4096 ;;
  esac
}

run_one() {
  local t="$1" bin="$build/fuzz/fuzz_$1"
  local corpus="$build/fuzz/corpus/$t" crashes="$build/fuzz/crashes/$t" log="$build/fuzz/logs/$t.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  local inputs=("$corpus" "$build/fuzz/seeds/$t")
  [ -d "$src/regressions/$t" ] && inputs+=("$src/regressions/$t")
  # The temporary workspaces of the targets stay below BUILD.
  mkdir -p "$build/fuzz/tmp"
  TMPDIR="$build/fuzz/tmp" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$t")" \
    -print_final_stats=1 -artifact_prefix="$crashes/" "${inputs[@]}" >"$log" 2>&1
  echo $? >"$log.status"
}

for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$t" ]; then
    echo "no fuzz target $build/fuzz/fuzz_$t (build with --target fuzz_targets)" >&2
    exit 2
  fi
done

running=0
for t in "${targets[@]}"; do
  while [ "$running" -ge "$jobs" ]; do
    wait -n
    running=$((running - 1))
  done
  rm -f "$build/fuzz/logs/$t.log.status"
  run_one "$t" &
  running=$((running + 1))
done
wait

passed=0
failed=0
for t in "${targets[@]}"; do
  log="$build/fuzz/logs/$t.log"
  status="$(cat "$log.status" 2>/dev/null || echo 1)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    echo "fuzz $t: ${runs:-?} inputs, ${cov:-cov: ?}, nothing found"
  else
    failed=$((failed + 1))
    echo "fuzz $t: FAILED (status $status), see $log; inputs in $build/fuzz/crashes/$t/"
    grep -m1 -E 'ERROR|runtime error|fuzz check failed|Timeout|out-of-memory' "$log" | sed 's/^/  /'
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
