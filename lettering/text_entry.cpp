#include "lettering/lettering.hpp"

namespace lettering {

void Lettering() {}

void ShowFontSample(const std::string&) {}

}  // namespace lettering
