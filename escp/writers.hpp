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

// A one-bit PNG, black ink on white, with its resolution recorded in it.
// False, with the reason, for an empty raster.
bool PngImage(const Raster& raster, int x_dpi, int y_dpi, std::vector<std::uint8_t>& image, std::string& error);
// A PDF with one page per raster, each the size of the sheet. False, with
// cairo's reason, when cairo fails.
bool PdfImage(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              std::vector<std::uint8_t>& image, std::string& error);

}  // namespace escp
