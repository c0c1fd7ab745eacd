// SPDX-License-Identifier: GPL-3.0-or-later
// One table of UTF-8 byte sequences, well formed and not, run against every
// way text comes in through the platform: the decoder itself, a string of a
// key script, a host file name turned into a DOS name (a name that is not
// UTF-8 is not listed), an address book's text and the programs' text into
// code page 437. Over-long forms, surrogate halves, the leads
// F5 to FF and sequences cut short are refused everywhere alike.
#include <gtest/gtest.h>

#include <string>

#include "cards/address_book.hpp"
#include "platform/host_files.hpp"
#include "platform/key_script.hpp"
#include "programs/common/cp437.hpp"
#include "support/utf8_cases.hpp"

namespace {

using testing_support::kUtf8Cases;

TEST(Utf8, EveryEntryPointTakesTheSameSequencesAndRefusesTheSame) {
  for (const testing_support::Utf8Case& c : kUtf8Cases) {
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

    // An address book's text: UTF-8 as it is, anything else read as
    // Windows-1252 (so never as the character an over-long form mimics).
    const std::string book = cards::BookTextAsUtf8("Name;" + c.bytes + "\r\n");
    if (c.valid) {
      EXPECT_EQ(book, "Name;" + c.bytes + "\r\n");
    } else {
      EXPECT_NE(book, "Name;" + c.bytes + "\r\n");
      std::u32string decoded;
      EXPECT_TRUE(platform::DecodeUtf8(book, decoded)) << "the book's text is UTF-8 afterwards";
    }

    // The programs' text (a banner, a font's name): a sequence that is not
    // UTF-8 is one missing character a byte, never a character it is not.
    int missing = 0;
    const std::string cp437 = content::Utf8ToCp437(c.bytes, missing);
    if (c.valid) {
      EXPECT_EQ(missing, platform::UnicodeToCp437(c.code_point) >= 0 ? 0 : 1);
    } else {
      EXPECT_EQ(cp437, std::string(std::size_t(missing), '?'));
      EXPECT_GE(missing, 1);
    }
  }
}

}  // namespace
