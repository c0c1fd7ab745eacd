// The printer channel. A target "file:PATH" appends every run's bytes to
// PATH, flushed after each piece.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/frontend.hpp"

namespace platform {

namespace {

int g_fd = -1;

std::string FilePath() {
  const std::string& target = CurrentHostSetup().printer;
  return target.rfind("file:", 0) == 0 ? target.substr(5) : std::string();
}

ErrorCode SendOnce(std::span<const std::uint8_t> piece) {
  if (g_fd < 0) {
    const std::string path = FilePath();
    if (path.empty()) return ErrorCode::PrinterTimeout;
    g_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_fd < 0) return ErrorCode::DeviceIo;
  }
  std::size_t done = 0;
  while (done < piece.size()) {
    const ssize_t n = ::write(g_fd, piece.data() + done, piece.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ErrorCode::DeviceIo;
    done += std::size_t(n);
  }
  return ErrorCode::None;
}

void CloseChannel() {
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
}

}  // namespace

void BeginPrintRun() { CloseChannel(); }

void SendPiece(std::span<const std::uint8_t> piece) {
  Attempt([&] { return SendOnce(piece); });
}

void EndPrintRun() { CloseChannel(); }

void AbandonPrintRun() { CloseChannel(); }

}  // namespace platform
