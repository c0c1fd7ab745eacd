// zimbelo-convert's picture import in the page: an uploaded photo or
// drawing, decoded to grey by the browser (it reads PNG and JPEG where the
// web build has no libpng or libjpeg), becomes one picture, dithered, in a
// picture file of its own, made as `zimbelo-convert picture-import FILE.shp
// IMAGE --dither` makes it.
#include <emscripten.h>

#include <string>

#include "programs/common/bitmap.hpp"
#include "programs/common/files.hpp"
#include "programs/common/formats.hpp"
#include "programs/common/image_io.hpp"

namespace {

std::string g_answer;

}  // namespace

// grey: width x height levels (0 black, 255 white), transparent parts
// already paper. Returns "" when the file was written, else the reason.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zimbelo_import_picture(const std::uint8_t* grey, int size, int width,
                                                                   int height, const char* file) {
  g_answer.clear();
  if (width < 1 || height < 1 || width > content::kMaxImageSide || height > content::kMaxImageSide ||
      std::int64_t(width) * height > content::kMaxImagePixels || size != width * height) {
    g_answer = "das Bild ist zu gross (hoechstens " + std::to_string(content::kMaxImagePixels / 1'000'000) +
               " Millionen Bildpunkte)";
    return g_answer.c_str();
  }
  const std::filesystem::path shp = file;
  if (content::CountListedFiles(shp.parent_path(), ".shp") >= content::kMaxListedFiles) {
    g_answer = "a:\\bilder\\ hat schon " + std::to_string(content::kMaxListedFiles) + " Bilddateien";
    return g_answer.c_str();
  }
  content::Grey image(width, height);
  image.level.assign(grey, grey + size);
  content::ToneChoice tones;
  tones.tones = content::Tones::Dither;
  const std::vector<content::Bitmap> pictures = {content::FitImage(
      image, content::kPictureWidth, content::kPictureHeight, content::kPictureMargin, 0, tones, false,
      content::kPictureWidth)};
  content::Bytes bytes;
  std::string error;
  if (!content::AppendPictures(bytes, pictures, error) || !content::WriteFileAtomic(shp, bytes, error)) {
    g_answer = error;
  }
  return g_answer.c_str();
}
