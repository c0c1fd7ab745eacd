// Pictures of printed sheets as file images: PNGs and PDFs of our own,
// their image data deflated in pieces (escp/deflate.hpp). A PDF page holds
// each sheet as one image mask at true paper size.
#include "escp/writers.hpp"

#include "escp/checksum.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace escp {

namespace {

// Builds PNG and PDF files from pieces of deflated rows, so that a file can grow sheet by sheet.
// Each piece brings its own Adler checksum, and ZlibStream joins these so that the pieces read as
// one zlib stream. The PDF functions share a PdfFile that counts the bytes so far and holds the
// objects' offsets, so what they return must be written in the order of the calls. PngImage and
// PdfImage run the same steps for pictures already complete in memory.
constexpr std::uint32_t kAdlerBase = 65521;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void Append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

std::uint32_t PixelsPerMetre(int dpi) { return std::uint32_t(std::lround(dpi / 0.0254)); }

// A number as PDF writes it: up to six decimals, no trailing zeros.
std::string Number(double v) {
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "%.6f", v);
  std::string s = text.data();
  // The decimal point stops the trimming, so 720.000000 becomes "720." and keeps its own zero; the
  // next line drops the point.
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  // A tiny negative such as -0.0000001 prints as -0.000000 and is trimmed to -0, hence the last
  // case.
  return s == "-0" ? "0" : s;
}

// Starts object n (the next one unless given) at the end of the file so far.
std::vector<std::uint8_t> BeginObject(PdfFile& pdf, int& object) {
  // Zero asks for a new number. The slot is added first, so with two slots taken the new object is
  // 3; a number already given fills its reserved slot.
  if (object == 0) {
    pdf.offsets.push_back(0);
    object = int(pdf.offsets.size());
  }
  // pdf.size does not move on here. The caller adds the length of the finished object, or the next
  // offset would be wrong.
  pdf.offsets[std::size_t(object - 1)] = pdf.size;
  std::vector<std::uint8_t> out;
  Append(out, std::to_string(object) + " 0 obj\n");
  return out;
}

std::vector<std::uint8_t> Object(PdfFile& pdf, int& object, std::string_view body) {
  std::vector<std::uint8_t> out = BeginObject(pdf, object);
  Append(out, body);
  Append(out, "\nendobj\n");
  pdf.size += out.size();
  return out;
}

std::vector<std::uint8_t> StreamObject(PdfFile& pdf, int& object, std::string_view dictionary,
                                       std::span<const std::span<const std::uint8_t>> parts) {
  std::size_t length = 0;
  for (const auto& part : parts) length += part.size();
  std::vector<std::uint8_t> out = BeginObject(pdf, object);
  out.reserve(out.size() + length + dictionary.size() + 64);
  Append(out, "<< " + std::string(dictionary) + " /Length " + std::to_string(length) + " >>\nstream\n");
  for (const auto& part : parts) Append(out, part);
  Append(out, "\nendstream\nendobj\n");
  pdf.size += out.size();
  return out;
}

}  // namespace

// ---------------------------------------------------------------- zlib streams

std::uint32_t JoinAdler(std::uint32_t a, std::uint32_t b, std::uint64_t b_length) {
  const std::uint32_t rem = std::uint32_t(b_length % kAdlerBase);
  std::uint64_t sum1 = a & 0xFFFF;
  std::uint64_t sum2 = (std::uint64_t(rem) * sum1) % kAdlerBase;
  sum1 += (b & 0xFFFF) + kAdlerBase - 1;
  // The sums of b began at 1 instead of a's low sum, so the high half gains length * (low sum of a
  // - 1) and the low half loses 1. The added base keeps the unsigned sums from going below zero.
  // For "a" and "b" all four halves are 98, 98 and 99, 99: low 98 + 99 - 1 = 196, high 98 + 98 +
  // 99 - 1 = 294, the same as for "ab" in one go.
  sum2 += ((a >> 16) & 0xFFFF) + ((b >> 16) & 0xFFFF) + kAdlerBase - rem;
  sum1 %= kAdlerBase;
  sum2 %= kAdlerBase;
  return std::uint32_t(sum1 | (sum2 << 16));
}

// Pieces must be added in file order, since the joined checksum depends on it. Their bytes are not
// kept here; the caller writes them.
void ZlibStream::Add(const DeflatePiece& piece) {
  adler = JoinAdler(adler, piece.adler, piece.length);
  length += piece.length;
}

std::vector<std::uint8_t> ZlibStream::Begin() { return {0x78, 0x9C}; }

// The end block starts on a whole byte, so the pieces before it must end on one and must not hold
// a final block themselves.
std::vector<std::uint8_t> ZlibStream::End() const {
  // The last block: fixed codes, nothing but the end-of-block code.
  std::vector<std::uint8_t> out{0x03, 0x00};
  Put32(out, adler);
  return out;
}

// ---------------------------------------------------------------- PNG

