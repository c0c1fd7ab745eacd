// Pictures of printed sheets as file images: one-bit PNGs of single sheets
// and a PDF of a whole printout at true paper size. Bytes in, bytes out;
// the platform stores them (platform/preview_files.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "escp/model.hpp"
#include "escp/render.hpp"

namespace escp {

// The resolution previews are rendered at.
constexpr int kPreviewDpi = 360;
// Continuous paper, a banner of many feet, is previewed at half that:
// still a pixel for every dot of its grid, at a quarter of the pixels.
constexpr int kContinuousPreviewDpi = 180;

// Perforations of continuous paper are marked as grey dashes this many
// pixels thick across the sheet, centred on the row where one sheet ends
// and the next begins; the ink stays black over them.
constexpr int kPerforationRows = 3;

// The pages of a preview: the rendered sheets as they are, or, on
// continuous paper, with the perforations marked where the paper goes on
// across them (the bottom of every sheet but the last, the top of every
// sheet but the first); with strip, the sheets one long page instead,
// marked at every perforation.
struct PreviewPages {
  std::vector<Raster> pages;
  std::vector<std::vector<int>> perforations;  // rows, for each page
  SheetSize page_size{};
};
PreviewPages LayOutPreview(std::vector<Raster> sheets, const SheetSize& sheet, bool strip);

// The raster as two-bit grey rows (0 ink, 2 a dash of a perforation, 3
// paper), stride * 2 bytes each, with the perforations (rows) marked.
std::vector<std::uint8_t> GreyRows(const Raster& raster, int x_dpi, std::span<const int> perforations);

// A one-bit PNG, black ink on white, with its resolution recorded in it;
// with perforations (rows of the raster), a two-bit grey one that shows
// them. False, with the reason, for an empty raster.
bool PngImage(const Raster& raster, int x_dpi, int y_dpi, std::vector<std::uint8_t>& image, std::string& error,
              std::span<const int> perforations = {});
// A PDF with one page per raster, each the size of the sheet, and on page p
// the perforations[p] when given. False, with cairo's reason, when cairo
// fails.
bool PdfImage(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              std::vector<std::uint8_t>& image, std::string& error,
              std::span<const std::vector<int>> perforations = {});

}  // namespace escp
