// SPDX-License-Identifier: GPL-3.0-or-later
// A random-key soak of the real program, headless, on fresh starter
// workspaces. Each run types a long random key script, weighted towards
// the keys the function it is in reads, and ends with keys that lead from
// anywhere back to the main menu. After every run:
//   - the program ended by itself, with status 0, within the time limit,
//     and said nothing on standard error (no sanitizer report);
//   - outside the card area the page is the main menu of a fresh start:
//     the screen frame, the card frame, the status band, the menu;
//   - no descriptor was open when the program ended (fuzz/soak/fd_probe);
//   - nothing outside the workspace changed (HOME, the XDG folders, the
//     current and the temporary folder are fresh folders of the run);
//   - config.zmb and every card and shape file are the old file or a
//     complete new one, and no temporary file is left.
// Several runs share a workspace, so that what one run saved the next one
// reads.
//
// The ordinary test run types a few thousand keys. ZIMBELO_SOAK_SECONDS=N
// soaks for N seconds with longer scripts and reports the memory the
// program took at the start and at the end of its runs
// (fuzz/run_soak.sh); ZIMBELO_SOAK_SEED picks the random keys.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "support/run_zimbelo.hpp"

namespace {

// The text without the lines the program writes for each failure it raised
// ("zimbelo: <operation> <path>: <reason> (code N)").
std::string WithoutFailureReports(const std::string& err) {
  static const std::regex report(R"(^zimbelo: .*\(code [0-9]+\)$)");
  std::string rest;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_match(line, report)) rest += line + "\n";
  }
  return rest;
}

namespace fs = std::filesystem;
using testing_support::PageDump;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// ---------------------------------------------------------------- random keys

struct Weighted {
  const char* token;
  int weight;
};

// The keys each function reads, most of them often.
const std::vector<Weighted>& KeysOf(int function) {
  static const std::map<int, std::vector<Weighted>> keys = {
      {0, {{"ESC", 3}, {"CR", 2}, {"n", 2}, {"x", 1}, {"IDLE", 1}}},  // the main menu itself
      {1, {{"UP", 4}, {"DOWN", 4}, {"LEFT", 4}, {"RIGHT", 4}, {"CR", 4}, {"ESC", 2}, {"IDLE", 2}, {"j", 1}, {"n", 1}}},
      {2, {{"UP", 6}, {"DOWN", 6}, {"LEFT", 6}, {"RIGHT", 6}, {"UP*5", 2}, {"RIGHT*7", 2}, {"PGUP", 3}, {"PGDN", 5},
           {"CR", 8}, {"ESC", 3}, {"j", 3}, {"n", 5}, {"IDLE", 4}}},
      {3, {{"UP", 4}, {"DOWN", 4}, {"LEFT", 4}, {"RIGHT", 4}, {"DOWN*6", 1}, {"CR", 8}, {"ESC", 3}, {"\"Hallo\"", 4},
           {"a", 4}, {"\"\xc3\xa4\xc3\x9f\"", 2}, {"BS", 4}, {"ALT+65", 2}, {"ALT+200", 1}, {"ALT+7", 1}, {"IDLE", 3},
           {"TAB", 1}}},
      {4, {{"RIGHT", 4}, {"DOWN", 3}, {"LEFT", 2}, {"UP", 2}, {"CR", 10}, {"ESC", 2}, {"j", 5}, {"n", 3},
           {"\"Hans Muster\"", 3}, {"\"12345\"", 2}, {"a", 2}, {"BS", 1}}},
      {5, {{"\"karte\"", 4}, {"\"geburt\"", 3}, {"\"p-neu\"", 2}, {"\"con\"", 1}, {"\"a.b\"", 1},
           {"\"zulange99\"", 1}, {"CR", 10}, {"ESC", 2}, {"j", 4}, {"n", 4}, {"BS", 2}}},
      {6, {{"j", 2}, {"n", 6}, {"UP", 6}, {"DOWN", 6}, {"LEFT", 6}, {"RIGHT", 6}, {"RIGHT*9", 2}, {"CR", 6},
           {"ESC", 3}, {"IDLE", 4}}},
      {7, {{"F1", 3}, {"F2", 3}, {"F3", 3}, {"F4", 2}, {"F5", 2}, {"ESC", 4}, {"\"3\"", 3}, {"\"120\"", 1},
           {"\"-4\"", 1}, {"CR", 8}, {"n", 1}}},
      {8, {{"?", 6}, {"x", 3}, {"\"muster\"", 3}, {"\"..\\\\x\"", 1}, {"CR", 5}, {"ESC", 1}, {"BS", 1}}},
      {9, {{"CR", 10}, {"\"a:\\\\bilder\\\\\"", 2}, {"\"a:\\\\karten\"", 2}, {"\"x:\\\\nix\\\\\"", 1},
           {"\"a:\\\\fehlt\\\\\"", 1}, {"1", 3}, {"2", 3}, {"3", 1}, {"ESC", 1}, {"a", 1}}},
  };
  return keys.at(function);
}

