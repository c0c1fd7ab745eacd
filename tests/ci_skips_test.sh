#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A test that cannot run is a skip at a user's desk but a failure under
# CI=true: the window test with an Xvfb that does not start (a stand-in
# first on PATH) exits 77 without CI and 1 with CI=true, and one missing
# tool does the same (for a part of a test: a note, or under CI a
# failure); .ci/skips counts a ctest run's skips and gives each one's
# reason.
set -u
ZIMBELO="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

mkdir "$work/bin"
printf '#!/bin/sh\necho "_XSERVTransMakeAllCOTSServerListeners: server already running" >&2\nexit 1\n' \
  >"$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
for ci in "" true; do
  out="$(env CI="$ci" PATH="$work/bin:$PATH" bash "$HERE/window_test.sh" "$ZIMBELO" 2>&1)"
  status=$?
  want=77 && [ "$ci" = true ] && want=1
  [ "$status" = "$want" ] || fail "CI='$ci', Xvfb not starting: exit $status, not $want: $out"
  grep -q "Xvfb did not start" <<<"$out" || fail "CI='$ci': the reason is not given: $out"
done

# One tool missing: need_tools in a script of its own.
cat >"$work/needs.sh" <<END
. "$HERE/support/skip.sh"
need_tools sh zimbelo-no-such-tool
echo ran
END
for ci in "" true; do
  out="$(env CI="$ci" bash "$work/needs.sh" 2>&1)"
  status=$?
  want=77 && [ "$ci" = true ] && want=1
  [ "$status" = "$want" ] || fail "CI='$ci', a tool missing: exit $status, not $want: $out"
  grep -q "zimbelo-no-such-tool is not installed" <<<"$out" || fail "CI='$ci': no reason for the missing tool: $out"
done
# A part of a test that needs a tool: left out with a note at a desk, a
# failure under CI=true.
cat >"$work/part.sh" <<END
. "$HERE/support/skip.sh"
if have_tool zimbelo-no-such-tool "the part"; then echo "ran the part"; fi
echo "went on"
END
out="$(env CI= bash "$work/part.sh" 2>&1)"
[ $? = 0 ] && grep -q "NOTE: zimbelo-no-such-tool is not installed; the part not tested" <<<"$out" &&
  grep -q "went on" <<<"$out" || fail "have_tool without CI: $out"
out="$(env CI=true bash "$work/part.sh" 2>&1)"
[ $? = 1 ] && ! grep -q "went on" <<<"$out" || fail "have_tool under CI=true does not fail: $out"

# A reason of the user's own stays a skip under CI=true.
out="$(env CI=true bash -c ". '$HERE/support/skip.sh'; user_skip permissions do not bind root" 2>&1)"
[ $? = 77 ] || fail "user_skip under CI=true is not a skip: $out"

# .ci/skips over a ctest run with a shell skip, a GoogleTest-style skip and
# a test that passes.
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.20)
project(skips NONE)
enable_testing()
add_test(NAME shell_skip COMMAND sh -c "echo 'SKIP: Xvfb did not start'; exit 77")
set_tests_properties(shell_skip PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME gtest_skip COMMAND sh -c "echo 'x.cpp:1: Skipped'; echo 'permissions do not bind root'; echo '[  SKIPPED ] A.B'")
set_tests_properties(gtest_skip PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME passes COMMAND true)
END
cmake -S "$work/project" -B "$work/project/build" >/dev/null 2>&1 || fail "the ctest project does not configure"
(cd "$work/project/build" && ctest) >"$work/ctest.out" 2>&1
said="$(bash "$HERE/../.ci/skips" "$work/ctest.out" "$work/project/build")"
expected="2 test(s) skipped
  shell_skip: Xvfb did not start
  gtest_skip: permissions do not bind root"
[ "$said" = "$expected" ] || fail ".ci/skips says:
$said
not:
$expected"

[ "$fails" = 0 ] || exit 1
echo "PASS"
