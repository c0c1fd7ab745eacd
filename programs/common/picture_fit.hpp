// SPDX-License-Identifier: GPL-3.0-or-later
// A grey image (line art, a sign, a photograph) made into a small one-bit
// picture: cut to a part, cut to its ink, lines thickened before shrinking
// so that thin strokes survive, scaled for the page's pixel shape and
// centred.
#pragma once

#include "programs/common/bitmap.hpp"

namespace content {

struct PictureSettings {
  Tones tones = Tones::Threshold;
  int level = 128;  // threshold: source grey below this is ink
  // Threshold: where neighbouring source pixels differ by more than this,
  // the edge is ink too, so that coloured areas become outlines (0 off).
  int edges = 0;
  // Threshold: strokes grown to about this many target pixels wide before
  // shrinking (0 keeps them as drawn; thin lines then fade away).
  int thicken = 0;
  // Threshold: a target pixel is ink when at least this share (in 1/256)
  // of it is covered.
  int coverage = 80;
  int crop_left = 0, crop_top = 0, crop_right = 100, crop_bottom = 100;  // percent of the source
  int margin = 2;                // blank pixels on every side
  double aspect = kPixelAspect;  // widening across, for the page's pixel shape
  bool negate = false;
};

// The picture, width x height. An image without ink gives a blank one.
Bitmap FitPicture(const Grey& image, int width, int height, const PictureSettings& settings);

}  // namespace content
