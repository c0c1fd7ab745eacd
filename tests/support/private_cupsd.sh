# A private CUPS server for the print-queue tests, sourced by them: its own
# folders, its own socket, nothing of the machine's printing touched, and
# one backend of its own, "tofile:PATH", which copies each job's document
# to PATH and notes the job and its options in PATH.log (while PATH.nopaper
# exists, the job waits with the printer reporting no paper).
#
#   begin_queue_test          a test's folder DIR (removed at the end, with
#                             the server), fail MESSAGE, and the server in
#                             DIR/cupsd
#   start_private_cupsd DIR   starts it in DIR, whose parent folders the
#                             server's own user must be able to enter
#                             (cannot_run where it cannot start);
#                             exports CUPS_SERVER, sets CUPSD_PID
#   tofile_queue NAME FILE [lpadmin options...]
#                             a queue whose jobs go to FILE
#   stop_private_cupsd        ends it (the caller's trap)
#   cupsd_running             whether it answers
#   random_card_workspace DIR a workspace with one card of random ink,
#                             a:\karten\KARTE.eps, and the 9-pin printer

# shellcheck source=skip.sh
. "$(dirname "${BASH_SOURCE[0]}")/skip.sh"

# The server and lpadmin live in /usr/sbin, which a normal user's PATH lacks.
PATH="$PATH:/usr/sbin:/sbin"
CUPSD="$(command -v cupsd || echo /usr/sbin/cupsd)"
CUPSD_PID=""
CUPSD_DIR=""

cupsd_running() { timeout 5 lpstat -r 2>/dev/null | grep -q 'is running'; }

start_private_cupsd() {
  CUPSD_DIR="$1"
  for tool in "$CUPSD" lpadmin lpstat cupsdisable cupsenable cupsreject cupsaccept lp; do
    command -v "$tool" >/dev/null 2>&1 || cannot_run "$tool is not installed"
  done
  mkdir -p "$CUPSD_DIR"/{conf,spool,tmp,cache,state,log,bin/backend} && chmod 0755 "$CUPSD_DIR"
  for part in daemon filter monitor notifier; do
    [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$CUPSD_DIR/bin/$part"
  done
  cat >"$CUPSD_DIR/bin/backend/tofile" <<'END'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct tofile "Unknown" "Copies each job to a file"'; exit 0; }
out="${DEVICE_URI#tofile:}"
# While FILE.nopaper exists the printer has no paper: the job waits for it.
if [ -e "$out.nopaper" ]; then
  echo "STATE: +media-empty-error" >&2
  while [ -e "$out.nopaper" ]; do sleep 0.1; done
  echo "STATE: -media-empty-error" >&2
fi
if [ $# -ge 6 ]; then cat "$6" >"$out"; else cat >"$out"; fi
echo "job $1 $5" >>"$out.log"
END
  chmod 0755 "$CUPSD_DIR/bin/backend/tofile"
  local sock="$CUPSD_DIR/cups.sock"
  cat >"$CUPSD_DIR/conf/cupsd.conf" <<END
Listen $sock
LogLevel ${CUPSD_LOGLEVEL:-warn}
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
END
  cat >"$CUPSD_DIR/conf/cups-files.conf" <<END
ServerBin $CUPSD_DIR/bin
ServerRoot $CUPSD_DIR/conf
RequestRoot $CUPSD_DIR/spool
TempDir $CUPSD_DIR/tmp
CacheDir $CUPSD_DIR/cache
StateDir $CUPSD_DIR/state
ErrorLog $CUPSD_DIR/log/error_log
AccessLog $CUPSD_DIR/log/access_log
PageLog $CUPSD_DIR/log/page_log
END
  "$CUPSD" -f -c "$CUPSD_DIR/conf/cupsd.conf" -s "$CUPSD_DIR/conf/cups-files.conf" </dev/null \
    >"$CUPSD_DIR/log/cupsd.out" 2>&1 &
  CUPSD_PID=$!
  export CUPS_SERVER="$sock"
  for _ in $(seq 100); do
    cupsd_running && break
    kill -0 "$CUPSD_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! cupsd_running; then
    cat "$CUPSD_DIR/log/cupsd.out" "$CUPSD_DIR/log/error_log" 2>/dev/null | tail -5
    cannot_run "a private cupsd does not start here"
  fi
}

stop_private_cupsd() {
  if [ -n "$CUPSD_PID" ]; then
    kill "$CUPSD_PID" 2>/dev/null
    wait "$CUPSD_PID" 2>/dev/null
  fi
  CUPSD_PID=""
}

tofile_queue() {
  local name="$1" out="$2"
  shift 2
  # The server writes as its own user: the files must be there and open to it.
  : >"$out" && : >"$out.log" && chmod 0666 "$out" "$out.log"
  timeout 10 lpadmin -p "$name" -E -v "tofile:$out" "$@" >"$CUPSD_DIR/log/lpadmin.out" 2>&1 ||
    fail "lpadmin $name: $(cat "$CUPSD_DIR/log/lpadmin.out")"
}

random_card_workspace() {
  local ws="$1"
  mkdir -p "$ws"
  for folder in bilder:bilder schrift:font rand:rand karten:eps; do
    mkdir -p "$ws/a/${folder%%:*}" && : >"$ws/a/${folder%%:*}/${folder#*:}"
  done
  printf 'Bilder\r\na:\\bilder\\\r\nSchriften\r\na:\\schrift\\\r\nRaender\r\na:\\rand\\\r\nKarten\r\na:\\karten\\\r\n\r\nFX\r\n' \
    >"$ws/config.zmb"
  { printf '\xfd\x00\xb8\x00\x00\x60\x30'; head -c 12384 /dev/urandom; printf '\x1a'; } >"$ws/a/karten/KARTE.eps"
}

begin_queue_test() {
  DIR="$(mktemp -d)"
  trap 'stop_private_cupsd; rm -rf "$DIR"' EXIT
  chmod 0755 "$DIR"  # the server runs its backend as its own user
  start_private_cupsd "$DIR/cupsd"
}

fail() {
  echo "FAIL: $*"
  [ -f "$CUPSD_DIR/log/error_log" ] && tail -20 "$CUPSD_DIR/log/error_log"
  exit 1
}
