// Images as the converters handle them: one-bit pictures (ink or paper) and
// grey images, with scaling, thresholding and dithering.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

// Pixels of the page are this many times as tall as wide (a compromise
// between the screen, 1.5, and the 9-pin print, about 1.1). Artwork made
// from square-pixel sources is widened by this factor.
constexpr double kPixelAspect = 1.25;

// A one-bit image, one byte a pixel: 1 is ink (lit on the screen, printed
// on paper), 0 is paper.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), ink(std::size_t(w) * std::size_t(h), 0) {}
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  void Set(int x, int y, bool value = true) {
    if (x >= 0 && y >= 0 && x < width && y < height) {
      ink[std::size_t(y) * std::size_t(width) + std::size_t(x)] = value ? 1 : 0;
    }
  }
  bool operator==(const Bitmap&) const = default;
};

// A grey image, one byte a pixel: 0 is black (full ink), 255 white (paper).
struct Grey {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> level;

  Grey() = default;
  Grey(int w, int h, std::uint8_t fill = 255)
      : width(w), height(h), level(std::size_t(w) * std::size_t(h), fill) {}
  std::uint8_t At(int x, int y) const { return level[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// How grey becomes one bit: a threshold for line art, Atkinson's error
// diffusion for tones (photographs, shading).
enum class Tones { Threshold, Dither };
struct ToneChoice {
  Tones tones = Tones::Threshold;
  int level = 128;  // grey below this is ink (threshold only)
};

Bitmap ToOneBit(const Grey& grey, const ToneChoice& choice);
Grey ToGrey(const Bitmap& bitmap);

// Scales an image so that it fits into max_width x max_height, keeping its
// proportions for target pixels `aspect` times as tall as the source
// pixels are; area averaging when shrinking. The result is at least 1 x 1.
Grey ScaleToFit(const Grey& source, int max_width, int max_height, double aspect);

// The smallest rectangle holding every pixel darker than level, as a new
// image; an image without such pixels gives an empty one.
Grey TrimToInk(const Grey& source, int level);

// ORs src into dst with its top-left pixel at (x, y); clipped.
void OrInto(Bitmap& dst, const Bitmap& src, int x, int y);
// src centred on a blank width x height bitmap (rounded to the left and up).
Bitmap Centred(const Bitmap& src, int width, int height);
// A quarter turn anticlockwise: the right edge becomes the top.
Bitmap TurnLeft(const Bitmap& src);
// Every pixel flipped.
Bitmap Negated(const Bitmap& src);

// The blank pixels an imported picture keeps on every side unless told.
constexpr int kPictureMargin = 2;
// An image made into one bit of width x height inside margin, placed at
// offset_x on a bitmap full_width across (an image of exactly that size is
// taken pixel for pixel), negated when asked: an imported picture or card.
Bitmap FitImage(const Grey& image, int width, int height, int margin, int offset_x, const ToneChoice& tones,
                bool negate, int full_width);

}  // namespace content
