#!/bin/bash
# Printing through a print queue: a private CUPS server (own folders, own
# socket, nothing of the machine's printing touched) with a raw queue whose
# backend copies each job to a file. (A file: device URI would not do: the
# server writes nothing to it for a raw job of one document.)
# A print run must arrive as one job, byte for byte what the program writes
# to a printer file; a stopped, refusing or missing queue, and a printer out
# of paper, bring the printer question and leave no job behind.
# Cannot run (tests/support/skip.sh) where no cupsd is installed or it cannot
# start here.
set -uo pipefail
ZIMBELO="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=support/private_cupsd.sh
. "$HERE/support/private_cupsd.sh"

begin_queue_test

OUT="$DIR/queue.prn"
tofile_queue Nadeldrucker "$OUT"

# A workspace with one card of random ink, loaded with F4 and printed with F7 F1.
random_card_workspace "$DIR/ws"
KEYS='F4 CR F7 F1 "3" CR'
run() {
  echo "$1" >"$DIR/keys"
  timeout 60 "$ZIMBELO" --headless --workdir "$DIR/ws" --keys "$DIR/keys" --dump "$DIR/page.pbm" --printer "$2"
}
jobs_left() { timeout 5 lpstat -o | wc -l; }
jobs_done() { timeout 5 lpstat -W completed -o Nadeldrucker | wc -l; }

run "$KEYS" "file:$DIR/reference.prn" || fail "the run to a printer file failed"
[ "$(stat -c %s "$DIR/reference.prn")" = 156869 ] || fail "the printer file has the wrong size"
[ "$(tr -d '\000' <"$DIR/reference.prn" | wc -c)" -gt 100000 ] || fail "the card did not load: no ink printed"
run "$KEYS" "cups:Nadeldrucker" || fail "the run to the queue failed"
for _ in $(seq 100); do
  [ "$(jobs_left)" = 0 ] && [ "$(jobs_done)" = 1 ] && break
  sleep 0.1
done
[ "$(jobs_done)" = 1 ] || fail "expected one completed job, found $(jobs_done)"
cmp "$DIR/reference.prn" "$OUT" || fail "the queue's output differs from the printer file"
echo "one job of $(stat -c %s "$OUT") bytes, byte for byte"

# Not ready: the question comes (the script ends there, so the page shows it
# just as for a printer device that is missing) and no job is left.
run "$KEYS" "device:$DIR/no-such-printer" || fail "the run to a missing device failed"
mv "$DIR/page.pbm" "$DIR/question.pbm"
# A run that must stop at the printer question; $3 jobs (0) stay queued.
question_without_job() {
  run "$KEYS" "$1" || fail "$2: the run failed"
  cmp -s "$DIR/page.pbm" "$DIR/question.pbm" || fail "$2: the page does not show the printer question"
  [ "$(jobs_left)" = "${3:-0}" ] || fail "$2: $(jobs_left) job(s) left in the queue"
  echo "$2: the printer question, no job"
}
timeout 10 cupsdisable Nadeldrucker || fail "cupsdisable"
question_without_job "cups:Nadeldrucker" "a stopped queue"
timeout 10 cupsenable Nadeldrucker && timeout 10 cupsreject Nadeldrucker || fail "cupsreject"
question_without_job "cups:Nadeldrucker" "a queue that refuses jobs"
question_without_job "cups:Fehlt" "a missing queue"
[ "$(jobs_done)" = 1 ] || fail "expected still one completed job, found $(jobs_done)"

# A run that answers "j" at the printer question (the handler's pauses take
# real time here), with $1 done a second into it; then $2 jobs printed in
# all, the last one the whole run.
run_answering_j() {
  echo 'F4 CR F7 F1 "3" CR j' >"$DIR/keys"
  timeout 60 "$ZIMBELO" --headless --realtime --workdir "$DIR/ws" --keys "$DIR/keys" --printer cups:Nadeldrucker &
  local pid=$!
  sleep 1
  "$1"
  wait "$pid" || fail "$3: the run failed"
  for _ in $(seq 100); do
    [ "$(jobs_left)" = 0 ] && [ "$(wc -l <"$OUT.log")" = "$2" ] && break
    sleep 0.1
  done
  [ "$(wc -l <"$OUT.log")" = "$2" ] || fail "$3: expected $2 printed jobs, found: $(cat "$OUT.log")"
  cmp "$DIR/reference.prn" "$OUT" || fail "$3: the repeated run differs from the printer file"
}

# A job that breaks off mid-run: while the server takes no request over
# 100 KB, the stream fails after the first 100 KB; the broken job is
# cancelled, never printed. Before "j" the limit goes again, and the repeat
# sends the whole run as a new job.
timeout 10 cupsaccept Nadeldrucker || fail "cupsaccept"
reload() {
  kill -HUP "$CUPSD_PID"
  sleep 0.5
  for _ in $(seq 100); do cupsd_running && return 0; sleep 0.1; done
  fail "the server did not come back after reloading"
}
lift_the_limit() {
  cp "$DIR/cupsd/conf/cupsd.conf.open" "$DIR/cupsd/conf/cupsd.conf"
  reload
}
cp "$DIR/cupsd/conf/cupsd.conf" "$DIR/cupsd/conf/cupsd.conf.open"
echo "MaxRequestSize 100k" >>"$DIR/cupsd/conf/cupsd.conf"
reload
run_answering_j lift_the_limit 2 "a job broken off mid-run"
# Three jobs ended: the first run, the cancelled one and its repeat.
[ "$(jobs_done)" = 3 ] || fail "expected three ended jobs, found $(jobs_done)"
echo "a job broken off mid-run: cancelled, the repeat printed the whole run"

# Out of paper: while a job waits in the backend for paper, the queue reports
# it, and a run brings the printer question and leaves no job of its own.
# Paper is loaded before "j", and the repeat prints the run after that job.
: >"$OUT.nopaper"
echo "waiting for paper" >"$DIR/first.txt"
timeout 10 lp -d Nadeldrucker -o raw "$DIR/first.txt" >/dev/null || fail "lp"
paper_out() { timeout 5 lpstat -l -p Nadeldrucker 2>/dev/null | grep -q media-empty; }
for _ in $(seq 100); do
  paper_out && break
  sleep 0.1
done
paper_out || fail "the queue does not report the printer out of paper"
question_without_job "cups:Nadeldrucker" "a printer out of paper" 1
load_paper() { rm "$OUT.nopaper"; }
run_answering_j load_paper 4 "out of paper"
echo "out of paper: the printer question, then after loading paper the whole run"
echo "PASS"
