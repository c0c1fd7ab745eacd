#include "screen/catalogue.hpp"

#include <algorithm>

#include "screen/catalogue_data.hpp"
#include "screen/ui.hpp"

namespace screen {
namespace {

using catalogue_data::Catalogue;
using catalogue_data::Text;

const Catalogue* g_language = nullptr;  // null: German

std::string_view Lookup(std::string_view german) {
  const auto texts = g_language->texts;
  const auto it = std::lower_bound(texts.begin(), texts.end(), german,
                                   [](const Text& t, std::string_view key) { return t.german < key; });
  if (it != texts.end() && it->german == german) return it->shown;
  return {};
}

}  // namespace

void UseLanguage(std::string_view code) {
  g_language = nullptr;
  for (std::size_t i = 0; i < catalogue_data::kCatalogueCount; ++i) {
    if (catalogue_data::kCatalogues[i].code == code) g_language = &catalogue_data::kCatalogues[i];
  }
}

bool SpeaksGerman() { return g_language == nullptr; }

std::string Shown(std::string_view german) {
  if (g_language == nullptr || german.empty()) return std::string(german);
  if (const std::string_view shown = Lookup(german); !shown.empty()) return std::string(shown);
  // A text filled up with blanks to clear the rest of its line is looked up
  // without them.
  if (const std::size_t end = german.find_last_not_of(' '); end != std::string_view::npos && end + 1 < german.size()) {
    std::string shown = Shown(german.substr(0, end + 1));
    shown.resize(german.size(), ' ');
    return shown;
  }
  for (const Text& p : g_language->patterns) {
    const std::size_t hole = p.german.find("%s");
    const std::string_view before = p.german.substr(0, hole), after = p.german.substr(hole + 2);
    if (german.size() < before.size() + after.size() || !german.starts_with(before) || !german.ends_with(after)) {
      continue;
    }
    std::string_view middle = german.substr(before.size(), german.size() - before.size() - after.size());
    // A value filled up with blanks to its column is looked up without them.
    const std::size_t blanks = middle.size() - std::min(middle.size(), middle.find_last_not_of(' ') + 1);
    middle.remove_suffix(blanks);
    std::string inner = Shown(middle);
    // The translation's own filling goes: the whole text is filled up below.
    if (const std::size_t end = inner.find_last_not_of(' '); end != std::string::npos) inner.resize(end + 1);
    inner.resize(inner.size() + blanks, ' ');
    const std::size_t at = p.shown.find("%s");
    std::string out = std::string(p.shown.substr(0, at)) + inner + std::string(p.shown.substr(at + 2));
    // The German text's cells, no more and no fewer.
    out.resize(std::max(out.size(), german.size()), ' ');
    if (out.size() > german.size()) out.resize(german.size());
    return out;
  }
  return std::string(german);
}

char YesKey() { return g_language == nullptr ? 'j' : g_language->yes; }
char NoKey() { return g_language == nullptr ? 'n' : g_language->no; }

}  // namespace screen
