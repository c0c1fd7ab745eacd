// A small deflate of our own for the web build, which has no compression
// library and no synchronous one in the browser (CompressionStream is
// asynchronous and always ends its stream with a last block, so its output
// cannot be one piece among others). LZ77 matches in a 32 KB window, found
// through hash chains, coded with the fixed Huffman codes of RFC 1951: the
// sheets of a dot-matrix run are long runs of one byte and repeated rows,
// which fixed codes take about as well as zlib's own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace escp {

// The deflate blocks of bytes, appended to out: one compressed block and an
// empty stored block (a sync flush), neither of them the last of a stream,
// so that the whole ends on a byte boundary. Nothing for no bytes.
void FixedDeflate(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);

}  // namespace escp
