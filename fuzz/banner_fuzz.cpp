// Banner text: any bytes after a choice byte as the text of zimbelo-banner
// (UTF-8 turned into code page 437), set in a small font of its own and sent
// to a stand-in printer. A text over the banner's bound is refused; the
// fuzzer sets texts of at most kSetCharacters characters, whose dots take a
// few milliseconds to print; longer ones are planned only.
#include "fuzz_support.hpp"
#include "platform/printer_channel.hpp"
#include "printing/banner.hpp"
#include "programs/common/cp437.hpp"

namespace {

constexpr std::size_t kSetCharacters = 3;

// 8 rows, one byte a row; each code has its own pattern and width (some
// none: a text of them has no ink).
const printing::BannerFont& SmallFont() {
  static const printing::BannerFont font = [] {
    printing::BannerFont f;
    f.height = 8;
    f.row_bytes = 1;
    f.records.resize(256 * 8);
    for (int c = 0; c < 256; ++c) {
      for (int r = 0; r < 8; ++r) f.records[std::size_t(c * 8 + r)] = std::uint8_t((c * 37 + r * 73) % 251);
      f.widths[std::size_t(c)] = c % 10;
    }
    return f;
  }();
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Fresh();
  fuzzing::Input in{{data, size}};
  const std::uint8_t choice = in.Byte();
  const auto rest = in.Take(size);
  int missing = 0;
  const std::string text =
      content::Utf8ToCp437(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()), missing);
  printing::BannerOptions options;
  options.pins = (choice & 1) != 0 ? platform::PrinterPins::TwentyFour : platform::PrinterPins::Nine;
  options.frame = (choice & 2) != 0;
  if ((choice & 4) != 0) {
    printing::CardPicture picture{8, 4, std::vector<std::uint8_t>(32, 0)};
    for (std::size_t i = 0; i < 32; i += 3) picture.ink[i] = 1;
    options.end_picture = picture;
  }
  // Past the bound: refused, whatever the text.
  std::string longer = text;
  while (longer.size() <= printing::kMaxBannerCharacters) longer += text.empty() ? std::string("A") : text;
  fuzzing::Check(!printing::PlanBanner(longer, SmallFont(), options), "a text over the bound was planned");
  fuzzing::Check(!printing::ComposeBanner(longer, SmallFont(), options), "a text over the bound was set");

  const std::optional<printing::BannerPlan> plan = printing::PlanBanner(text, SmallFont(), options);
  if (!plan) return 0;
  const printing::BannerLayout& layout = plan->layout;
  fuzzing::Check(plan->columns > 0 && plan->rows > 0, "an empty banner");
  fuzzing::Check(layout.letter_rows.size() <= text.size(), "more letter starts than letters");
  for (const int row : layout.letter_rows) {
    fuzzing::Check(row >= layout.text_row && row <= layout.text_row + layout.text_rows, "a letter outside its text");
  }
  if (text.size() > kSetCharacters) return 0;
  std::vector<std::uint8_t> sent;
  platform::UsePrinterDouble([&](std::span<const std::uint8_t> piece) {
    sent.insert(sent.end(), piece.begin(), piece.end());
    return platform::ErrorCode::None;
  });
  const fuzzing::End end = fuzzing::Run([&] { printing::PrintBanner(*plan); });
  platform::UsePrinterDouble(nullptr);
  fuzzing::Check(end == fuzzing::End::Done, "printing a banner to a ready printer failed");
  fuzzing::Check(!sent.empty() && sent.back() == 0x0C, "a banner run that does not end with its form feed");
  return 0;
}
