// Host output of the printer model: PNG pictures of sheets, a PDF of a whole
// printout at true paper size, and the preview of a print run. These write
// files on the host directly, like the page dump.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "printing/escp/model.hpp"
#include "printing/escp/render.hpp"

namespace printing::escp {

// The resolution previews are rendered at.
constexpr int kPreviewDpi = 360;

// A one-bit PNG, black ink on white, with its resolution recorded in it.
bool WritePng(const Raster& raster, int x_dpi, int y_dpi, const std::filesystem::path& file, std::string& error);
// A PDF with one page per raster, each the size of the sheet.
bool WritePdf(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              const std::filesystem::path& file, std::string& error);

// The same PDF in memory.
bool PdfBytes(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi, std::string& pdf,
              std::string& error);

// A print run for an ordinary printer: every printed sheet at its true
// size as a PDF of pages of that sheet's size, the dots drawn in the given
// shape at kPreviewDpi. A run that puts no ink on paper has no sheets: the
// PDF stays empty and sheets 0.
struct RunPdf {
  std::string pdf;
  SheetSize sheet{};
  int sheets = 0;
};
bool MakeRunPdf(std::span<const std::uint8_t> bytes, const Setup& setup, DotShape shape, RunPdf& out,
                std::string& error);

struct PreviewFiles {
  int number = 0;                        // the NNNN of the run
  std::filesystem::path prn;             // the raw bytes
  std::filesystem::path pdf;             // empty when nothing was printed
  std::vector<std::filesystem::path> pngs;
  Raster first_page_reduced;             // page 1 for the screen (ReduceForScreen)
};

// The preview of one print run in dir (made when missing): dir/NNNN.prn with
// the bytes as sent, dir/NNNN.pdf with every printed sheet and
// dir/NNNN-P.png for sheet P (1, 2, ...) at kPreviewDpi, NNNN being the
// next number not yet used in dir. The printer is the model's out-of-box
// setup on A4 sheets. A run that puts no ink on paper gets its .prn only.
bool WritePreview(std::span<const std::uint8_t> bytes, Model model, const std::filesystem::path& dir,
                  std::string& error);
bool WritePreview(std::span<const std::uint8_t> bytes, const Setup& setup, const std::filesystem::path& dir,
                  std::string& error, PreviewFiles& files);

}  // namespace printing::escp
