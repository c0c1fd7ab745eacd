/*
 * Loading checks a shape file's header before it touches the shared BlockBuffer; saving builds the
 * whole image in memory and writes it in one call.
 */
#include "screen/shape_file.hpp"

#include <array>
#include <vector>

#include "platform/platform.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace screen {

void LoadShapeFile(const std::string& dos_name) {
  auto& buffer = screen::Shared().BlockBuffer;
  platform::OpenFile(dos_name, platform::FileMode::Binary);
  std::array<std::uint8_t, kShapeHeaderBytes> header{};
  platform::ReadBytesAt(0, header);
  // Low byte first: header bytes 44 and 1 give 44 + 256 = 300.
  const std::size_t n = std::size_t(header[5] | (header[6] << 8));
  if (header[0] != kShapeMarker || n > buffer.size()) {
    // Refused before a data byte is read; the handler gives the function up.
    platform::RefuseFile(platform::ErrorCode::BadFileMode);
    return;
  }
  // Bytes of BlockBuffer beyond n keep their earlier contents.
  platform::ReadBytesAt(kShapeHeaderBytes, std::span<std::uint8_t>(buffer.data(), n));
  platform::CloseFile();
}

void SaveShapeFile(const std::string& dos_name, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(data.size() + kShapeHeaderBytes + 1);
  const std::size_t n = data.size();
  // The length field has 16 bits, so data must not exceed 65535 bytes.
  bytes.insert(bytes.end(), {kShapeMarker, 0, 0, 0, 0, std::uint8_t(n), std::uint8_t(n >> 8)});
  bytes.insert(bytes.end(), data.begin(), data.end());
  bytes.push_back(kShapeEnd);
  platform::OpenFile(dos_name, platform::FileMode::Output);
  platform::WriteBytes(bytes);
  platform::CloseFile();
}

}  // namespace screen
