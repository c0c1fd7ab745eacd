#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's two commands, as CI and new users take them: the first
# installs with tools/install-deps.sh alone (what building and running
# need), the test command, which CI runs from the README, with --test.
set -u
src="$(cd "$(dirname "$0")/.." && pwd)"
fail=0
test_command="$("$src/.ci/readme_test_command" "$src/README.md")"
[ "$(printf '%s\n' "$test_command" | grep -c .)" = 1 ] ||
  { echo "FAIL: CI finds no single test command in the README: '$test_command'"; fail=1; }
case "$test_command" in
  "tools/install-deps.sh --test && "*ctest*) ;;
  *) echo "FAIL: the test command does not install with --test and run ctest: $test_command"; fail=1 ;;
esac
first="$(sed -n '/^Install what building and running need/,/^```$/{/^tools\/install-deps\.sh /p}' "$src/README.md")"
case "$first" in
  "tools/install-deps.sh && "*) ;;
  *) echo "FAIL: the first command does not install with tools/install-deps.sh alone: '$first'"; fail=1 ;;
esac
[ "$fail" -eq 0 ] && echo "ok: the README's two commands"
exit "$fail"
