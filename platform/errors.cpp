// SPDX-License-Identifier: GPL-3.0-or-later
// Raising error codes: the report of what failed and why, then the handler.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/frontend.hpp"
#include "platform/host_files.hpp"
#include "platform/printable.hpp"

namespace platform {

namespace {

ErrorHandlerFn g_handler = nullptr;
std::vector<Failure> g_scopes;
std::string g_reason;
Failure g_last;
bool g_reporting = false;
std::filesystem::path g_log;
std::string g_program = "zimbelo";

constexpr off_t kLogLimit = 1 << 20;

// The words for a code when the host gave none.
const char* Describe(ErrorCode code) {
  switch (code) {
    case ErrorCode::None: return "no error";
    case ErrorCode::InvalidArgument: return "invalid argument";
    case ErrorCode::OutOfMemory: return "out of memory";
    case ErrorCode::PrinterTimeout: return "the printer does not answer";
    case ErrorCode::PaperOut: return "out of paper";
    case ErrorCode::OsFailure: return "the system failed";
    case ErrorCode::FileNotFound: return "no such file";
    case ErrorCode::BadFileMode: return "not a file of this kind";
    case ErrorCode::FileAlreadyOpen: return "the file is already open";
    case ErrorCode::DeviceIo: return "input/output error";
    case ErrorCode::DiskFull: return "the disk is full";
    case ErrorCode::PastEnd: return "the file ends too early";
    case ErrorCode::BadFileName: return "bad file name";
    case ErrorCode::TooManyFiles: return "too many open files";
    case ErrorCode::WriteProtected: return "write-protected";
    case ErrorCode::NotReady: return "the drive is not ready";
    case ErrorCode::MediaError: return "the disk is damaged";
    case ErrorCode::RenameAcrossDrives: return "rename across drives";
    case ErrorCode::AccessDenied: return "access denied";
    case ErrorCode::PathNotFound: return "no such folder";
  }
  return "error";
}

// Appends the line to WORKDIR/zimbelo.log; a log that would pass 1 MB
// becomes zimbelo.log.1 first. A log that cannot be written is left out.
void AppendToLog(const std::string& line) {
  if (g_log.empty()) return;
  const std::filesystem::path& log = g_log;
  struct stat st {};
  if (::lstat(log.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size + off_t(line.size()) > kLogLimit) {
    std::filesystem::path older = log;
    older += ".1";
    ::rename(log.c_str(), older.c_str());
  }
  // Opened like every other file: never waiting (a named pipe without a
  // reader, a device), and only a regular file is written.
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  const ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;
  ::close(fd);
}

}  // namespace

FailureScope::FailureScope(std::string operation, std::string dos_path, std::string host_path) {
  g_scopes.push_back({ErrorCode::None, std::move(operation), std::move(dos_path), std::move(host_path), {}});
  g_reason.clear();
}

FailureScope::~FailureScope() {
  g_scopes.pop_back();
  g_reason.clear();
}

void NoteHostPath(std::string host_path) {
  if (!g_scopes.empty()) g_scopes.back().host_path = std::move(host_path);
}

void NoteReason(std::string reason) { g_reason = std::move(reason); }

const Failure& LastFailure() { return g_last; }

std::string FailureLine(const Failure& failure) {
  // DOS names are code page 437, host paths and reasons the host's: the
  // line is UTF-8 throughout, without a control character.
  std::string line = g_program + ": " + (failure.operation.empty() ? std::string("error") : failure.operation);
  const std::string dos = PrintableText(DosNameToHost(failure.dos_path));
  const std::string host = PrintableText(failure.host_path);
  if (!dos.empty()) line += " " + dos;
  if (!host.empty()) line += dos.empty() ? " " + host : " (" + host + ")";
  line += ": " + (failure.reason.empty() ? std::string(Describe(failure.code)) : PrintableText(failure.reason));
  return line + " (code " + std::to_string(int(failure.code)) + ")";
}

void ReportFailures(bool on, const std::filesystem::path& log_file, const std::string& program) {
  g_reporting = on;
  g_log = on ? log_file : std::filesystem::path();
  g_program = program;
}

void ReportLine(const std::string& line) {
  if (!g_reporting) return;
  const std::string text = line + "\n";
  std::fputs(text.c_str(), stderr);
  AppendToLog(text);
}

void InstallErrorHandler(ErrorHandlerFn handler) { g_handler = handler; }

void Raise(ErrorCode code) {
  g_last = g_scopes.empty() ? Failure{} : g_scopes.back();
  g_last.code = code;
  g_last.reason = std::move(g_reason);
  g_reason.clear();
  ReportLine(FailureLine(g_last));
  // Without a handler nothing can be repeated: the run ends.
  if (g_handler == nullptr) throw ProgramEnd{1};
  if (g_handler(code) == Outcome::Abandon) throw AbandonFunction{};
}

}  // namespace platform
