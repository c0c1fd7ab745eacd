// The printer model of the print preview: any bytes as an ESC/P stream for
// a 9-pin or a 24-pin printer (the first byte chooses printer, paper and
// the adjacent dot rule, the second how the stream is cut into pieces).
// The stream fed whole and fed in pieces must print the same dots; the
// first printed sheet is rendered and reduced for the screen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "escp/model.hpp"
#include "escp/render.hpp"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

bool SameDots(const escp::Printout& a, const escp::Printout& b) {
  if (a.pages.size() != b.pages.size()) return false;
  for (std::size_t i = 0; i < a.pages.size(); ++i) {
    const auto& da = a.pages[i].dots;
    const auto& db = b.pages[i].dots;
    if (da.size() != db.size()) return false;
    for (std::size_t k = 0; k < da.size(); ++k) {
      if (da[k].x != db[k].x || da[k].y != db[k].y) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t choice = data[0];
  const std::size_t piece = 1 + data[1] % 97;
  const std::span<const std::uint8_t> stream(data + 2, size - 2);

  escp::Setup setup;
  setup.model = (choice & 1) != 0 ? escp::Model::Pins24 : escp::Model::Pins9;
  setup.paper = static_cast<escp::Paper>((choice >> 1) % 3);
  setup.adjacent_dot_rule = (choice & 8) != 0;

  const escp::Printout whole = escp::Interpret(stream, setup);
  escp::Printer printer = escp::PowerOn(setup);
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    escp::Feed(printer, stream.subspan(at, std::min(piece, stream.size() - at)));
  }
  const escp::Printout pieces = escp::Finish(printer);
  if (!SameDots(whole, pieces)) Broken("the stream cut into pieces prints other dots than the whole stream");

  for (const escp::Page& page : whole.pages) {
    for (const escp::Dot& dot : page.dots) {
      if (dot.x >= whole.sheet.width || dot.y >= whole.sheet.height) {  // unsigned: never left of or above it
        Broken("a dot off its sheet");
      }
    }
  }
  if (!whole.pages.empty()) {
    const escp::RenderOptions options{60, 60, (choice & 16) != 0 ? escp::DotShape::Round : escp::DotShape::Cell};
    const escp::Raster sheet = escp::RenderPage(whole, whole.pages.front(), options);
    const escp::Raster reduced = escp::ReduceForScreen(sheet, options.x_dpi, options.y_dpi);
    if (reduced.width > escp::kPreviewWidth || reduced.height > escp::kPreviewHeight) {
      Broken("a reduced sheet larger than the work area");
    }
  }
  return 0;
}