std::vector<std::uint8_t> PngChunk(std::string_view type, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  out.reserve(data.size() + 12);
  Put32(out, std::uint32_t(data.size()));
  Append(out, type);
  Append(out, data);
  // The checksum covers the type and the data but not the length, so the first four bytes are
  // skipped.
  Put32(out, Crc32(std::span<const std::uint8_t>(out).subspan(4)));
  return out;
}

// The data is 13 bytes whatever the arguments, so the chunk is 25 bytes long and can be written
// again in place once the height is known.
std::vector<std::uint8_t> PngHeaderChunk(int width, int height, bool grey) {
  std::vector<std::uint8_t> ihdr;
  Put32(ihdr, std::uint32_t(width));
  Put32(ihdr, std::uint32_t(height));
  // Bit depth 1 or 2, grey, deflate, adaptive filters (here: none), no interlace.
  ihdr.insert(ihdr.end(), {std::uint8_t(grey ? 2 : 1), 0, 0, 0, 0});
  return PngChunk("IHDR", ihdr);
}

// The signature takes 8 bytes, which puts the header chunk at kPngHeaderAt. pHYs has to come
// before the first IDAT. That IDAT holds just the zlib header, as readers join the data of
// consecutive IDAT chunks.
std::vector<std::uint8_t> PngHead(int width, int height, bool grey, int x_dpi, int y_dpi) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Append(out, PngHeaderChunk(width, height, grey));
  std::vector<std::uint8_t> phys;
  Put32(phys, PixelsPerMetre(x_dpi));
  Put32(phys, PixelsPerMetre(y_dpi));
  phys.push_back(1);  // the unit is the metre
  Append(out, PngChunk("pHYs", phys));
  Append(out, PngChunk("IDAT", ZlibStream::Begin()));
  return out;
}

DeflatePiece PngRows(const Raster& raster, int x_dpi, bool grey, std::span<const int> perforations) {
  const std::size_t stride = std::size_t(raster.stride);
  // In grey a width of 10 needs (20 + 7) / 8 = 3 bytes, cut from the stride * 2 bytes of a
  // GreyRows row.
  const std::size_t row_bytes = grey ? (std::size_t(raster.width) * 2 + 7) / 8 : stride;
  std::vector<std::uint8_t> rows;
  rows.reserve((row_bytes + 1) * std::size_t(raster.height));
  const std::vector<std::uint8_t> two_bits = grey ? GreyRows(raster, x_dpi, perforations) : std::vector<std::uint8_t>();
  for (int y = 0; y < raster.height; ++y) {
    rows.push_back(0);  // filter: none
    if (grey) {
      const auto from = two_bits.begin() + std::ptrdiff_t(std::size_t(y) * stride * 2);
      rows.insert(rows.end(), from, from + std::ptrdiff_t(row_bytes));
    } else {
      // 1 is ink here and black (0) in the file.
      for (std::size_t i = 0; i < row_bytes; ++i) rows.push_back(std::uint8_t(~raster.bits[std::size_t(y) * stride + i]));
    }
  }
  return Deflate(rows);
}

std::vector<std::uint8_t> PngEnd(const ZlibStream& rows) {
  std::vector<std::uint8_t> out = PngChunk("IDAT", rows.End());
  Append(out, PngChunk("IEND", {}));
  return out;
}

bool PngImage(const Raster& raster, int x_dpi, int y_dpi, std::vector<std::uint8_t>& image, std::string& error,
              std::span<const int> perforations) {
  image.clear();
  if (raster.width <= 0 || raster.height <= 0) {
    error = "the picture is empty";
    return false;
  }
  const bool grey = !perforations.empty();
  const DeflatePiece rows = PngRows(raster, x_dpi, grey, perforations);
  ZlibStream stream;
  stream.Add(rows);
  image = PngHead(raster.width, raster.height, grey, x_dpi, y_dpi);
  Append(image, PngChunk("IDAT", rows.bytes));
  Append(image, PngEnd(stream));
  return true;
}

// ---------------------------------------------------------------- PDF

