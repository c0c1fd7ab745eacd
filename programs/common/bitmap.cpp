/*
 * Turns grey images into one-bit pictures and back, and scales, trims, places, turns and negates
 * them. FitImage joins the steps for an import: the grey image is scaled, reduced to one bit,
 * centred, placed on the full-width bitmap and, when asked, negated. Scaling comes before the
 * reduction to one bit because averaging needs grey levels. The functions share no state; OrInto
 * alone changes an image it is given, the others return a new one.
 */
#include "programs/common/bitmap.hpp"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

struct Tap {
  int index;
  float weight;
};

// The source pixels that cover each of `out` target pixels spread over
// `in` source pixels, with the share each contributes.
std::vector<std::vector<Tap>> AreaTaps(int in, int out) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(out));
  // Each target pixel covers step source pixels, and a source pixel cut by its edge counts by the
  // part covered. With in 5 and out 2, step is 2.5: target 0 takes pixels 0, 1 and 2 with 1, 1 and
  // 0.5, which become 0.4, 0.4 and 0.2.
  const double step = double(in) / double(out);
  for (int i = 0; i < out; ++i) {
    const double from = i * step, to = (i + 1) * step;
    const int first = int(std::floor(from)), last = std::min(in - 1, int(std::ceil(to)) - 1);
    double total = 0;
    for (int s = first; s <= last; ++s) {
      const double w = std::min<double>(to, s + 1) - std::max<double>(from, s);
      if (w > 0) {
        taps[std::size_t(i)].push_back({s, float(w)});
        total += w;
      }
    }
    // Dividing by the total makes the shares add up to one, so an even grey keeps its level.
    for (Tap& t : taps[std::size_t(i)]) t.weight = float(t.weight / total);
  }
  return taps;
}

}  // namespace

Bitmap ToOneBit(const Grey& grey, const ToneChoice& choice) {
  Bitmap out(grey.width, grey.height);
  if (choice.tones == Tones::Threshold) {
    for (std::size_t i = 0; i < grey.level.size(); ++i) out.ink[i] = grey.level[i] < choice.level ? 1 : 0;
    return out;
  }
  // Atkinson: three quarters of the error go to six neighbours, an eighth
  // each; the rest is dropped, which keeps highlights and shadows clean.
  const int w = grey.width, h = grey.height;
  // Errors reach two rows down at most, so three rows reused in turn are enough. The margins take
  // what falls off the sides, sparing the loop any edge tests.
  std::vector<int> rows(std::size_t(w + 4) * 3, 0);  // three rows of error, two columns of margin each side
  auto err = [&](int row, int x) -> int& { return rows[std::size_t(row % 3) * std::size_t(w + 4) + std::size_t(x + 2)]; };
  for (int y = 0; y < h; ++y) {
    // Row y + 2 reuses the slot of row y - 1, whose old errors must go before new ones are added.
    for (int x = -2; x < w + 2; ++x) err(y + 2, x) = 0;
    for (int x = 0; x < w; ++x) {
      const int value = grey.At(x, y) + err(y, x);
      const int result = value < 128 ? 0 : 255;
      out.Set(x, y, result == 0);
      // A level of 100 becomes ink and passes 12 to each of six neighbours; the remaining 28 is
      // dropped.
      const int share = (value - result) / 8;
      err(y, x + 1) += share;
      err(y, x + 2) += share;
      err(y + 1, x - 1) += share;
      err(y + 1, x) += share;
      err(y + 1, x + 1) += share;
      err(y + 2, x) += share;
    }
  }
  return out;
}

Grey ToGrey(const Bitmap& bitmap) {
  Grey out(bitmap.width, bitmap.height);
  for (std::size_t i = 0; i < bitmap.ink.size(); ++i) out.level[i] = bitmap.ink[i] ? 0 : 255;
  return out;
}

