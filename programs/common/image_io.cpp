// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/image_io.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <vector>

#include "programs/common/files.hpp"

namespace content {

namespace {

// Turns PNG and JPEG files into grey pixels, and grey or one-bit images into PNG files. ReadImage
// loads the whole file and picks a decoder by its first bytes; both decoders read the header, pass
// its size through SizeAllowed and only then allocate pixels. Each decodes into a local Grey that
// is moved to the caller at the end, so a failed read leaves the caller's image as it was. Writing
// goes from WriteBitmapPng through WritePng to WriteFileAtomic, with the PNG built in memory
// first.
bool SizeAllowed(std::int64_t width, std::int64_t height, std::string& error) {
  if (width < 1 || height < 1) {
    error = "the image has no pixels";
    return false;
  }
  // The side limit alone would let 16384 x 16384 through, about 268 million pixels; the product
  // catches that, while 8000 x 5000 lands exactly on 40 million and passes.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    error = "the image is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
            std::to_string(kMaxImageSide) + " a side and " + std::to_string(kMaxImagePixels / 1'000'000) +
            " million in all are accepted";
    return false;
  }
  return true;
}

bool ReadPng(const std::vector<std::uint8_t>& bytes, Grey& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = std::string("not a readable PNG (") + png.message + ")";
    return false;
  }
  if (!SizeAllowed(png.width, png.height, error)) {
    // After a successful begin the png_image holds decoder state, so leaving before the finish
    // call has to free it.
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_GRAY;
  Grey out(int(png.width), int(png.height));
  // The grey format has no alpha channel, so libpng needs a background colour to blend transparent
  // pixels onto.
  const png_color white = {255, 255, 255};
  if (!png_image_finish_read(&png, &white, out.level.data(), png_int_32(png.width), nullptr)) {
    error = std::string("the PNG is damaged (") + png.message + ")";
    png_image_free(&png);
    return false;
  }
  image = std::move(out);
  return true;
}

bool ReadJpeg(const std::vector<std::uint8_t>& bytes, Grey& image, std::string& error) {
  std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), &tjDestroy);
  if (!tj) {
    error = "the JPEG decoder cannot start";
    return false;
  }
  int width = 0, height = 0, subsampling = 0, colours = 0;
  if (tjDecompressHeader3(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                          &subsampling, &colours) != 0) {
    error = std::string("not a readable JPEG (") + tjGetErrorStr2(tj.get()) + ")";
    return false;
  }
  if (!SizeAllowed(width, height, error)) return false;
  Grey out(width, height);
  // Warnings (a file cut short, for one) count as failures: a half-decoded
  // picture is not what the user asked for.
  if (tjDecompress2(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), out.level.data(), width, width,
                    height, TJPF_GRAY, TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
    error = std::string("the JPEG is damaged (") + tjGetErrorStr2(tj.get()) + ")";
    return false;
  }
  image = std::move(out);
  return true;
}

}  // namespace

bool ReadImage(const std::filesystem::path& file, Grey& image, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(file, kMaxImageFileBytes, bytes, error)) return false;
  bool ok = false;
  // The length test comes first because memcmp would read past the end of a file shorter than the
  // signature.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    ok = ReadPng(bytes, image, error);
  } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    ok = ReadJpeg(bytes, image, error);
  } else {
    error = "neither a PNG nor a JPEG image";
  }
  if (!ok) error = file.string() + ": " + error;
  return ok;
}

bool WritePng(const std::filesystem::path& file, const Grey& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size needed; the second call writes the bytes.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.level.data(), png_int_32(image.width), nullptr)) {
    error = file.string() + ": " + png.message;
    return false;
  }
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.level.data(), png_int_32(image.width),
                                 nullptr)) {
    error = file.string() + ": " + png.message;
    return false;
  }
  bytes.resize(size);
  return WriteFileAtomic(file, bytes, error);
}

bool WriteBitmapPng(const std::filesystem::path& file, const Bitmap& image, int scale_x, int scale_y,
                    std::string& error) {
  Grey out(image.width * scale_x, image.height * scale_y);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Dividing the target position gives the source pixel: with scale_x 3, columns 6 to 8 all
      // read source column 2. Only ink is written, so paper keeps the level a new Grey starts
      // with.
      if (image.At(x / scale_x, y / scale_y)) out.level[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = 0;
    }
  }
  return WritePng(file, out, error);
}

}  // namespace content
