/*
 * Turns bytes into deflate blocks that can be followed by more blocks of the same stream. A greedy
 * search looks up each place's next three bytes in hash chains and takes the longest earlier match
 * it finds, or writes the byte as a literal. Both go through the fixed Huffman codes into a bit
 * packer, which appends to the caller's vector. The packer keeps up to seven bits back, so the
 * closing alignment must come before any whole bytes are appended directly.
 */
#include "escp/web/fixed_deflate.hpp"

#include <algorithm>
#include <array>

namespace escp {

namespace {

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 15;
// How many earlier places with the same three bytes are tried.
constexpr int kMaxChain = 48;

// The last entry gives 258 a code of its own without extra bits, although 227 plus five extra bits
// could reach it too. Searching for the last base not above the length picks the right one.
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits into bytes, first bit lowest, as deflate packs them.
struct Bits {
  std::vector<std::uint8_t>& out;
  std::uint32_t pending = 0;
  int count = 0;

  // Value must have no bits set above n, or they would spill into whatever is put next. Fewer than
  // eight bits are pending on entry, so the 13 extra bits of a far distance still fit.
  void Put(std::uint32_t value, int n) {
    pending |= value << count;
    count += n;
    while (count >= 8) {
      out.push_back(std::uint8_t(pending));
      pending >>= 8;
      count -= 8;
    }
  }
  // Huffman codes go in from their highest bit.
  void Code(std::uint32_t code, int n) {
    // Put sends the lowest bit first, so the code is mirrored: 0000001 in seven bits goes in as
    // 1000000.
    std::uint32_t reversed = 0;
    for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1) << (n - 1 - i);
    Put(reversed, n);
  }
  void Align() {
    if (count > 0) Put(0, 8 - count);
  }
};

// A literal/length symbol in the fixed code.
void Symbol(Bits& bits, int symbol) {
  if (symbol < 144) {
    bits.Code(0x30 + symbol, 8);
  } else if (symbol < 256) {
    bits.Code(0x190 + symbol - 144, 9);
  } else if (symbol < 280) {
    bits.Code(symbol - 256, 7);
  } else {
    bits.Code(0xC0 + symbol - 280, 8);
  }
}

void Match(Bits& bits, int length, int distance) {
  // Length 20 falls under base 19, index 12: symbol 269 and the value 1 in two extra bits.
  // Distance 10 likewise gives code 6, base 9, and the value 1 in two bits.
  const int l = int(std::upper_bound(kLengthBase.begin(), kLengthBase.end(), length) - kLengthBase.begin()) - 1;
  Symbol(bits, 257 + l);
  bits.Put(std::uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
  const int d =
      int(std::upper_bound(kDistanceBase.begin(), kDistanceBase.end(), distance) - kDistanceBase.begin()) - 1;
  bits.Code(std::uint32_t(d), 5);
  bits.Put(std::uint32_t(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

std::uint32_t Hash(const std::uint8_t* p) {
  return ((std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]) * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

void FixedDeflate(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
  if (bytes.empty()) return;
  Bits bits{out};
  bits.Put(0 | (1 << 1), 3);  // not the last block; fixed codes
  const std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  std::vector<std::int64_t> head(std::size_t(1) << kHashBits, -1);
  // A ring indexed by place modulo the window: each slot holds the place before it with the same
  // hash, -1 ending the chain.
  std::vector<std::int64_t> previous(kWindow, -1);
  const auto insert = [&](std::size_t at) {
    // The hash reads three bytes, so the last two places are not entered.
    if (at + kMinMatch > size) return;
    const std::uint32_t h = Hash(data + at);
    previous[at % kWindow] = head[h];
    head[h] = std::int64_t(at);
  };
  std::size_t at = 0;
  while (at < size) {
    int best = 0;
    std::size_t best_from = 0;
    if (at + kMinMatch <= size) {
      const std::size_t limit = std::min<std::size_t>(kMaxMatch, size - at);
      std::int64_t from = head[Hash(data + at)];
      for (int chain = 0; from >= 0 && at - std::size_t(from) <= kWindow && chain < kMaxChain; ++chain) {
        const std::uint8_t* a = data + from;
        const std::uint8_t* b = data + at;
        // A longer match must also agree at index best, so one comparison rejects most losers.
        // Reaching limit leaves the loop, which keeps this index within the input.
        if (a[best] == b[best]) {
          std::size_t n = 0;
          while (n < limit && a[n] == b[n]) ++n;
          // A match may run past at into its own output: ten equal bytes become one literal and a
          // match of length 9 at distance 1.
          if (int(n) > best) {
            best = int(n);
            best_from = std::size_t(from);
            if (n == limit) break;
          }
        }
        const std::int64_t next = previous[std::size_t(from) % kWindow];
        if (next >= from) break;  // the slot was taken by a later place
        from = next;
      }
    }
    if (best >= kMinMatch) {
      Match(bits, best, int(at - best_from));
      // Places inside the match are entered as well, so that later matches can start there.
      for (int i = 0; i < best; ++i) insert(at + std::size_t(i));
      at += std::size_t(best);
    } else {
      Symbol(bits, data[at]);
      insert(at);
      ++at;
    }
  }
  Symbol(bits, 256);  // the end of the block
  // A sync flush: an empty stored block, which ends on a byte boundary.
  bits.Put(0, 3);
  // The stored block's lengths, 0 and its complement, must start on a byte boundary.
  bits.Align();
  out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF});
}

}  // namespace escp
