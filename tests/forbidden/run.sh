#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers above the platform, and the printer model below it, cannot reach
# the host: a file that does fails to compile with the name of the platform
# operation to use, one case for every name screen/forbidden.hpp refuses;
# every file of the designer's layers includes the header, and every file of
# escp/ and escp/web/ compiles under it as its build takes it (first, by
# -include).
# Usage: run.sh CXX SOURCE_DIR
set -u
cxx=$1 src=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | a use of it in a designer file. The message must end in __not_NAME.
cases=(
  'fopen|std::fopen("bild1.shp", "rb");'
  'freopen|std::freopen("bild1.shp", "rb", nullptr);'
  'tmpfile|std::tmpfile();'
  'open|::open("bild1.shp", O_RDONLY);'
  'creat|::creat("bild1.shp", 0644);'
  'rename|std::rename("neu.eps", "alt.eps");'
  'ifstream|std::ifstream in("bild1.shp");'
  'ofstream|std::ofstream out("bild1.shp");'
  'fstream|std::fstream both("bild1.shp");'
  'filesystem|(void)std::filesystem::exists("bild1.shp");'
  'opendir|(void)::opendir(".");'
  'mkdir|::mkdir("karten", 0755);'
  'rmdir|::rmdir("karten");'
  'remove|std::remove("bild1.shp");'
  'unlink|::unlink("bild1.shp");'
  'unlinkat|::unlinkat(AT_FDCWD, "bild1.shp", 0);'
  'FILE|FILE* file = nullptr; (void)file;'
  'fdopen|(void)::fdopen(1, "w");'
  'fread|char b[4]; (void)std::fread(b, 1, 4, nullptr);'
  'fgets|char b[4]; (void)std::fgets(b, 4, nullptr);'
  'fwrite|(void)std::fwrite("x", 1, 1, nullptr);'
  'fclose|(void)std::fclose(nullptr);'
  'write|(void)::write(2, "x", 1);'
  'pwrite|(void)::pwrite(2, "x", 1, 0);'
  'stat|(void)::stat("bild1.shp", nullptr);'
  'lstat|(void)::lstat("bild1.shp", nullptr);'
  'access|(void)::access("bild1.shp", R_OK);'
  'mkstemp|char name[] = "neuXXXXXX"; (void)::mkstemp(name);'
  'tmpnam|char name[64]; (void)std::tmpnam(name);'
  'chdir|(void)::chdir("/");'
  'getcwd|char b[64]; (void)::getcwd(b, sizeof b);'
  'getenv|(void)std::getenv("HOME");'
  'secure_getenv|(void)::secure_getenv("HOME");'
  'setenv|::setenv("HOME", "/", 1);'
  'system|(void)std::system("lp druck/0001.prn");'
  'popen|(void)popen("lp", "w");'
  'exit|std::exit(1);'
  '_Exit|std::_Exit(1);'
  'quick_exit|std::quick_exit(1);'
  'abort|std::abort();'
  'fork|(void)::fork();'
  'vfork|(void)::vfork();'
  'execv|(void)::execv("/usr/bin/lp", nullptr);'
  'execvp|(void)::execvp("lp", nullptr);'
  'execve|(void)::execve("/usr/bin/lp", nullptr, nullptr);'
  'execl|(void)::execl("/usr/bin/lp", "lp", nullptr);'
  'execlp|(void)::execlp("lp", "lp", nullptr);'
  'time|(void)std::time(nullptr);'
  'clock|(void)std::clock();'
  'localtime|std::time_t t = 0; (void)std::localtime(&t);'
  'gmtime|std::time_t t = 0; (void)std::gmtime(&t);'
  'mktime|std::tm tm{}; (void)std::mktime(&tm);'
  'system_clock|(void)std::chrono::system_clock::now();'
  'steady_clock|(void)std::chrono::steady_clock::now();'
  'high_resolution_clock|(void)std::chrono::high_resolution_clock::now();'
  'sleep_for|std::this_thread::sleep_for(std::chrono::milliseconds(100));'
  'sleep_until|std::this_thread::sleep_until(std::chrono::file_clock::now());'
  'sleep|(void)::sleep(1);'
  'usleep|(void)::usleep(1000);'
  'nanosleep|(void)::nanosleep(nullptr, nullptr);'
  'cout|std::cout << "Hallo\n";'
  'cerr|std::cerr << "Hallo\n";'
  'clog|std::clog << "Hallo\n";'
  'printf|std::printf("Hallo\n");'
  'fprintf|std::fprintf(nullptr, "Hallo\n");'
  'puts|std::puts("Hallo");'
  'fputs|std::fputs("Hallo", nullptr);'
  'perror|std::perror("Hallo");'
  'putchar|std::putchar(65);'
  'cin|int n = 0; std::cin >> n;'
  'getchar|(void)std::getchar();'
  'stdin|(void)stdin;'
  'stdout|(void)stdout;'
  'stderr|(void)stderr;'
  'SDL_Delay|SDL_Delay(10);'
)