std::vector<std::uint8_t> PdfBegin(PdfFile& pdf) {
  pdf = PdfFile{};
  // The two slots are held from the start because pages name object 2 as their parent before it is
  // written.
  pdf.offsets = {0, 0};  // 1: the catalogue, 2: the page tree, written at the end
  std::vector<std::uint8_t> out;
  Append(out, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  pdf.size = out.size();
  return out;
}

// Deflates the bits as they lie, so the stride must be the packed width for the rows to fit the
// mask.
DeflatePiece MaskRows(const Raster& raster) { return Deflate(raster.bits); }

std::vector<std::uint8_t> PdfMask(PdfFile& pdf, int width, int height, const DeflatePiece& rows, int& object) {
  ZlibStream stream;
  stream.Add(rows);
  const std::vector<std::uint8_t> begin = ZlibStream::Begin(), end = stream.End();
  const std::array<std::span<const std::uint8_t>, 3> parts{begin, rows.bytes, end};
  object = 0;
  return StreamObject(pdf, object,
                      "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                          std::to_string(height) +
                          " /ImageMask true /BitsPerComponent 1 /Decode [1 0] /Filter /FlateDecode",
                      parts);
}

std::vector<std::uint8_t> PdfPage(PdfFile& pdf, std::int64_t width, std::int64_t height, int x_dpi, int y_dpi,
                                  std::span<const PlacedMask> masks, std::span<const int> perforations) {
  constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;
  const double page_w = double(width) / kUnitsPerPoint, page_h = double(height) / kUnitsPerPoint;
  const double sx = 72.0 / x_dpi, sy = 72.0 / y_dpi;
  std::string draw, names;
  // The perforations as grey dashes across the page, under the ink.
  if (!perforations.empty() && !masks.empty()) {
    const int across = masks.front().width;
    // At 360 dpi a dash is 45 pixels and a gap 22. The floor of 1 keeps the step above zero, so
    // the loop over x also ends at very low resolutions.
    const int dash = std::max(1, x_dpi / 8), gap = std::max(1, x_dpi / 16);
    draw += "0.6 g\n";
    for (const int row : perforations) {
      // This is the lower edge, as a rectangle is drawn upwards from it: for row 100 it lies 102
      // rows down, and the dash covers rows 99 to 101.
      const double top = page_h - (row + 0.5 + kPerforationRows / 2.0) * sy;
      for (int x = 0; x < across; x += dash + gap) {
        draw += Number(x * sx) + " " + Number(top) + " " + Number(std::min(dash, across - x) * sx) + " " +
                Number(kPerforationRows * sy) + " re f\n";
      }
    }
  }
  for (std::size_t k = 0; k < masks.size(); ++k) {
    const PlacedMask& m = masks[k];
    const std::string name = "/S" + std::to_string(k + 1);
    // q and Q keep one mask's matrix from acting on the next, and 0 g returns to black after the
    // grey. At 360 dpi, 3600 rows from row 0 on a page of 792 points start at 792 - 720 = 72.
    draw += "q 0 g " + Number(m.width * sx) + " 0 0 " + Number(m.height * sy) + " 0 " +
            Number(page_h - double(m.top_row + m.height) * sy) + " cm " + name + " Do Q\n";
    names += name + " " + std::to_string(m.object) + " 0 R ";
  }
  int contents = 0;
  const std::span<const std::uint8_t> text(reinterpret_cast<const std::uint8_t*>(draw.data()), draw.size());
  const std::array<std::span<const std::uint8_t>, 1> parts{text};
  std::vector<std::uint8_t> out = StreamObject(pdf, contents, "", parts);
  int page = 0;
  Append(out, Object(pdf, page,
                     "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 " + Number(page_w) + " " + Number(page_h) +
                         " ] /Resources << /XObject << " + names + ">> >> /Contents " + std::to_string(contents) +
                         " 0 R >>"));
  pdf.pages.push_back(page);
  return out;
}

// The page tree can be written only now that the pages are known. It and the catalogue fill the
// slots PdfBegin held, so their place at the end does not matter.
std::vector<std::uint8_t> PdfEnd(PdfFile& pdf) {
  std::string kids;
  for (const int page : pdf.pages) kids += std::to_string(page) + " 0 R ";
  int tree = 2, catalogue = 1;
  std::vector<std::uint8_t> out =
      Object(pdf, tree, "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pdf.pages.size()) + " >>");
  Append(out, Object(pdf, catalogue, "<< /Type /Catalog /Pages 2 0 R >>"));
  // Taken before the table is counted, as startxref must point at its first byte.
  const std::uint64_t xref = pdf.size;
  std::string table = "xref\n0 " + std::to_string(pdf.offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::uint64_t at : pdf.offsets) {
    std::array<char, 24> line{};
    std::snprintf(line.data(), line.size(), "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    table += line.data();
  }
  table += "trailer\n<< /Size " + std::to_string(pdf.offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  Append(out, table);
  pdf.size += table.size();
  return out;
}

bool PdfImage(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              std::vector<std::uint8_t>& image, std::string& error,
              std::span<const std::vector<int>> perforations) {
  image.clear();
  if (pages.empty()) {
    error = "no pages";
    return false;
  }
  PdfFile pdf;
  image = PdfBegin(pdf);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    int mask = 0;
    // The mask goes first because the page names its number. The first sheet takes object 3 for
    // the mask, 4 for the contents and 5 for the page.
    Append(image, PdfMask(pdf, pages[p].width, pages[p].height, MaskRows(pages[p]), mask));
    const PlacedMask placed{mask, pages[p].width, pages[p].height, 0};
    // A list of perforations shorter than the pages leaves the remaining pages unmarked.
    Append(image, PdfPage(pdf, sheet.width, sheet.height, x_dpi, y_dpi, std::span(&placed, 1),
                          p < perforations.size() ? std::span<const int>(perforations[p]) : std::span<const int>()));
  }
  Append(image, PdfEnd(pdf));
  return true;
}

}  // namespace escp
