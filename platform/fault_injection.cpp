// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fault_injection.hpp"

#include <array>

namespace platform::faults {

namespace {

struct Fault {
  Kind kind;
  int nth;
  ErrorCode code;
};

bool g_watching = false;
bool g_skip_listings = false;
std::vector<Step> g_steps;
std::vector<Fault> g_faults;
// One slot per Kind, indexed by its value; a fourth Kind needs a larger array.
std::array<int, 3> g_counts{};

}  // namespace

void Watch() {
  g_watching = true;
  g_steps.clear();
  g_faults.clear();
  g_counts.fill(0);
}

// Call this after Watch, which clears faults set earlier.
void FailAt(Kind kind, int nth, ErrorCode code) { g_faults.push_back({kind, nth, code}); }

void Stop() {
  g_watching = false;
  g_steps.clear();
  g_faults.clear();
  g_counts.fill(0);
}

const std::vector<Step>& Steps() { return g_steps; }
int Count(Kind kind) { return g_counts[std::size_t(kind)]; }

// Neither Watch nor Stop resets this switch; it holds until set back.
void SkipListingWrites(bool skip) { g_skip_listings = skip; }
bool ListingWritesSkipped() { return g_skip_listings; }

bool Watching() { return g_watching; }

ErrorCode Note(Kind kind, std::string what) {
  const int n = ++g_counts[std::size_t(kind)];
  ErrorCode code = ErrorCode::None;
  // The loop runs on after a match, so of two faults for the same try the later added wins. With
  // nth 2, the first try (n = 1) passes.
  for (const Fault& f : g_faults) {
    if (f.kind == kind && n == f.nth) code = f.code;
  }
  g_steps.push_back({kind, std::move(what), code});
  return code;
}

}  // namespace platform::faults
