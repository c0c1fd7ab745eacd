// The picture files of the starter disk: each picture drawn from a sign of
// Symbola, from a public-domain clip art picture, or composed of both, with
// the settings that keep it recognisable at 88 x 52.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "programs/common/bitmap.hpp"
#include "programs/common/font_render.hpp"

namespace starter {

struct PictureFile {
  std::string file;   // e.g. "weihnach.shp"
  std::string title;  // the theme
  std::vector<content::Bitmap> pictures;
  std::string sources;  // one line a picture: number, name, source
};

struct MadePictures {
  std::vector<PictureFile> files;
  std::map<std::string, content::Bitmap> by_name;  // every picture by its German name
};

// The share of the ink of two pictures that only one of them has: the
// pixels they differ in over the pixels inked in either (0 the same, 1
// nothing in common).
double InkDifference(const content::Bitmap& a, const content::Bitmap& b);
// No two pictures of the disk are closer than this, so that none is a near
// repeat of another.
constexpr double kLeastInkDifference = 0.15;

// Draws every picture file. False, with a reason, when a source is missing
// or comes out blank, or when a picture differs from another in less than
// kLeastInkDifference of their ink.
bool MakePictureFiles(const std::filesystem::path& symbola, const std::filesystem::path& clipart, MadePictures& made,
                      std::string& error);

// The picture of that name drawn afresh at width x height, without a
// margin, for cards (composed pictures grow by whole pixels).
bool DrawLarge(content::SignFont& symbola, const std::filesystem::path& clipart, const std::string& name, int width,
               int height, content::Bitmap& out, std::string& error);

}  // namespace starter
