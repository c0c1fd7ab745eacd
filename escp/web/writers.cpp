// Pictures of printed sheets without libpng and cairo, for the web build:
// PNGs with stored image data and a PDF that holds each sheet as one
// uncompressed image mask at true paper size.
#include "escp/writers.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "escp/web/stored_png.hpp"

namespace escp {

namespace {

// Builds a whole PNG or PDF in the caller's byte vector, with the image data left uncompressed.
// Both entry points clear the vector first and then refuse empty input with a reason, so a refusal
// leaves it empty. The PNG path repacks and inverts the raster's rows and hands them to StoredPng.
// The PDF path appends its objects in number order and notes where each one starts, because the
// cross-reference table at the end needs those positions.
int PixelsPerMetre(int dpi) { return int(std::lround(dpi / 0.0254)); }

void Append(std::vector<std::uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

}  // namespace

bool PngImage(const Raster& raster, int x_dpi, int y_dpi, std::vector<std::uint8_t>& image, std::string& error) {
  image.clear();
  if (raster.width <= 0 || raster.height <= 0) {
    error = "the picture is empty";
    return false;
  }
  // 1 is ink here and black (0) in the file.
  const std::size_t row_bytes = (std::size_t(raster.width) + 7) / 8;
  // Rows are copied without the bytes a stride may add past the pixels: a width of 10 takes (10 +
  // 7) / 8 = 2 bytes a row.
  std::vector<std::uint8_t> rows(row_bytes * std::size_t(raster.height));
  for (int y = 0; y < raster.height; ++y) {
    for (std::size_t i = 0; i < row_bytes; ++i) {
      rows[std::size_t(y) * row_bytes + i] = std::uint8_t(~raster.bits[std::size_t(y) * std::size_t(raster.stride) + i]);
    }
  }
  image = StoredPng({raster.width, raster.height, 1, 0, PixelsPerMetre(x_dpi), PixelsPerMetre(y_dpi)}, rows.data(),
                    row_bytes, row_bytes);
  return true;
}

bool PdfImage(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              std::vector<std::uint8_t>& image, std::string& error) {
  image.clear();
  if (pages.empty()) {
    error = "no pages";
    return false;
  }
  const double page_w = sheet.width * 72.0 / kUnitsPerInch, page_h = sheet.height * 72.0 / kUnitsPerInch;
  std::vector<std::size_t> offsets;  // of objects 1, 2, ...
  const auto begin_object = [&] {
    // The offset goes in before the number is read, so the first call writes object 1 and
    // offsets[n - 1] belongs to object n.
    offsets.push_back(image.size());
    Append(image, std::to_string(offsets.size()) + " 0 obj\n");
  };
  Append(image, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // 1: catalogue, 2: page tree, then per sheet: page, contents, image.
  begin_object();
  Append(image, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  begin_object();
  std::string kids;
  // Two sheets give the kids 3 and 6. The loop below must start exactly three objects a sheet,
  // page first, or these references go wrong.
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
  Append(image, "<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] >>\nendobj\n");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Raster& r = pages[i];
    const std::size_t page = 3 + 3 * i;
    const double w = r.width * 72.0 / x_dpi, h = r.height * 72.0 / y_dpi;
    begin_object();
    Append(image, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page_w) + " " + Number(page_h) +
                      "] /Resources << /XObject << /Sheet " + std::to_string(page + 2) + " 0 R >> >> /Contents " +
                      std::to_string(page + 1) + " 0 R >>\nendobj\n");
    // PDF measures from the bottom left, so the image is lifted by page_h - h to meet the top
    // edge: 720 points of image on a page of 792 move up by 72.
    const std::string draw = "q 0 g " + Number(w) + " 0 0 " + Number(h) + " 0 " + Number(page_h - h) + " cm /Sheet Do Q\n";
    begin_object();
    Append(image, "<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "endstream\nendobj\n");
    const std::size_t row_bytes = (std::size_t(r.width) + 7) / 8;
    begin_object();
    // Decode [1 0] paints the 1 bits, so the rows go in as they are, without the inversion the PNG
    // needs.
    Append(image, "<< /Type /XObject /Subtype /Image /Width " + std::to_string(r.width) + " /Height " +
                      std::to_string(r.height) + " /ImageMask true /BitsPerComponent 1 /Decode [1 0] /Length " +
                      std::to_string(row_bytes * std::size_t(r.height)) + " >>\nstream\n");
    for (int y = 0; y < r.height; ++y) {
      const auto row = r.bits.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(r.stride));
      image.insert(image.end(), row, row + std::ptrdiff_t(row_bytes));
    }
    Append(image, "\nendstream\nendobj\n");
  }
  const std::size_t xref = image.size();
  Append(image, "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
  for (const std::size_t at : offsets) {
    char line[24];
    // An entry must be exactly 20 bytes long; the blank before the line end makes up the count.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    Append(image, line);
  }
  Append(image, "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
                    std::to_string(xref) + "\n%%EOF\n");
  return true;
}

}  // namespace escp
