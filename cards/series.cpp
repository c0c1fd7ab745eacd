/*
 * Turns a book address or the text of a sender file into the answers of an address block, in code
 * page 437 and in the order the labelling asks them. Both ways convert each field with TakeField
 * first and measure the finished block with CheckRooms afterwards, because the room of a town
 * depends on the postcode before it. Faults do not stop the work at the first one: they gather as
 * problems, while letters replaced by a near one are only notes.
 */
#include "cards/series.hpp"

#include <algorithm>
#include <span>

#include "platform/key_script.hpp"

namespace cards {

namespace {

// Keeps ASCII letters and digits alone, so spelling variants of a field name compare equal: "Zeile
// 1" and "ZEILE1" both give "zeile1", "Tel. Nr." gives "telnr".
std::string Lower(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c >= 'A' && c <= 'Z') out += char(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

// An answer (code page 437) as the UTF-8 of a message.
std::string Utf8OfCp437(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) platform::AppendUtf8(platform::Cp437ToUnicode(static_cast<unsigned char>(c)), out);
  return out;
}

// The position in these tables is the answer's index in its block, so their order must stay that
// of the labelling's lines.
constexpr const char* kRecipientFieldNames[kRecipientAnswers] = {"Zeile 1", "Zeile 2", "Zeile 3", "PLZ", "Ort"};
constexpr const char* kSenderFieldNames[kSenderAnswers] = {"Vorwahl", "Telefon", "Zeile 1", "Zeile 2",
                                                           "Zeile 3", "PLZ",     "Ort"};

// Turns one field into code page 437.
void TakeField(const char* field, std::string_view utf8, std::string& answer, std::vector<std::string>& problems,
               std::vector<std::string>& notes) {
  const Cp437Text text = ToCp437Nearest(utf8);
  answer = text.text;
  for (const std::string& c : text.changed) notes.push_back(std::string(field) + ": " + ShownField(c) + " (nearest letter)");
  if (!text.undrawable.empty()) {
    std::string list;
    for (const std::string& c : text.undrawable) list += (list.empty() ? "" : " ") + c;
    problems.push_back(std::string(field) + ": cannot be drawn in the system font: " + ShownField(list));
  }
}

// Every answer of a block against the room of its line.
void CheckRooms(AddressBlock block, std::span<const std::string> answers, const char* const* fields,
                std::vector<std::string>& problems) {
  // AnswerRoom gets the whole block, not one answer: a recipient's postcode of five characters
  // moves the town's start from row 117 to 107, which cuts its room from 19 to 17 characters.
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::size_t room = AnswerRoom(block, answers, int(i));
    if (answers[i].size() <= room) continue;
    problems.push_back(std::string(fields[i]) + ": \"" + ShownField(Utf8OfCp437(answers[i])) +
                       "\" is longer than its line (" +
                       std::to_string(answers[i].size()) + " characters, room for " + std::to_string(room) + ")");
  }
}

}  // namespace

SeriesCard SeriesCardFor(const BookAddress& address) {
  SeriesCard card;
  card.number = address.number;
  card.notes = address.notes;
  // An address that already has problems keeps them and its notes, but its answers are left
  // unfilled.
  if (!address.problems.empty()) {
    card.problems = address.problems;
    return card;
  }
  // An extra line takes Zeile 2 and pushes the street to Zeile 3; without one the street stands in
  // Zeile 2 and Zeile 3 stays empty.
  const bool extra = !address.extra.empty();
  const std::string fields[kRecipientAnswers] = {address.name, extra ? address.extra : address.street,
                                                 extra ? address.street : std::string(), address.postcode,
                                                 address.town};
  for (int i = 0; i < kRecipientAnswers; ++i) {
    TakeField(kRecipientFieldNames[i], fields[i], card.answers[std::size_t(i)], card.problems, card.notes);
  }
  CheckRooms(AddressBlock::Recipient, card.answers, kRecipientFieldNames, card.problems);
  // Each goes to the front, so with all three missing the list begins "no town", "no postcode",
  // "no name".
  if (address.name.empty()) card.problems.insert(card.problems.begin(), "no name");
  if (address.postcode.empty()) card.problems.insert(card.problems.begin(), "no postcode");
  if (address.town.empty()) card.problems.insert(card.problems.begin(), "no town");
  return card;
}

SenderFile ReadSenderFile(std::string_view bytes) {
  SenderFile sender;
  const std::string text = BookTextAsUtf8(bytes);
  std::size_t start = 0;
  int line_number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line end runs to the end of the text; start then lies past it and the
    // loop ends.
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    const std::string key = Lower(line.substr(0, colon));
    int index = -1;
    for (int i = 0; i < kSenderAnswers; ++i) {
      if (key == Lower(kSenderFieldNames[i])) index = i;
    }
    if (key == "telvorwahl") index = 0;
    if (key == "telnr" || key == "tel" || key == "telefonnummer") index = 1;
    // Without a colon the key was made from the whole line, so it may match a field name; it is
    // refused here, before colon + 1 would wrap to 0 and take the line as its own value.
    if (colon == std::string::npos || index < 0) {
      sender.problems.push_back("line " + std::to_string(line_number) + ": \"" + ShownField(line) +
                                "\" is not \"Field: value\" with a field of Vorwahl, Telefon, Zeile 1, Zeile 2, "
                                "Zeile 3, PLZ, Ort");
      continue;
    }
    // A field given twice keeps the later value, but problems and notes of the earlier one remain.
    TakeField(kSenderFieldNames[index], Trim(line.substr(colon + 1)), sender.answers[std::size_t(index)],
              sender.problems, sender.notes);
  }
  // Measured only after the last line, as the fields may come in any order. A field not given
  // stays empty and fits.
  CheckRooms(AddressBlock::Sender, sender.answers, kSenderFieldNames, sender.problems);
  return sender;
}

}  // namespace cards
