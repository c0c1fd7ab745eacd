#include "platform/platform.hpp"

namespace platform {

namespace {
ErrorHandlerFn g_handler = nullptr;
}

void InstallErrorHandler(ErrorHandlerFn handler) { g_handler = handler; }

void Raise(ErrorCode code) {
  // Without a handler nothing can be repeated: the run ends.
  if (g_handler == nullptr) throw ProgramEnd{1};
  if (g_handler(code) == Outcome::Abandon) throw AbandonFunction{};
}

}  // namespace platform