Grey ScaleToFit(const Grey& source, int max_width, int max_height, double aspect) {
  // An empty source gives a single white pixel, which also avoids dividing by zero below.
  if (source.width <= 0 || source.height <= 0) return Grey(1, 1);
  // A source pixel becomes `aspect` target pixels across for every one down.
  const double shown_width = double(source.width) * aspect;
  // The tighter side decides: a 100 x 100 source with aspect 1.25 counts as 125 wide, so a 100 x
  // 100 limit gives scale 0.8 and a result of 100 x 80.
  const double scale = std::min(double(max_width) / shown_width, double(max_height) / double(source.height));
  // Very thin images keep at least one pixel. Both limits must be 1 or more, or the clamp has no
  // valid range.
  const int out_w = std::clamp(int(std::lround(shown_width * scale)), 1, max_width);
  const int out_h = std::clamp(int(std::lround(double(source.height) * scale)), 1, max_height);
  const auto across = AreaTaps(source.width, out_w);
  const auto down = AreaTaps(source.height, out_h);
  // The width is scaled first, into floats, so that rounding happens just once, at the end.
  std::vector<float> narrow(std::size_t(out_w) * std::size_t(source.height));
  for (int y = 0; y < source.height; ++y) {
    const std::uint8_t* row = &source.level[std::size_t(y) * std::size_t(source.width)];
    for (int x = 0; x < out_w; ++x) {
      float sum = 0;
      for (const Tap& t : across[std::size_t(x)]) sum += t.weight * row[t.index];
      narrow[std::size_t(y) * std::size_t(out_w) + std::size_t(x)] = sum;
    }
  }
  Grey out(out_w, out_h);
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      float sum = 0;
      for (const Tap& t : down[std::size_t(y)]) sum += t.weight * narrow[std::size_t(t.index) * std::size_t(out_w) + std::size_t(x)];
      out.level[std::size_t(y) * std::size_t(out_w) + std::size_t(x)] = std::uint8_t(std::clamp(std::lround(sum), 0L, 255L));
    }
  }
  return out;
}

Grey TrimToInk(const Grey& source, int level) {
  // The bounds start inside out; right stays -1 when no pixel is dark enough.
  int left = source.width, right = -1, top = source.height, bottom = -1;
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      if (source.At(x, y) < level) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) return Grey();
  Grey out(right - left + 1, bottom - top + 1);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      out.level[std::size_t(y - top) * std::size_t(out.width) + std::size_t(x - left)] = source.At(x, y);
    }
  }
  return out;
}

void OrInto(Bitmap& dst, const Bitmap& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy) {
    for (int sx = 0; sx < src.width; ++sx) {
      if (src.At(sx, sy)) dst.Set(x + sx, y + sy);
    }
  }
}

Bitmap Centred(const Bitmap& src, int width, int height) {
  Bitmap out(width, height);
  // Division drops the half: 5 pixels in 8 leave 1 on the left and 2 on the right. A larger src
  // gets a negative offset and is cropped by Set.
  OrInto(out, src, (width - src.width) / 2, (height - src.height) / 2);
  return out;
}

Bitmap TurnLeft(const Bitmap& src) {
  Bitmap out(src.height, src.width);
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      // The column becomes the row, counted from the right: in a picture 3 wide, (2, 0) goes to
      // (0, 0) and (0, 1) to (1, 2).
      if (src.At(x, y)) out.Set(y, src.width - 1 - x);
    }
  }
  return out;
}

Bitmap Negated(const Bitmap& src) {
  Bitmap out = src;
  for (std::uint8_t& v : out.ink) v ^= 1;
  return out;
}

Bitmap FitImage(const Grey& image, int width, int height, int margin, int offset_x, const ToneChoice& tones,
                bool negate, int full_width) {
  Bitmap out;
  // An image already at full size skips scaling, margin and offset, so its pixels stay where they
  // are.
  if (image.width == full_width && image.height == height) {
    out = ToOneBit(image, tones);
  } else {
    const Grey fitted = ScaleToFit(image, width - 2 * margin, height - 2 * margin, kPixelAspect);
    const Bitmap inner = Centred(ToOneBit(fitted, tones), width, height);
    out = Bitmap(full_width, height);
    OrInto(out, inner, offset_x, 0);
  }
  // Negating comes last and covers the whole bitmap, so the margin and the area beside the picture
  // turn to ink as well.
  return negate ? Negated(out) : out;
}

}  // namespace content
