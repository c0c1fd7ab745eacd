#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file carries the licence's SPDX line near its top: the C++,
# scripts, CMake files and the web page of every folder of the sources.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
line='SPDX-License-Identifier: GPL-3.0-or-later'
missing=()
while IFS= read -r file; do
  head -3 "$file" | grep -qF "$line" || missing+=("${file#"$root"/}")
done < <(find "$root" \( -path "$root/build*" -o -path "$root/.git" -o -path "$root/tests/data" -o -path "$root/tests/golden" \) -prune -o \
           -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.sh' -o -name '*.py' -o -name '*.js' \
           -o -name '*.cmake' -o -name CMakeLists.txt -o -name '*.html' \) -print
         printf '%s\n' "$root/.ci/run" "$root/.ci/skips" "$root/.ci/readme_test_command" "$root/tools/check-layers")
if [ "${#missing[@]}" -gt 0 ]; then
  printf 'FAIL: no "%s" in the first three lines of:\n' "$line"
  printf '  %s\n' "${missing[@]}"
  echo "(the first line, or the second after a #! line: // $line, or # $line in scripts and CMake files)"
  exit 1
fi
echo PASS
