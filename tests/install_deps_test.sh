#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/install-deps.sh for a user who cannot install: without sudo, and with
# a sudo that refuses, it names the missing packages in one line, with the
# command that installs them, and exits 1; with nothing missing it exits 0.
# The machine's own dpkg-query, id, sudo and apt-get are replaced by
# stand-ins, so the test never installs anything, as root or not.
set -u
script="$(dirname "$0")/../tools/install-deps.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
mkdir "$work/bin"
for tool in sh grep sed; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
cat >"$work/bin/dpkg-query" <<'END'
#!/bin/sh
# Every package is installed except those named in $MISSING.
for p in $MISSING; do case " $* " in *" $p "*) exit 1 ;; esac; done
echo "install ok installed"
END
printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
printf '#!/bin/sh\necho "apt-get $*" >>"$CALLS"\n' >"$work/bin/apt-get"
chmod 0755 "$work/bin/dpkg-query" "$work/bin/id" "$work/bin/apt-get"

# case: missing packages | options | with a sudo that fails | expected status | expected words
while IFS='|' read -r missing option sudo status words; do
  rm -f "$work/bin/sudo" "$work/calls"
  [ "$sudo" = yes ] && printf '#!/bin/sh\necho "sudo $*" >>"$CALLS"\nexit 1\n' >"$work/bin/sudo" && chmod 0755 "$work/bin/sudo"
  # shellcheck disable=SC2086
  MISSING="$missing" CALLS="$work/calls" PATH="$work/bin" "$work/bin/sh" "$script" $option >"$work/out" 2>"$work/err"
  got=$?
  label="missing '$missing' $option sudo=$sudo"
  [ "$got" = "$status" ] || { echo "FAIL ($label): status $got, not $status"; fail=1; }
  if [ -n "$words" ]; then
    [ "$(wc -l <"$work/err")" = 1 ] || { echo "FAIL ($label): not one line:"; cat "$work/err"; fail=1; }
    for w in $words; do grep -q -- "$w" "$work/err" || { echo "FAIL ($label): '$w' not said"; cat "$work/err"; fail=1; }; done
  else
    [ ! -s "$work/err" ] || { echo "FAIL ($label): says something"; cat "$work/err"; fail=1; }
  fi
  if [ "$sudo" != yes ] && [ -e "$work/calls" ]; then echo "FAIL ($label): ran $(cat "$work/calls")"; fail=1; fi
done <<'CASES'
scdoc||no|1|scdoc update install --no-install-recommends root
scdoc libsdl2-dev||no|1|scdoc libsdl2-dev
lintian||no|0|
lintian|--test|no|1|lintian
xvfb cups-daemon|--test|yes|1|xvfb cups-daemon sudo
||no|0|
|--bogus|no|2|--bogus
CASES
[ "$fail" -eq 0 ] && echo "ok: install-deps.sh says what is missing and how to install it"
exit "$fail"
