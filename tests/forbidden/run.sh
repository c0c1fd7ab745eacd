#!/bin/bash
# The layers above the platform cannot reach the host: a file that does
# fails to compile with the name of the platform operation to use, every
# file of those layers includes the forbidden-symbols header, and the
# printer model below the platform touches no file either.
# Usage: run.sh CXX SOURCE_DIR
set -u
cxx=$1 src=$2
here=$src/tests/forbidden
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

compile() { "$cxx" -std=c++20 -fsyntax-only -I"$src" -D"$1" "$here/breaks_the_rule.cpp" 2>&1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case | what the message must name
cases=(
  "CASE_FOPEN|use_platform_OpenFile__not_fopen"
  "CASE_OPEN|use_platform_OpenFile__not_open"
  "CASE_IFSTREAM|use_platform_OpenFile__not_ifstream"
  "CASE_FILESYSTEM|use_platform_OpenFile_FileExists_WriteListing__not_filesystem"
  "CASE_GETENV|use_platform_CurrentHostSetup__not_getenv"
  "CASE_SYSTEM|use_platform_BeginPrintRun_SendPiece__not_system"
  "CASE_POPEN|use_platform_BeginPrintRun_SendPiece__not_popen"
  "CASE_EXIT|throw_platform_ProgramEnd__not_exit"
  "CASE_COUT|use_platform_TextScreenLine__not_cout"
  "CASE_PRINTF|use_platform_TextScreenLine__not_printf"
  "CASE_SDL|use_platform_Pause__not_SDL_Delay"
)
# The compiler runs for all cases side by side.
for name in CASE_NONE "${cases[@]%%|*}"; do
  (compile "$name" >"$work/$name.out"; echo $? >"$work/$name.status") &
done
wait
[[ $(<"$work/CASE_NONE.status") == 0 ]] ||
  fail "the file that keeps the rule does not compile: $(<"$work/CASE_NONE.out")"
for c in "${cases[@]}"; do
  name=${c%%|*} expected=${c#*|}
  if [[ $(<"$work/$name.status") == 0 ]]; then
    fail "$name compiled"
  elif ! grep -q "$expected" "$work/$name.out"; then
    fail "$name failed without naming $expected:"$'\n'"$(<"$work/$name.out")"
  fi
done

# Every file of the designer's layers reaches screen/forbidden.hpp through
# the headers it includes.
declare -A reaches
reaches_forbidden() {
  local file=$1
  [[ $file == screen/forbidden.hpp ]] && return 0
  [[ -n ${reaches[$file]+x} ]] && return "${reaches[$file]}"
  reaches[$file]=1
  local inc
  for inc in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$src/$file"); do
    [[ -f $src/$inc ]] || continue
    if reaches_forbidden "$inc"; then reaches[$file]=0; return 0; fi
  done
  return 1
}
cd "$src" || exit 1
for file in $(ls screen/*.cpp config/*.cpp pictures/*.cpp lettering/*.cpp cards/*.cpp printing/*.cpp shell/*.cpp); do
  reaches_forbidden "$file" || fail "$file does not include its layer's chief header"
done

# The printer model is pure: bytes in, bytes out.
if hits=$(grep -nwE 'fopen|open|filesystem|ifstream|ofstream|fstream|getenv|system|popen|exit|cout|cerr|printf|fprintf' escp/*.cpp escp/*.hpp); then
  fail "escp/ reaches the host:"$'\n'"$hits"
fi

[[ $failures -eq 0 ]] && echo "forbidden symbols: all ${#cases[@]} rule breakers refused"
exit $((failures > 0))
