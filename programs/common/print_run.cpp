#include "programs/common/print_run.hpp"

#include <cstdlib>
#include <filesystem>

#include "platform/frontend.hpp"
#include "platform/platform.hpp"
#include "platform/printer_channel.hpp"
#include "platform/workspace.hpp"
#include "printing/printing.hpp"

namespace programs {

namespace {

platform::ErrorCode g_fault = platform::ErrorCode::None;

platform::Outcome GiveUp(platform::ErrorCode code) {
  g_fault = code;
  return platform::Outcome::Abandon;
}

std::string FaultText(platform::ErrorCode code, bool preview) {
  using platform::ErrorCode;
  if (code == ErrorCode::PaperOut) return "the printer is out of paper";
  if (preview) return "the print preview cannot be written (is the folder writable, the disk full?)";
  if (code == ErrorCode::DeviceIo) return "the printer reports an error";
  return "the printer is not ready (switched off, offline or missing?)";
}

}  // namespace

bool UsePrintTarget(const std::optional<std::string>& workdir, const std::optional<std::string>& printer,
                    PrintTarget& target, std::string& error) {
  std::error_code ec;
  std::filesystem::path dir = workdir ? std::filesystem::path(*workdir) : platform::DefaultWorkspace();
  if (workdir && !std::filesystem::is_directory(dir, ec)) {
    error = "--workdir " + *workdir + " is not a folder";
    return false;
  }
  dir = std::filesystem::absolute(dir, ec);
  target.workdir = dir.string();
  target.printer = printer.value_or("preview:" + (dir / "druck").string());
  const platform::PrinterTarget parsed = platform::ParsePrinterTarget(target.printer);
  if (parsed.kind == platform::PrinterKind::None) {
    error = "unknown printer target '" + target.printer + "' (use preview:DIR, file:PATH, device:PATH or cups:QUEUE)";
    return false;
  }
  target.preview = parsed.kind == platform::PrinterKind::Preview;
  platform::HostSetup setup;
  setup.workdir = dir;
  setup.printer = target.printer;
  platform::UseHostSetup(setup);
  return true;
}

bool RunPrint(const std::function<void()>& print, std::string& error) {
  g_fault = platform::ErrorCode::None;
  platform::InstallErrorHandler(GiveUp);
  try {
    print();
  } catch (const platform::AbandonFunction&) {
    platform::AbandonPrintRun();
    const bool preview = platform::ParsePrinterTarget(platform::CurrentHostSetup().printer).kind ==
                         platform::PrinterKind::Preview;
    error = FaultText(g_fault, preview);
    return false;
  }
  return true;
}

bool MarginBlanks(const std::string& answer, std::string& margin) {
  char* end = nullptr;
  std::strtod(answer.c_str(), &end);
  if (answer.empty() || end == answer.c_str() || *end != '\0') return false;
  margin = printing::MarginText(answer);
  return true;
}

}  // namespace programs
