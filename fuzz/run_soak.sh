#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fuzz/run_soak.sh BUILD [SECONDS] [SEED]
#
# The random-key soak of tests/soak_test.cpp for SECONDS (default 3600)
# with long scripts (20,000 keys a run; ZIMBELO_SOAK_KEYS changes it), on
# the program of BUILD. Prints the seed, the runs and keys typed, and the
# memory the program took early and late in its runs; fails when an
# invariant breaks (the keys of the failing run are kept beside the test
# program as soak-failure-keys.txt) or the memory grew. SEED repeats a
# soak.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD [SECONDS] [SEED]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
export ZIMBELO_SOAK_SECONDS="${2:-3600}"
[ $# -ge 3 ] && export ZIMBELO_SOAK_SEED="$3"
cd "$build"
exec "$build/tests/zimbelo_tests" --gtest_filter='Soak.*'
