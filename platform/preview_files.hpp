// The files of printed sheets on the host: PNGs and PDFs from the writers of
// the printer model, and the preview of a print run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "escp/model.hpp"
#include "escp/render.hpp"
#include "escp/writers.hpp"

namespace platform {

// A one-bit PNG of a sheet, black ink on white, with its resolution.
bool WriteSheetPng(const escp::Raster& raster, int x_dpi, int y_dpi, const std::filesystem::path& file,
                   std::string& error, std::span<const int> perforations = {});
// A PDF with one page per raster, each the size of the sheet.
bool WriteSheetsPdf(std::span<const escp::Raster> pages, const escp::SheetSize& sheet, int x_dpi, int y_dpi,
                    const std::filesystem::path& file, std::string& error,
                    std::span<const std::vector<int>> perforations = {});

struct PreviewFiles {
  int number = 0;                        // the NNNN of the run
  std::filesystem::path prn;             // the raw bytes
  std::filesystem::path pdf;             // empty when nothing was printed
  std::vector<std::filesystem::path> pngs;
  escp::Raster first_page_reduced;       // page 1 for the screen (ReduceForScreen)
};

// The preview of one print run in dir (made when missing): dir/NNNN.prn with
// the bytes as sent, dir/NNNN.pdf with every printed sheet and
// dir/NNNN-P.png for sheet P (1, 2, ...) at escp::kPreviewDpi (continuous
// paper at escp::kContinuousPreviewDpi), NNNN being
// the next number not yet used in dir. The printer is the model's
// out-of-box setup on A4 sheets unless the setup says otherwise. A run
// that puts no ink on paper gets its .prn only.
//
// On continuous paper the perforations are marked where the paper goes on
// across them: at the bottom of every sheet but the last and the top of
// every sheet but the first; with strip, the sheets are one long page
// instead (NNNN-1.png and a PDF of one page), the perforations marked
// across it.
bool WritePreview(std::span<const std::uint8_t> bytes, escp::Model model, const std::filesystem::path& dir,
                  std::string& error);
bool WritePreview(std::span<const std::uint8_t> bytes, const escp::Setup& setup, const std::filesystem::path& dir,
                  std::string& error, PreviewFiles& files, bool strip = false);

// The preview of sheets the program drew itself (no printer's bytes):
// dir/NNNN.pdf and dir/NNNN-P.png, NNNN the next number not yet used.
bool WriteDrawnPreview(std::span<const escp::Raster> pages, const escp::SheetSize& sheet, int dpi,
                       const std::filesystem::path& dir, PreviewFiles& files, std::string& error);

// The same preview written while the run is sent: every piece goes to the
// .prn at once and through the printer model, and each sheet the printer
// finishes is drawn, deflated (a few sheets side by side on the machine's
// cores) and written to its PNG and the PDF, then dropped. So a run of any
// length takes the memory of a few sheets. Until FinishPreview names them,
// the files are temporaries beside their names; a run that is dropped
// (PreviewRunPtr reset) leaves nothing behind and claims no number.
struct PreviewRun;
struct PreviewRunEnd {
  void operator()(PreviewRun* run) const;
};
using PreviewRunPtr = std::unique_ptr<PreviewRun, PreviewRunEnd>;
// Empty, with the reason, when the folder cannot be made or holds no new file.
PreviewRunPtr StartPreview(const escp::Setup& setup, const std::filesystem::path& dir, bool strip,
                           std::string& error);
// False, with the reason, when the run cannot go on (the .prn cannot take
// the piece, or a sheet's picture cannot be written); the piece is then not
// part of the run.
bool FeedPreview(PreviewRun& run, std::span<const std::uint8_t> piece, std::string& error);
// Draws the sheets still in the printer and names the files. False, with
// the reason, when they cannot be written.
bool FinishPreview(PreviewRun& run, PreviewFiles& files, std::string& error);
// The bytes the run's .prn holds so far, for a run that could not go on.
bool KeptBytes(const PreviewRun& run, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace platform
