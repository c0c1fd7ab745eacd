# SPDX-License-Identifier: GPL-3.0-or-later
# How a shell test that cannot run says so, sourced by the tests:
#
#   cannot_run REASON...   the machine lacks a tool or a service did not
#                          start: a skip (exit 77) at a user's desk, but a
#                          failure (exit 1) under CI=true, where everything
#                          the tests need is installed and must work
#   need_tools TOOL...     cannot_run for the first TOOL not installed
#   have_tool TOOL WHAT    whether TOOL is installed, for a part of a test
#                          that needs it: where it is missing the part is
#                          left out with a note ("WHAT not tested"), except
#                          under CI=true, where that fails as cannot_run does
#   user_skip REASON...    a reason of the user's own machine that CI cannot
#                          mend either (root-only mounts, permissions that do
#                          not bind root): a skip everywhere
#
# The reason goes to standard output as "SKIP: REASON", where .ci/skips
# finds it in ctest's log.

cannot_run() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $* (CI=true: a test that cannot run fails)"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || cannot_run "$tool is not installed"
  done
}

have_tool() {
  command -v "$1" >/dev/null 2>&1 && return 0
  [ "${CI:-}" = true ] && cannot_run "$1 is not installed, so $2 cannot be tested"
  echo "NOTE: $1 is not installed; $2 not tested"
  return 1
}

user_skip() {
  echo "SKIP: $*"
  exit 77
}
