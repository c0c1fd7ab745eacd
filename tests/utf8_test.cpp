// SPDX-License-Identifier: GPL-3.0-or-later
// One table of UTF-8 byte sequences, well formed and not, run against every
// way text comes in through the platform: the decoder itself, a string of a
// key script, and a host file name turned into a DOS name (a name that is
// not UTF-8 is not listed). Over-long forms, surrogate halves, the leads
// F5 to FF and sequences cut short are refused everywhere alike.
#include <gtest/gtest.h>

#include <string>

#include "platform/host_files.hpp"
#include "platform/key_script.hpp"

namespace {

struct Case {
  const char* name;
  std::string bytes;
  bool valid;
  char32_t code_point = 0;  // of a valid one
};

const Case kCases[] = {
    {"ASCII", "A", true, U'A'},
    {"ä, two bytes", "\xC3\xA4", true, U'ä'},
    {"€, three bytes", "\xE2\x82\xAC", true, U'€'},
    {"U+10FFFF, the last", "\xF4\x8F\xBF\xBF", true, 0x10FFFF},
    {"over-long '.' (C0 AE)", "\xC0\xAE", false},
    {"over-long 'A' (C1 81)", "\xC1\x81", false},
    {"over-long '/' in three bytes", "\xE0\x80\xAF", false},
    {"over-long '/' in four bytes", "\xF0\x80\x80\xAF", false},
    {"a surrogate half (U+D800)", "\xED\xA0\x80", false},
    {"the last surrogate half (U+DFFF)", "\xED\xBF\xBF", false},
    {"past U+10FFFF (F4 90)", "\xF4\x90\x80\x80", false},
    {"lead F5", "\xF5\x80\x80\x80", false},
    {"lead F8", "\xF8\x88\x80\x80\x80", false},
    {"byte FF", "\xFF", false},
    {"byte FE", "\xFE", false},
    {"a lone continuation byte", "\x80", false},
    {"two bytes cut short", "\xC3", false},
    {"three bytes cut short", "\xE2\x82", false},
    {"four bytes cut short", "\xF0\x9F\x98", false},
    {"a broken sequence", "\xE2\x28\xA1", false},
};

TEST(Utf8, EveryEntryPointTakesTheSameSequencesAndRefusesTheSame) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The decoder.
    std::u32string cps;
    EXPECT_EQ(platform::DecodeUtf8(c.bytes, cps), c.valid);
    if (c.valid) {
      EXPECT_EQ(cps, std::u32string(1, c.code_point));
    }

    // A key script's string: refused as not UTF-8, or (€, U+10FFFF) for a
    // character the code page lacks.
    platform::KeyScript script;
    platform::KeyScriptError error;
    const bool in_cp437 = c.valid && platform::UnicodeToCp437(c.code_point) >= 0;
    EXPECT_EQ(platform::ParseKeyScript("\"x" + c.bytes + "y\"", script, error), in_cp437) << error.message;
    if (!c.valid) {
      EXPECT_NE(error.message.find("string is not UTF-8"), std::string::npos) << error.message;
    }

    // A host file name: listed under its DOS name only when it is UTF-8
    // (and the code page has the character; these all are in it).
    const auto dos = platform::HostNameToDos("zz" + c.bytes + ".shp");
    if (c.valid && c.code_point < 0x80) {
      EXPECT_EQ(dos, "zz" + c.bytes + ".shp");
    } else if (c.valid && c.code_point == U'ä') {
      EXPECT_EQ(dos, "zz\x84.shp");
    } else if (!c.valid) {
      EXPECT_EQ(dos, std::nullopt) << "listed as " << dos.value_or("");
    }
  }
}

}  // namespace
