#include "screen/shared.hpp"

namespace screen {

namespace {
SharedArrays g_shared;
}

SharedArrays& Shared() { return g_shared; }

void CreateSharedArrays() { g_shared = SharedArrays{}; }

}  // namespace screen
