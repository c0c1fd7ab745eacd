#!/bin/bash
# Printing through a print queue: a private CUPS server (own folders, own
# socket, nothing of the machine's printing touched) with a raw queue that
# writes to a file. A print run must arrive as one job, byte for byte what
# the program writes to a printer file; a stopped, refusing or missing
# queue brings the printer question and leaves no job.
# Skips (77) where no cupsd is installed or it cannot start here.
set -uo pipefail
ZIMBELO="$1"
CUPSD="$(command -v cupsd || echo /usr/sbin/cupsd)"
for tool in "$CUPSD" lpadmin lpstat cupsdisable cupsreject; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

DIR="$(mktemp -d)"
CUPSD_PID=""
cleanup() {
  [ -n "$CUPSD_PID" ] && kill "$CUPSD_PID" 2>/dev/null && wait "$CUPSD_PID" 2>/dev/null
  rm -rf "$DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$DIR/log/error_log" ] && tail -20 "$DIR/log/error_log"; exit 1; }

mkdir -p "$DIR"/{conf,spool,tmp,cache,state,log,ws} && chmod 0755 "$DIR"
SOCK="$DIR/cups.sock"
cat >"$DIR/conf/cupsd.conf" <<EOF
Listen $SOCK
LogLevel warn
Browsing No
WebInterface No
DefaultPolicy open
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy open>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$DIR/conf/cups-files.conf" <<EOF
FileDevice Yes
ServerRoot $DIR/conf
RequestRoot $DIR/spool
TempDir $DIR/tmp
CacheDir $DIR/cache
StateDir $DIR/state
ErrorLog $DIR/log/error_log
AccessLog $DIR/log/access_log
PageLog $DIR/log/page_log
EOF

"$CUPSD" -f -c "$DIR/conf/cupsd.conf" -s "$DIR/conf/cups-files.conf" >"$DIR/log/cupsd.out" 2>&1 &
CUPSD_PID=$!
export CUPS_SERVER="$SOCK"
running() { timeout 5 lpstat -r 2>/dev/null | grep -q 'is running'; }
for _ in $(seq 100); do
  running && break
  kill -0 "$CUPSD_PID" 2>/dev/null || break
  sleep 0.1
done
if ! running; then
  echo "SKIP: a private cupsd does not start here"; cat "$DIR/log/cupsd.out" "$DIR/log/error_log" 2>/dev/null | tail -5
  exit 77
fi

OUT="$DIR/queue.prn"
: >"$OUT" && chmod 0666 "$OUT"
timeout 10 lpadmin -p Nadeldrucker -E -v "file://$OUT" >"$DIR/log/lpadmin.out" 2>&1 ||
  fail "lpadmin: $(cat "$DIR/log/lpadmin.out")"

# A card with ink everywhere, loaded with F4 and printed with F7 F1.
"$ZIMBELO" --init-workspace "$DIR/ws" >/dev/null || fail "no workspace"
{ printf '\xfd\x00\xb8\x00\x00\x60\x30'; head -c 12384 /dev/urandom; printf '\x1a'; } >"$DIR/ws/a/karten/KARTE.eps"
KEYS='F4 CR F7 F1 "3" CR'
run() { timeout 60 "$ZIMBELO" --headless --workdir "$DIR/ws" --keys <(echo "$1") --dump "$DIR/page.pbm" --printer "$2"; }

run "$KEYS" "file:$DIR/reference.prn" || fail "the run to a file failed"
run "$KEYS" "cups:Nadeldrucker" || fail "the run to the queue failed"
for _ in $(seq 100); do
  [ -z "$(timeout 5 lpstat -o Nadeldrucker 2>/dev/null)" ] && [ -s "$OUT" ] && break
  sleep 0.1
done
JOBS="$(timeout 5 lpstat -W completed -o Nadeldrucker | wc -l)"
[ "$JOBS" = 1 ] || fail "expected one completed job, found $JOBS"
cmp "$DIR/reference.prn" "$OUT" || fail "the queue's output differs from the printer file"
echo "one job of $(stat -c %s "$OUT") bytes, byte for byte"

# Not ready: the question comes (the script ends there, so the page shows it
# as for a printer device that is missing) and no job is left.
run "$KEYS" "device:$DIR/no-such-printer" || fail "the run to a missing device failed"
mv "$DIR/page.pbm" "$DIR/question.pbm"
question_without_job() {
  local target="$1" what="$2"
  run "$KEYS" "$target" || fail "$what: the run failed"
  cmp -s "$DIR/page.pbm" "$DIR/question.pbm" || fail "$what: the page does not show the printer question"
  local left
  left="$(timeout 5 lpstat -o | wc -l)"
  [ "$left" = 0 ] || fail "$what: $left job(s) left in the queue"
  echo "$what: the printer question, no job"
}
timeout 10 cupsdisable Nadeldrucker || fail "cupsdisable"
question_without_job "cups:Nadeldrucker" "a stopped queue"
timeout 10 cupsenable Nadeldrucker && timeout 10 cupsreject Nadeldrucker || fail "cupsreject"
question_without_job "cups:Nadeldrucker" "a queue that refuses jobs"
question_without_job "cups:Fehlt" "a missing queue"
JOBS="$(timeout 5 lpstat -W completed -o Nadeldrucker | wc -l)"
[ "$JOBS" = 1 ] || fail "expected still one completed job, found $JOBS"
echo "PASS"