// From anywhere back to the main menu: "n" answers a question, two ESC
// leave a tool and its list (or empty a typed line, which CR then ends
// empty), and the last key answers the exit question that ESC asks in the
// menu. A CR right after a single ESC would take the next picture of a
// page again.
constexpr const char* kBackToMenu = "n ESC ESC CR 1 ";
constexpr int kBackToMenuRepeats = 16;  // the address labelling has 12 lines
constexpr const char* kEndMark = "F8 ? \"soakend\" CR";
constexpr const char* kEndMarkFile = "a/soakend.hbs";

// A key script of about `keys` keys: episodes in the functions F1..F9
// (F10 now and then), each a burst of the function's keys, some ended by
// the way back to the menu. A "j" never follows ESC or F10 directly, so
// that the exit question is never answered yes (IDLE in between does not
// count: a waiting read passes over it).
std::string RandomScript(std::mt19937& rng, int keys) {
  std::ostringstream script;
  int typed = 0;
  std::string last;
  const auto put = [&](const std::string& token) {
    std::string t = token;
    if ((last == "ESC" || last == "F10") && (t == "j" || t == "J")) t = "n";
    script << t << ' ';
    if (t != "IDLE") last = t;  // a waiting read passes over IDLE to the next key
    ++typed;
  };
  while (typed < keys) {
    const int function = std::uniform_int_distribution<int>(1, 20)(rng) == 1 ? 10 : std::uniform_int_distribution<int>(1, 9)(rng);
    put("F" + std::to_string(function));
    const auto& choices = KeysOf(function == 10 ? 0 : function);
    std::vector<int> weights;
    for (const Weighted& w : choices) weights.push_back(w.weight);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    const int burst = std::uniform_int_distribution<int>(3, 60)(rng);
    for (int i = 0; i < burst; ++i) put(choices[pick(rng)].token);
    if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
      script << kBackToMenu;
      last = "1";
    }
  }
  for (int i = 0; i < kBackToMenuRepeats; ++i) script << kBackToMenu;
  // The last keys leave a mark: a capture that shows the script was read
  // to its end.
  script << kEndMark << '\n';
  return script.str();
}

// ---------------------------------------------------------------- running the program

struct ProgramRun {
  bool ended = false;   // by itself, before the time limit
  int status = -1;      // exit status; -1 when killed by a signal
  int signal = 0;
  std::string err;
  std::string open_descriptors;
  bool fd_report = false;
  long max_rss_kb = 0;              // the whole run
  long rss_early_kb = 0, rss_late_kb = 0;  // sampled in the first and the last quarter
  double seconds = 0;
  PageDump page;
};

