// Pictures of printed sheets as file images: one-bit PNGs of single sheets
// and PDFs at true paper size, whole or a piece at a time. Bytes in, bytes
// out; the platform stores them (platform/preview_files.hpp). The pieces
// let a long run be written sheet by sheet as the printer finishes each,
// its sheets deflated side by side (escp/deflate.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "escp/deflate.hpp"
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
// The perforations of sheet `index` of `count` on continuous paper, in its
// own rows (`rows` of them): as LayOutPreview marks them, or, in a strip,
// the part of the strip's marks that falls on the sheet.
std::vector<int> SheetPerforations(int index, int count, int rows, bool strip);

// The raster as two-bit grey rows (0 ink, 2 a dash of a perforation, 3
// paper), stride * 2 bytes each, with the perforations (rows) marked.
std::vector<std::uint8_t> GreyRows(const Raster& raster, int x_dpi, std::span<const int> perforations);

// A one-bit PNG, black ink on white, with its resolution recorded in it;
// with perforations (rows of the raster), a two-bit grey one that shows
// them. False, with the reason, for an empty raster.
bool PngImage(const Raster& raster, int x_dpi, int y_dpi, std::vector<std::uint8_t>& image, std::string& error,
              std::span<const int> perforations = {});
// A PDF with one page per raster, each the size of the sheet, and on page p
// the perforations[p] when given. False, with the reason, for no pages.
bool PdfImage(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              std::vector<std::uint8_t>& image, std::string& error,
              std::span<const std::vector<int>> perforations = {});

// ---------------------------------------------------------------- PNG pieces

// A PNG is PngHead, then the IDAT chunk of each piece of its rows
// (PngRows), then PngEnd. A picture whose height is known only at its end
// gets its header chunk again then: kPngHeaderAt bytes into the file.
constexpr std::size_t kPngHeaderAt = 8;
std::vector<std::uint8_t> PngHeaderChunk(int width, int height, bool grey);
std::vector<std::uint8_t> PngHead(int width, int height, bool grey, int x_dpi, int y_dpi);
// The raster's rows with their filter bytes, deflated: one-bit, or two-bit
// grey with the perforations marked when grey.
DeflatePiece PngRows(const Raster& raster, int x_dpi, bool grey, std::span<const int> perforations);
std::vector<std::uint8_t> PngChunk(std::string_view type, std::span<const std::uint8_t> data);
std::vector<std::uint8_t> PngEnd(const ZlibStream& rows);

// ---------------------------------------------------------------- PDF pieces

// A PDF written as it grows: PdfBegin, then masks and pages, then PdfEnd;
// each returns the bytes that follow in the file.
struct PdfFile {
  std::uint64_t size = 0;               // bytes so far
  std::vector<std::uint64_t> offsets;   // of objects 1, 2, ...
  std::vector<int> pages;               // their objects
};
std::vector<std::uint8_t> PdfBegin(PdfFile& pdf);
// An image mask of width x height pixels, 1 for ink, whose rows (packed,
// top row first) the piece holds deflated; its object number in `object`.
std::vector<std::uint8_t> PdfMask(PdfFile& pdf, int width, int height, const DeflatePiece& rows, int& object);
// The raster's rows deflated for PdfMask.
DeflatePiece MaskRows(const Raster& raster);
// Where a mask lies on its page: its top `top_row` pixel rows below the
// top of the page, each pixel 72/dpi points.
struct PlacedMask {
  int object;
  int width, height;
  std::int64_t top_row;
};
// A page of width x height units showing the masks in black over the
// perforations (pixel rows from the top) in grey.
std::vector<std::uint8_t> PdfPage(PdfFile& pdf, std::int64_t width, std::int64_t height, int x_dpi, int y_dpi,
                                  std::span<const PlacedMask> masks, std::span<const int> perforations);
std::vector<std::uint8_t> PdfEnd(PdfFile& pdf);

}  // namespace escp
