// SPDX-License-Identifier: GPL-3.0-or-later
// make_page_keys OUT.js
//
// Writes the PC's key codes (platform/pc_keys.hpp) as the page's script
// table PC_KEY, so that the browser's keyboard and its on-screen keys use the
// same codes as the window and the designer without a copy of them.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pc_keys.hpp"

namespace {

namespace k = platform::pc_key;

struct Named {
  const char* name;
  int code;
};

constexpr Named kKeys[] = {
    {"F1", k::F1},           {"F10", k::F10},           {"ShiftF1", k::ShiftF1}, {"CtrlF1", k::CtrlF1},
    {"AltF1", k::AltF1},     {"F11", k::F11},           {"F12", k::F12},         {"ShiftF11", k::ShiftF11},
    {"CtrlF11", k::CtrlF11}, {"AltF11", k::AltF11},     {"ShiftTab", k::ShiftTab}, {"Home", k::Home},
    {"Up", k::Up},           {"PageUp", k::PageUp},     {"Left", k::Left},       {"Right", k::Right},
    {"End", k::End},         {"Down", k::Down},         {"PageDown", k::PageDown}, {"Insert", k::Insert},
    {"Delete", k::Delete},   {"Alt1", k::Alt1},         {"Backspace", k::Backspace}, {"Tab", k::Tab},
    {"Enter", k::Enter},     {"Esc", k::Esc},           {"Space", k::Space},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_page_keys OUT.js\n");
    return 2;
  }
  std::ostringstream js;
  js << "// The PC's key codes, made at build time from platform/pc_keys.hpp.\nvar PC_KEY = {\n";
  for (const Named& key : kKeys) js << "  " << key.name << ": " << key.code << ",\n";
  js << "  AltLetters: [";
  for (std::size_t i = 0; i < k::AltLetters.size(); ++i) js << (i ? ", " : "") << k::AltLetters[i];
  js << "]\n};\n";
  std::ofstream out(argv[1], std::ios::binary);
  out << js.str();
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_page_keys: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
