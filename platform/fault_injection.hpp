// SPDX-License-Identifier: GPL-3.0-or-later
// A switch for tests: makes a chosen file, listing or printer operation of
// the platform layer fail with a chosen code, and notes every operation
// tried, so that a test sees which steps ran and which were repeated. Only
// tests include this header; the program never turns the switch on, and
// while it is off every operation runs as it always does.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace platform::faults {

enum class Kind { File, Listing, Printer };

// One try of an operation.
struct Step {
  Kind kind = Kind::File;
  std::string what;                    // the operation and its arguments
  ErrorCode failed = ErrorCode::None;  // the code this try was failed with
  bool operator==(const Step&) const = default;
};

// Starts noting: every try of an operation from now on is a Step, and the
// tries of each kind are counted from 1.
void Watch();
// The nth try of kind (counted since Watch) fails with code instead of
// running. Several faults may be set; each hits once.
void FailAt(Kind kind, int nth, ErrorCode code);
// Stops noting, forgets the steps and the faults.
void Stop();
const std::vector<Step>& Steps();
// Tries of kind since Watch.
int Count(Kind kind);

// While set, a directory listing writes nothing, as a directory command
// that ends without writing: the listing file on the disk is read as it is.
void SkipListingWrites(bool skip);
bool ListingWritesSkipped();

// ---------------------------------------------------------------- for the platform layer

bool Watching();
ErrorCode Note(Kind kind, std::string what);

// Called at the start of every try of an operation; the code the try is
// to fail with, None when it runs. describe() is called only while a test
// watches.
template <class Describe>
ErrorCode Injected(Kind kind, Describe&& describe) {
  return Watching() ? Note(kind, describe()) : ErrorCode::None;
}

}  // namespace platform::faults
