// The sender file of zimbelo-serie: any bytes. Every answer fits its line
// or is a problem, and nothing a message says holds a control character or
// is not UTF-8.
#include "cards/series.hpp"
#include "fuzz_support.hpp"
#include "platform/printable.hpp"

namespace {

void CheckClean(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    fuzzing::Check(platform::PrintableText(line) == line, "a message with a control character or not UTF-8");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Fresh();
  const cards::SenderFile sender = cards::ReadSenderFile(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckClean(sender.problems);
  CheckClean(sender.notes);
  if (!sender.problems.empty()) return 0;
  // What passes fits the lines of the designer's labelling.
  for (int i = 0; i < cards::kSenderAnswers; ++i) {
    fuzzing::Check(sender.answers[std::size_t(i)].size() <=
                       cards::AnswerRoom(cards::AddressBlock::Sender, sender.answers, i),
                   "an answer longer than its line passed");
  }
  return 0;
}
