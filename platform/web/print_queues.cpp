// The web build has no print system: a print queue target finds no queue
// ready, as a queue that is not there.
#include "platform/printer_channel.hpp"

namespace platform {

namespace queue {
ErrorCode Send(const std::string&, std::span<const std::uint8_t>) { return ErrorCode::PrinterTimeout; }
ErrorCode Finish() { return ErrorCode::None; }
void Cancel() {}
}  // namespace queue

namespace sheets {
ErrorCode AskRoute(const std::string&, QueueRoute&) { return ErrorCode::PrinterTimeout; }
ErrorCode SendJob(const std::string&, std::span<const std::uint8_t>, PrinterPins) { return ErrorCode::PrinterTimeout; }
ErrorCode SendPdf(const std::string&, const Sheets&) { return ErrorCode::PrinterTimeout; }
ErrorCode QueueMargins(const std::string&, SheetMargins&) { return ErrorCode::PrinterTimeout; }
}  // namespace sheets

}  // namespace platform