# A designer file: the layer's chief header, a standard header after it as
# the designer's files have them, then the use.
designer_file() {
  printf '#include "screen/ui.hpp"\n\n#include <string>\n'
  [[ $1 == SDL_* ]] && printf '#include <SDL2/SDL.h>\n'
  printf 'void ReachTheHost() {\n  %s\n}\n' "$2"
}
designer_file none 'platform::TextScreenLine("ok");' >"$work/none.cpp"
for c in "${cases[@]}"; do
  designer_file "${c%%|*}" "${c#*|}" >"$work/${c%%|*}.cpp"
done
# A printer model file that writes its own PNG, taking the header as escp's
# build does.
printf '#include <cstdint>\nvoid Save() { std::fopen("x.png", "wb"); }\n' >"$work/escp_fopen.cpp"

# The compiler runs for all cases side by side, a few at a time.
compile() {
  local name=$1 extra=()
  [[ $name == escp_* ]] && extra=(-include "$src/screen/forbidden.hpp")
  "$cxx" -std=c++20 -fsyntax-only -I"$src" "${extra[@]}" "$work/$name.cpp" >"$work/$name.out" 2>&1
  echo $? >"$work/$name.status"
}
export -f compile
export cxx src work
printf '%s\n' none escp_fopen "${cases[@]%%|*}" | xargs -P 8 -I{} bash -c 'compile "$1"' _ {}

[[ $(<"$work/none.status") == 0 ]] || fail "the file that keeps the rules does not compile: $(<"$work/none.out")"
for name in "${cases[@]%%|*}" escp_fopen; do
  expected="__not_${name#escp_}"
  if [[ $(<"$work/$name.status") == 0 ]]; then
    fail "$name compiled"
  elif ! grep -q -- "$expected\\b" "$work/$name.out"; then
    fail "$name failed without naming $expected:"$'\n'"$(head -20 "$work/$name.out")"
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

# Nothing above the platform receives a host path: no platform header that
# a designer file reaches (the entry points aside) names std::filesystem.
designer_files=$(ls screen/*.?pp config/*.?pp pictures/*.?pp lettering/*.?pp cards/*.?pp printing/*.?pp shell/*.?pp |
                 grep -vx 'shell/main.cpp\|shell/web_main.cpp')
headers=$(sed -n 's/^#include "\(platform\/[^"]*\)".*/\1/p' $designer_files | sort -u)
for _ in 1 2 3; do  # and the platform headers those include
  headers=$( (echo "$headers"; sed -n 's/^#include "\(platform\/[^"]*\)".*/\1/p' $headers) | sort -u)
done
for header in $headers; do
  if grep -q 'filesystem' "$header"; then
    fail "$header, which the layers above the platform include, hands them host paths (std::filesystem)"
  fi
done

# The printer model's own files keep the rules as its build compiles them.
for file in escp/*.cpp escp/web/*.cpp; do
  out=$("$cxx" -std=c++20 -fsyntax-only -I"$src" -include "$src/screen/forbidden.hpp" "$file" 2>&1) ||
    fail "$file does not compile under screen/forbidden.hpp:"$'\n'"$(head -20 <<<"$out")"
done

[[ $failures -eq 0 ]] && echo "forbidden symbols: all $((${#cases[@]} + 1)) rule breakers refused"
exit $((failures > 0))
