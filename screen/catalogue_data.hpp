// The compiled catalogues of the designer's texts (made at build time from
// po/*.po by tools/make_catalogue): for each language its translations of
// the German texts, filled up with blanks to the German text's cells, and
// the keys that answer yes and no.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace screen::catalogue_data {

struct Text {
  std::string_view german;  // code page 437, as the designer prints it; a pattern holds "%s"
  std::string_view shown;
};

struct Catalogue {
  std::string_view code;           // "en"
  std::span<const Text> texts;     // sorted by the German text
  std::span<const Text> patterns;  // texts with one "%s"
  char yes, no;
};

extern const Catalogue kCatalogues[];
extern const std::size_t kCatalogueCount;

}  // namespace screen::catalogue_data