long RssKb(pid_t pid) {
  std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// The program in a world of its own: HOME and the XDG folders below home,
// the current folder cwd, the temporary folder tmp.
ProgramRun RunProgram(const fs::path& scratch, const fs::path& ws, const std::string& keys, double limit_seconds) {
  const fs::path io = scratch / "io";
  fs::create_directories(io);
  WriteFile(io / "keys.txt", keys);
  fs::remove(io / "page.pbm");
  fs::remove(io / "fds.txt");
  std::vector<std::string> args = {ZIMBELO_BINARY, "--headless", "--workdir", ws.string(), "--keys",
                                   (io / "keys.txt").string(), "--dump", (io / "page.pbm").string(),
                                   "--printer", "file:" + (ws / "printer.prn").string()};
  const fs::path home = scratch / "home";
  std::vector<std::string> env = {
      "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / ".config").string(),
      "XDG_DATA_HOME=" + (home / ".local" / "share").string(),
      "XDG_CACHE_HOME=" + (home / ".cache").string(),
      "XDG_RUNTIME_DIR=" + (home / "run").string(),
      "TMPDIR=" + (scratch / "tmp").string(),
      "PATH=/usr/bin:/bin",
      "LD_PRELOAD=" ZIMBELO_FD_PROBE,
      "ZIMBELO_FD_REPORT=" + (io / "fds.txt").string(),
      "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1",
      "UBSAN_OPTIONS=print_stacktrace=1",
  };
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir((scratch / "cwd").c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open((io / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((io / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
    // Only what the program opens itself may be open at its end.
    ::close_range(3, ~0U, 0);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ProgramRun run;
  int status = 0;
  rusage usage{};
  std::vector<std::pair<double, long>> samples;
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == pid) {
      run.ended = true;
      run.seconds = t;
      break;
    }
    if (t > limit_seconds) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      run.seconds = t;
      break;
    }
    samples.emplace_back(t, RssKb(pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.max_rss_kb = usage.ru_maxrss;
  for (const auto& [t, kb] : samples) {
    if (t <= run.seconds / 4) run.rss_early_kb = std::max(run.rss_early_kb, kb);
    if (t >= run.seconds * 3 / 4) run.rss_late_kb = std::max(run.rss_late_kb, kb);
  }
  run.err = ReadFile(io / "err.txt");
  run.fd_report = fs::exists(io / "fds.txt");
  run.open_descriptors = ReadFile(io / "fds.txt");
  testing_support::ReadPbm(io / "page.pbm", run.page);
  return run;
}

// ---------------------------------------------------------------- what a run may change

// Every file below root, by its path: size, modification time and bytes.
using Tree = std::map<std::string, std::string>;
Tree Files(const fs::path& root, const std::vector<fs::path>& skip = {}) {
  Tree tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
    if (std::find(skip.begin(), skip.end(), it->path()) != skip.end()) {
      it.disable_recursion_pending();
      continue;
    }
    const auto time = fs::last_write_time(it->path(), ec).time_since_epoch().count();
    std::string entry = std::to_string(time) + (it->is_directory() ? " folder" : " file ");
    if (it->is_regular_file()) entry += ReadFile(it->path());
    tree[fs::relative(it->path(), root).string()] = entry;
  }
  return tree;
}

// Ten lines, each ended by CR LF.
bool WholeConfig(const std::string& text) {
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
  int lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines == 10;
}

// A shape or card file with its marker, its length and all its data.
bool WholeShapeFile(const std::string& bytes) {
  if (bytes.size() < 8 || static_cast<unsigned char>(bytes[0]) != 0xFD) return false;
  const std::size_t n = static_cast<unsigned char>(bytes[5]) | std::size_t(static_cast<unsigned char>(bytes[6])) << 8;
  return bytes.size() == 7 + n + 1 && bytes.back() == '\x1a';
}

// The files of the workspace that saving writes.
std::map<std::string, std::string> SavedFiles(const fs::path& ws) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(ws)) {
    const std::string ext = e.path().extension().string();
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && (name == "config.zmb" || ext == ".eps" || ext == ".hbs" || name.starts_with(".zimbelo-"))) {
      files[fs::relative(e.path(), ws).string()] = ReadFile(e.path());
    }
  }
  return files;
}

// The pixels outside the card area that differ between two pages.
int DifferencesOutsideCard(const PageDump& a, const PageDump& b, std::string& where) {
  int n = 0;
  for (int y = 0; y < 348; ++y) {
    for (int x = 0; x < 720; ++x) {
      if (x >= 3 && x <= 282 && y >= 2 && y <= 345) continue;
      if (a.At(x, y) != b.At(x, y)) {
        if (n++ == 0) where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return n;
}

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atol(v) : fallback;
}

// ---------------------------------------------------------------- the soak

TEST(Soak, RandomKeysLeaveTheProgramTheScreenAndTheFilesWhole) {
  const long soak_seconds = EnvNumber("ZIMBELO_SOAK_SECONDS", 0);
  const bool long_soak = soak_seconds > 0;
  const auto seed = std::uint32_t(EnvNumber("ZIMBELO_SOAK_SEED", long_soak ? long(std::random_device{}()) : 20240501));
  const int keys_per_run = int(EnvNumber("ZIMBELO_SOAK_KEYS", long_soak ? 20000 : 1000));
  const int runs_per_workspace = 3;
  const int workspaces = long_soak ? 1'000'000 : 3;  // 9,000 keys in an ordinary test run
  const double limit = long_soak ? 600 : 120;
  std::mt19937 rng(seed);
  std::cout << "soak seed " << seed << ", " << keys_per_run << " keys a run\n";

  const auto started = std::chrono::steady_clock::now();
  PageDump menu;  // the main menu of a fresh start
  long runs = 0, total_keys = 0, max_rss = 0, early_rss = 0, late_rss = 0;
  for (int w = 0; w < workspaces; ++w) {
    if (long_soak && std::chrono::steady_clock::now() - started > std::chrono::seconds(soak_seconds)) break;
    TempDir scratch;
    for (const char* folder : {"home", "cwd", "tmp", "io"}) fs::create_directories(scratch.path / folder);
    const fs::path ws = scratch.path / "ws";
    testing_support::MakeWorkspace(ws);
    if (menu.width == 0) {
      const ProgramRun fresh = RunProgram(scratch.path, ws, "IDLE\n", limit);
      ASSERT_EQ(fresh.status, 0) << fresh.err;
      ASSERT_EQ(fresh.page.width, 720);
      menu = fresh.page;
    }
    for (int r = 0; r < runs_per_workspace; ++r) {
      const std::string keys = RandomScript(rng, keys_per_run);
      fs::remove(ws / kEndMarkFile);
      const Tree outside_before = Files(scratch.path, {ws, scratch.path / "io"});
      const auto saved_before = SavedFiles(ws);
      const ProgramRun run = RunProgram(scratch.path, ws, keys, limit);
      ++runs;
      total_keys += keys_per_run;
      max_rss = std::max(max_rss, run.max_rss_kb);
      early_rss = std::max(early_rss, run.rss_early_kb);
      late_rss = std::max(late_rss, run.rss_late_kb);

      // On failure the script is kept beside the test program.
      const auto keep = [&] {
        const fs::path kept = fs::absolute("soak-failure-keys.txt");
        WriteFile(kept, keys);
        return "keys kept in " + kept.string() + " (seed " + std::to_string(seed) + ")";
      };
      ASSERT_TRUE(run.ended) << "the program did not end with its script within " << limit << " s; " << keep();
      ASSERT_EQ(run.signal, 0) << "killed by signal " << run.signal << "; " << keep() << "\n" << run.err;
      ASSERT_EQ(run.status, 0) << run.err << keep();
      // Standard error holds the reports of failures the keys ran into
      // (fault-free runs meet missing files and bad names), and nothing else.
      ASSERT_EQ(WithoutFailureReports(run.err), "") << keep();
      ASSERT_TRUE(fs::exists(ws / kEndMarkFile)) << "the script was not read to its end; " << keep();
      ASSERT_TRUE(run.fd_report) << "the descriptor probe did not report";
      EXPECT_EQ(run.open_descriptors, "") << "descriptors open at the end; " << keep();
      ASSERT_EQ(run.page.width, 720) << keep();
      std::string where;
      EXPECT_EQ(DifferencesOutsideCard(run.page, menu, where), 0)
          << "outside the card the page is not the main menu, first at " << where << "; " << keep();
      EXPECT_EQ(Files(scratch.path, {ws, scratch.path / "io"}), outside_before)
          << "a file outside the workspace changed; " << keep();
      for (const auto& [name, bytes] : SavedFiles(ws)) {
        EXPECT_FALSE(fs::path(name).filename().string().starts_with(".zimbelo-")) << name << " left; " << keep();
        const auto old = saved_before.find(name);
        if (old != saved_before.end() && old->second == bytes) continue;
        if (name == "config.zmb") {
          EXPECT_TRUE(WholeConfig(bytes)) << "config.zmb is not ten whole lines; " << keep();
        } else {
          EXPECT_TRUE(WholeShapeFile(bytes)) << name << " is not a whole file; " << keep();
        }
      }
      if (HasFailure()) return;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "soak: " << runs << " runs, " << total_keys << " keys in " << seconds << " s; memory of the program: "
            << "at most " << max_rss << " kB, " << early_rss << " kB in the first quarter of its runs, " << late_rss
            << " kB in the last\n";
  if (long_soak) {
    // Memory that grows with the keys typed shows as a late peak well above
    // the early one.
    EXPECT_LE(late_rss, early_rss + early_rss / 5 + 4096) << "the program's memory grew during its runs";
  }
}

// Text that runs to the last column covers the right edge of the screen
// frame, which the main loop then mends: here a long path shown again by
// the settings.
TEST(Soak, TextToTheLastColumnLeavesTheScreenFrameWhole) {
  TempDir scratch;
  for (const char* folder : {"home", "cwd", "tmp", "io"}) fs::create_directories(scratch.path / folder);
  const fs::path ws = scratch.path / "ws";
  testing_support::MakeWorkspace(ws);
  const ProgramRun fresh = RunProgram(scratch.path, ws, "IDLE\n", 60);
  const std::string path = "\"a:\\\\" + std::string(60, 'x') + "\\\\\"";
  const ProgramRun run = RunProgram(scratch.path, ws, "F9 " + path + " CR CR CR CR 1 F9 CR CR CR CR 1\n", 60);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.page.width, 720);
  std::string where;
  EXPECT_EQ(DifferencesOutsideCard(run.page, fresh.page, where), 0) << "first at " << where;
}

}  // namespace
