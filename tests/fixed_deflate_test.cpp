// The web build's own deflate, inflated by zlib: every kind of input comes
// back byte for byte, pieces join into one stream, and sheet-like data
// shrinks about as far as zlib takes it.
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "escp/deflate.hpp"
#include "escp/web/fixed_deflate.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A zlib stream of pieces deflated by FixedDeflate, as the writers join them.
Bytes Stream(const std::vector<Bytes>& parts) {
  Bytes out = escp::ZlibStream::Begin();
  escp::ZlibStream stream;
  for (const Bytes& part : parts) {
    escp::DeflatePiece piece;
    piece.length = part.size();
    piece.adler = std::uint32_t(adler32(1, part.data(), uInt(part.size())));
    escp::FixedDeflate(part, piece.bytes);
    stream.Add(piece);
    out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
  }
  const Bytes end = stream.End();
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

Bytes Inflate(const Bytes& z, std::size_t size) {
  Bytes out(size + 1);
  uLongf got = uLongf(out.size());
  EXPECT_EQ(uncompress(out.data(), &got, z.data(), uLong(z.size())), Z_OK);
  out.resize(got);
  return out;
}

// A sheet's rows: mostly paper, some rows of ink patterns repeated further down.
Bytes SheetRows(std::size_t rows, std::size_t row_bytes, std::mt19937& rng) {
  Bytes out(rows * row_bytes, 0xFF);
  for (std::size_t y = 0; y < rows; ++y) {
    if (y % 7 == 3) {
      for (std::size_t x = 10; x < row_bytes / 2; ++x) out[y * row_bytes + x] = std::uint8_t(rng() | rng());
    }
  }
  return out;
}

TEST(FixedDeflate, ZlibInflatesEveryInput) {
  std::mt19937 rng(11);
  Bytes noise(200000);
  for (auto& b : noise) b = std::uint8_t(rng());
  Bytes far(100000);  // repeats that lie farther back than the window
  for (std::size_t i = 0; i < far.size(); ++i) far[i] = std::uint8_t(i < 40000 ? rng() : far[i - 40000]);
  const struct {
    const char* name;
    std::vector<Bytes> parts;
  } cases[] = {
      {"one byte", {{7}}},
      {"two bytes", {{7, 7}}},
      {"a run of a megabyte", {Bytes(1 << 20, 0)}},
      {"noise", {noise}},
      {"repeats beyond the window", {far}},
      {"a sheet", {SheetRows(2000, 360, rng)}},
      {"pieces, an empty one among them", {{1, 2, 3}, {}, Bytes(70000, 0xFF), noise}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes whole;
    for (const Bytes& part : c.parts) whole.insert(whole.end(), part.begin(), part.end());
    EXPECT_EQ(Inflate(Stream(c.parts), whole.size()), whole);
  }
}

TEST(FixedDeflate, SheetsShrinkAboutAsFarAsWithZlib) {
  std::mt19937 rng(5);
  const Bytes sheet = SheetRows(3960, 360, rng);  // a 9-pin A4 sheet, 1.4 MB
  Bytes ours;
  escp::FixedDeflate(sheet, ours);
  const escp::DeflatePiece zlib = escp::Deflate(sheet);
  EXPECT_LT(ours.size(), zlib.bytes.size() * 3 / 2) << ours.size() << " against zlib's " << zlib.bytes.size();
}

}  // namespace
