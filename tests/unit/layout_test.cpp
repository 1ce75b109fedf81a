// Phrases and the boards they give, byte for byte; and every refusal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "charset/charset.h"
#include "layout/phrase.h"

namespace {

using velmo::LaidOut;
using velmo::PhraseVerdict;

// The five source lines of a phrase's puzzle (without their kind digits),
// or "error: TEXT".
std::string Lay(const std::string& line) {
  // A fresh object for each line, so that no message or board of an earlier case can show up in
  // this one.
  auto out = std::make_unique<LaidOut>();
  switch (velmo::ReadPhrase(reinterpret_cast<const unsigned char*>(line.data()), line.size(), *out)) {
    case PhraseVerdict::kSkip: return "skip";
    case PhraseVerdict::kError: return std::string("error: ") + out->message;
    case PhraseVerdict::kPuzzle: break;
  }
  std::string lines;
  // Rows are taken by count, not up to a NUL, so a stray zero in a cell would show as a
  // difference. A row is 14 characters in the cases, with '*' for a blank cell.
  for (const auto& row : out->board) lines += std::string(row, velmo::kCells) + "\n";
  // The category goes by its stored length, without padding, so an empty one still adds a bare
  // line feed, as in the case '| a|b'.
  return lines + std::string(out->category, out->categoryLength) + "\n";
}

// One line of input and the exact text Lay must give for it: five lines, 'skip' or an error.
struct Case {
  const char* why;
  std::string line;
  std::string lines;
};

// The boards show the placement. A row's text is centred with the odd blank on the right: 'lake
// geneva' has 11 characters, so of 3 blanks 1 stands before it and 2 after. Rows 1 and 4 take at
// most 12 letters, rows 2 and 3 take 14, which is why three 14-letter words are refused although
// the four rows hold 52 letters in all.
TEST(Layout, Boards) {
  // A row without letters. A phrase that fits one row stands in row 2, so it has one of these
  // above it and two below.
  const std::string none = "**************\n";
  // Columns in the messages count from 1 at the start of the whole line, not of the phrase: in 'x
  // | a*b' the '*' is at column 6. The totals include one blank between words: 40 one-letter words
  // make 40 + 39 = 79, three of 14 letters make 42 + 2 = 44.
  const Case cases[] = {
      {"one row", "Place | Lake Geneva", none + "*lake*geneva**\n" + none + none + "Place\n"},
      {"fewest rows first: 14 in one row, not 7 and 7", "x | Morning tea on",
       none + "morning*tea*on\n" + none + none + "x\n"},
      {"balanced: 11 and 13, not 14 and 10", "Daily Ritual | Morning tea on the porch!",
       none + "*morning*tea**\n" "on*the*porch!*\n" + none + "Daily Ritual\n"},
      {"a tie on the longest row: the longer row first", "x | Three short words",
       none + "*three*short**\n" "****words*****\n" + none + "x\n"},
      {"punctuation", "Saying | WHAT'S UP, DOC?", none + "****what's****\n" "***up,*doc?***\n" + none + "Saying\n"},
      {"a 14-letter word fills row 2", "x | Characteristic", none + "characteristic\n" + none + none + "x\n"},
      {"rows 1 to 3 win the tie with rows 2 to 4; a 13-letter word in the middle", "x | a extraordinary b",
       "******a*******\n" "extraordinary*\n" "******b*******\n" + none + "x\n"},
      {"rows 2 to 4 where row 1 cannot take the first word", "x | characteristic extraordinary a",
       none + "characteristic\n" "extraordinary*\n" "******a*******\n" "x\n"},
      {"all four rows", "x | a characteristic extraordinary b",
       "******a*******\n" "characteristic\n" "extraordinary*\n" "******b*******\n" "x\n"},
      {"12 letters fit row 1", "x | intelligence extraordinary characteristic",
       "*intelligence*\n" "extraordinary*\n" "characteristic\n" + none + "x\n"},
      {"Windows-1252 letters, lowered", "People | \xC3\x9C" "ber Caf\xC3\xA9 \xC5\x92uvre \xC5\xA0" "a",
       none + "**\xFC" "ber*caf\xE9***\n" "***\x9C" "uvre*\x9A" "a***\n" + none + "People\n"},
      {"a no-break space is a blank cell that keeps its words in one row", "City | New\xC2\xA0York is big",
       none + "***new*york***\n" "****is*big****\n" + none + "City\n"},
      {"a soft hyphen is dropped: words are never split", "x | Ele\xC2\xAD" "fan\xC2\xAD" "ten",
       none + "**elefanten***\n" + none + none + "x\n"},
      {"a soft hyphen after the last blank adds no word", "Cat | ab \xC2\xAD", none + "******ab******\n" + none + none + "Cat\n"},
      {"nor does one before the first", "Cat | \xC2\xAD ab", none + "******ab******\n" + none + none + "Cat\n"},
      {"four 12-letter words, then a tab and a soft hyphen", "x | intelligence intelligence intelligence intelligence\t\xC2\xAD",
       "*intelligence*\n" "*intelligence*\n" "*intelligence*\n" "*intelligence*\n" "x\n"},
      {"blanks: any run of spaces and tabs", " Tabs\t|\tone \t two  ", none + "***one*two****\n" + none + none + "Tabs\n"},
      {"the category as typed, '*' and Windows-1252 kept", "\xE2\x82\xAC*Ab  Cd | x",
       none + "******x*******\n" + none + none + "\x80*Ab  Cd\n"},
      {"an empty category; the first '|' splits", "| a|b", none + "*****a|b******\n" + none + none + "\n"},
      {"a category of 14", "abcdefghijklmn|x", none + "******x*******\n" + none + none + "abcdefghijklmn\n"},
      {"CR inside a line is a control", "x | a\rb", "error: control character U+000D in the phrase at column 6"},
      {"blank line", " \t ", "skip"},
      {"comment", "  // a | b", "skip"},
      {"a single slash is no comment", "/ a", "error: no '|' between category and phrase: write CATEGORY | PHRASE"},
      {"empty phrase", "Place |  ", "error: the phrase after '|' is empty"},
      {"no-break spaces alone", "Place | \xC2\xA0 \xC2\xA0", "error: the phrase after '|' is empty"},
      {"soft hyphens alone", "Place | \xC2\xAD\xC2\xAD", "error: the phrase after '|' is empty"},
      {"asterisk", "x | a*b", "error: '*' in the phrase at column 6: it stands for a blank cell; write a blank instead"},
      {"invalid UTF-8", "x | caf\xE9", "error: invalid UTF-8 in the phrase at column 8 (byte 0xE9); save the file as UTF-8"},
      {"overlong UTF-8", "x | \xC0\xAF", "error: invalid UTF-8 in the phrase at column 5 (byte 0xC0); save the file as UTF-8"},
      {"a surrogate", "x | \xED\xA0\x80", "error: invalid UTF-8 in the phrase at column 5 (byte 0xED); save the file as UTF-8"},
      {"truncated UTF-8 in the category", "\xC3 | x", "error: invalid UTF-8 in the category at column 1 (byte 0xC3); save the file as UTF-8"},
      {"no cell for it", "x | \xC4\x81",
       "error: '\xC4\x81' (U+0101) in the phrase at column 5 has no cell on the handheld, which shows Windows-1252 "
       "characters only"},
      {"a C1 control", "x | a\xC2\x85", "error: control character U+0085 in the phrase at column 6"},
      {"a tab inside the category", "a\tb | x", "error: control character U+0009 in the category at column 2"},
      {"a long category", "abcdefghijklmno | x", "error: category has 15 characters; at most 14"},
      {"a long word", "x | a Supercalifragilistic", "error: word 2 of the phrase has 20 characters; at most 14 fit a row"},
      {"three 14-letter words", "x | characteristic characteristic characteristic",
       "error: does not fit on the board: 14 characters in the longest word, 44 in all"},
      {"more words than cells", "x | " + [] { std::string s; for (int i = 0; i < 40; ++i) s += "a "; return s; }(),
       "error: does not fit on the board: 1 characters in the longest word, 79 in all"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lay(c.line), c.lines) << c.why;
}

TEST(Layout, Windows1252Mapping) {
  // Every assigned byte maps back from its code point, and nothing else does.
  int assigned = 0;
  for (std::uint32_t code = 0; code < 0x10000; ++code) {
    const int byte = velmo::ToWindows1252(code);
    if (byte >= 0) ++assigned;
  }
  EXPECT_EQ(assigned, 256 - 5);  // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned
  EXPECT_EQ(velmo::ToWindows1252(0x20AC), 0x80);
  EXPECT_EQ(velmo::ToWindows1252(0x0178), 0x9F);
  // ToWindows1252 gives -1 for the code point of an unassigned byte, yet the loop below expects
  // Utf8ToWindows1252 to bring such bytes back. The two are not interchangeable.
  EXPECT_EQ(velmo::ToWindows1252(0x0081), -1);
  // Every byte, unassigned ones included, comes back from the character it
  // is read as, written in UTF-8; the C1 controls of assigned bytes do not.
  for (int b = 1; b < 256; ++b) {
    const std::uint32_t code = velmo::Windows1252Character(static_cast<unsigned char>(b));
    // Zero-filled, with room for three bytes and a NUL, since the converter is given no length for
    // its input. The loop leaves out byte 0 because its text would be empty.
    char text[5] = {};
    if (code < 0x80) {
      text[0] = static_cast<char>(code);
    } else if (code < 0x800) {
      // Two bytes carry 5 and 6 bits: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
      text[0] = static_cast<char>(0xC0 | code >> 6), text[1] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Three bytes carry 4, 6 and 6 bits: 0x20AC gives 0xE2, 0x82, 0xAC. A four-byte form is not
      // needed, as no Windows-1252 character lies above 0xFFFF.
      text[0] = static_cast<char>(0xE0 | code >> 12), text[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      text[2] = static_cast<char>(0x80 | (code & 0x3F));
    }
    char out[4];
    std::size_t length = 0;
    EXPECT_TRUE(velmo::Utf8ToWindows1252(text, out, sizeof out, length)) << b;
    EXPECT_EQ(length, 1u) << b;
    // Cast because char may be signed: 0xE9 would then compare as -23 with 233.
    EXPECT_EQ(static_cast<unsigned char>(out[0]), b) << b;
  }
  char out[4];
  std::size_t length = 0;
  EXPECT_FALSE(velmo::Utf8ToWindows1252("\xC2\x80", out, sizeof out, length));  // 0x80 is the euro sign
  EXPECT_EQ(velmo::Windows1252Character(0x80), 0x20ACu);
  // An unassigned byte is read as the control character of the same number, so it can be written
  // out and come back unchanged.
  EXPECT_EQ(velmo::Windows1252Character(0x8D), 0x8Du);
  // Capitals from 0xC0 on lie 0x20 below their small letters, but that step would turn 0xD7 into
  // the division sign 0xF7, and 0xDF into 0xFF. 0x9F needs a step of 0x60 to reach 0xFF.
  EXPECT_EQ(velmo::LowerWindows1252(0xD7), 0xD7);  // the multiplication sign
  EXPECT_EQ(velmo::LowerWindows1252(0xDF), 0xDF);  // sharp s has no capital here
  EXPECT_EQ(velmo::LowerWindows1252(0x9F), 0xFF);
  EXPECT_EQ(velmo::LowerWindows1252(0xC0), 0xE0);
}

}  // namespace
