// Stored cards: loading, saving and address labelling.
#pragma once

#include <span>
#include <string>

#include "screen/formats.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace cards {

// A stored card is the picture of page columns 0 to 287 and rows 2 to 345:
// the card area, the card frame's columns on both sides and two more.
constexpr int kCardImageLeft = 0;
constexpr int kCardImageTop = 2;
using screen::kCardImageBytes;
using screen::kCardImageHeight;
using screen::kCardImageWidth;
using screen::kCardRowBytes;
constexpr int kBlockHeaderBytes = 4;
// What the BlockBuffer holds behind the block header.
constexpr int kCardRoom = screen::kBlockBufferBytes - kBlockHeaderBytes;  // 23998

constexpr char kCardExtension[] = ".eps";
using screen::kCardFileHint;
// The file on the card path that tells the right disk is in.
constexpr char kCardMarker[] = "eps";

// The system font, read with its fixed glyph size: 14 rows of one byte.
constexpr char kSystemFont[] = "sys-14x1.fon";
constexpr int kSystemGlyphRows = 14;
// The work area cell through which every turned glyph passes.
constexpr int kScratchX = 640;
constexpr int kScratchY = 320;
// The lowest row a turned line climbs to.
constexpr int kTurnedTopRow = 4;

void LoadCard();  // F4
void SaveCard();  // F5

// Reads a card file and puts its image on the page at its place, replacing
// the card and the frame's columns beside it.
void PutCardFile(const std::string& dos_name);

// Offers to letter a loaded postcard with the sender's and the
// recipient's address.
void LabelCard();

// The two address blocks of a postcard and how many answers each takes.
enum class AddressBlock { Sender, Recipient };
constexpr int kSenderAnswers = 7;     // area code, number, 3 lines, postcode, town
constexpr int kRecipientAnswers = 5;  // 3 lines, postcode, town
// Draws a block's answers (code page 437 text, in the order the labelling
// asks them) onto the card; empty answers draw nothing.
void DrawAddressBlock(AddressBlock block, std::span<const std::string> answers);
// How many characters answer `index` of a block may hold before it would
// run over the stamp, the dividing line, the next answer or the card's
// edge; the answers before it decide where it starts. An answer longer
// than the system font's room is drawn in the narrow font, and this is the
// narrow font's room.
std::size_t AnswerRoom(AddressBlock block, std::span<const std::string> answers, int index);
// Draws one answer turned a quarter turn: glyph row r on page column
// line_x + r, the characters climbing from start_y. The system font must be
// open under the file number.
void DrawTurnedText(const std::string& answer, int line_x, int start_y, int extra_step);

// Whether a typed card name is one a stored card may carry: 1 to 8
// characters that a DOS file name allows (the name is upper-cased first).
bool IsCardName(const std::string& name);

}  // namespace cards
