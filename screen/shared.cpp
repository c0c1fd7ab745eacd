// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/shared.hpp"

#include "screen/ui.hpp"

namespace screen {

namespace {
SharedArrays g_shared;
}

SharedArrays& Shared() { return g_shared; }

// The index is not checked; it must lie in 0..10.
std::string& ConfigEntry(int index) { return g_shared.ConfigEntries[std::size_t(index)]; }

// Assigns in place, so references from Shared() stay valid.
void CreateSharedArrays() { g_shared = SharedArrays{}; }

}  // namespace screen
