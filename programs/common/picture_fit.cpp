// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/picture_fit.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace content {

namespace {

Grey Cropped(const Grey& image, const PictureSettings& s) {
  if (s.crop_left <= 0 && s.crop_top <= 0 && s.crop_right >= 100 && s.crop_bottom >= 100) return image;
  const int left = std::clamp(image.width * s.crop_left / 100, 0, image.width);
  const int right = std::clamp(image.width * s.crop_right / 100, left, image.width);
  const int top = std::clamp(image.height * s.crop_top / 100, 0, image.height);
  const int bottom = std::clamp(image.height * s.crop_bottom / 100, top, image.height);
  Grey out(right - left, bottom - top);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      out.level[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = image.At(left + x, top + y);
    }
  }
  return out;
}

// Along one line of n pixels, from `in` to `out` (both stepping by `step`):
// every pixel within r of ink (0) becomes ink. Forwards marks ink within r
// after it, backwards within r before.
void GrowLine(const std::uint8_t* in, std::uint8_t* out, int n, std::ptrdiff_t step, int r) {
  int last = -1 - r;  // the last ink pixel seen
  for (int i = 0; i < n; ++i) {
    if (in[i * step] == 0) last = i;
    if (i - last <= r) out[i * step] = 0;
  }
  last = n + r;
  for (int i = n - 1; i >= 0; --i) {
    if (in[i * step] == 0) last = i;
    if (last - i <= r) out[i * step] = 0;
  }
}

// Ink (0) grown by r pixels in every direction: a square maximum filter,
// one pass across and one down.
Grey Grown(const Grey& mask, int r) {
  if (r <= 0) return mask;
  const int w = mask.width, h = mask.height;
  Grey across(w, h), out(w, h);
  for (int y = 0; y < h; ++y) {
    const std::size_t row = std::size_t(y) * std::size_t(w);
    GrowLine(mask.level.data() + row, across.level.data() + row, w, 1, r);
  }
  for (int x = 0; x < w; ++x) GrowLine(across.level.data() + x, out.level.data() + x, h, w, r);
  return out;
}

}  // namespace

Bitmap FitPicture(const Grey& image, int width, int height, const PictureSettings& s) {
  const int inner_w = std::max(1, width - 2 * s.margin), inner_h = std::max(1, height - 2 * s.margin);
  const bool lines = s.tones == Tones::Threshold;
  Grey part = Cropped(image, s);
  if (lines) {
    Grey mask(part.width, part.height);
    const int w = part.width, h = part.height;
    const std::uint8_t* in = part.level.data();
    std::uint8_t* out = mask.level.data();
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* row = in + std::size_t(y) * std::size_t(w);
      const std::uint8_t* below = y + 1 < h ? row + w : nullptr;
      for (int x = 0; x < w; ++x) {
        const int v = row[x];
        bool ink = v < s.level;
        if (!ink && s.edges > 0) {
          ink = (x + 1 < w && std::abs(v - row[x + 1]) > s.edges) || (below != nullptr && std::abs(v - below[x]) > s.edges);
        }
        if (ink) out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 0;
      }
    }
    part = std::move(mask);
  }
  part = TrimToInk(part, lines ? 128 : 250);
  if (part.width == 0) return Bitmap(width, height);
  Bitmap picture;
  if (lines) {
    // Source pixels to one target pixel, as ScaleToFit will shrink.
    const double per_target =
        std::max(double(part.width) * s.aspect / double(inner_w), double(part.height) / double(inner_h));
    const int r = int(std::lround(double(s.thicken) * per_target / 2.0 - 0.5));
    if (r > 0) {
      // Room for the growth, so that the outer strokes keep their width.
      Grey padded(part.width + 2 * r, part.height + 2 * r);
      for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
          padded.level[std::size_t(y + r) * std::size_t(padded.width) + std::size_t(x + r)] = part.At(x, y);
        }
      }
      part = Grown(padded, r);
    }
    const Grey small = ScaleToFit(part, inner_w, inner_h, s.aspect);
    picture = ToOneBit(small, {Tones::Threshold, 256 - std::clamp(s.coverage, 1, 255)});
  } else {
    picture = ToOneBit(ScaleToFit(part, inner_w, inner_h, s.aspect), {Tones::Dither, 128});
  }
  Bitmap out = Centred(picture, width, height);
  if (s.negate) {
    // Paper inside the margin becomes ink, the margin stays paper.
    for (int y = s.margin; y < height - s.margin; ++y) {
      for (int x = s.margin; x < width - s.margin; ++x) out.Set(x, y, !out.At(x, y));
    }
  }
  return out;
}

}  // namespace content
