// VelmoCheck: what it reports of a source, in which form, and that its first
// error is where VelmoDB stops.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <regex>

#include "bytes.h"
#include "cli/version.h"
#include "harness.h"

namespace velmotest {
namespace {

// A clean puzzle: corners blank, nothing VelmoCheck warns about.
std::vector<std::string> CleanPuzzle(int i) {
  // "p%05d" always prints six characters for the numbers used here, so row 2 keeps its 14 cells, 4
  // + 6 + 4. Rows 1, 3 and 4 are the same in all puzzles; row 2 and the category carry the number
  // and tell them apart.
  char word[16];
  std::snprintf(word, sizeof word, "p%05d", i);
  return {"1**************", "2****" + std::string(word) + "****", "3*On The Porch!", "4**************",
          "5Cat " + std::to_string(i)};
}

// Forty puzzles, each in `order` (kind indexes), the one at `at` changed by
// `change`, each puzzle after a comment line when `comments` is set.
using Lines = std::vector<std::string>;
std::string Pack(const std::function<Lines(Lines)>& change, bool comments, int at = 20,
                 const std::vector<int>& order = {0, 1, 2, 3, 4}) {
  std::string out;
  for (int i = 0; i < 40; ++i) {
    const Lines clean = CleanPuzzle(i);
    Lines lines;
    for (int k : order) lines.push_back(clean[static_cast<std::size_t>(k)]);
    if (i == at) lines = change(lines);
    if (comments) out += "// puzzle " + std::to_string(i) + "\n";
    for (const std::string& line : lines) out += line + "\n";
  }
  return out;
}

// The expected output leaves out the file name to keep the cases readable; ExpectDiagnostics puts
// it back through Prefixed.
struct Case {
  const char* why;
  std::string source;
  std::string out;  // every diagnostic, "in.vdb:" put in front of each
  int status;
};

// Copies up to and including each line feed, so an expected line that lacks its own is dropped and
// the comparison fails. An empty string stays empty, which is how a case says that nothing is
// reported.
std::string Prefixed(const std::string& lines) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t lf; (lf = lines.find('\n', from)) != std::string::npos; from = lf + 1) {
    out += "in.vdb:" + lines.substr(from, lf + 1 - from);
  }
  return out;
}

// Compares standard output whole and in order, so a diagnostic too many fails a case as surely as
// one missing. Standard error, where the count of errors and warnings goes, is left to
// FilesAndStandardInput. The list of files shows that a check without --fix leaves nothing new
// beside its input.
void ExpectDiagnostics(const Case& c) {
  Sandbox box;
  box.Put("in.vdb", c.source);
  const RunResult r = RunVelmoCheck(box, {"in.vdb"});
  EXPECT_EQ(r.out, Prefixed(c.out)) << c.why;
  EXPECT_EQ(r.status, c.status) << c.why;
  EXPECT_EQ(box.Files(), std::vector<std::string>{"in.vdb"}) << c.why << ": it writes no file";
}

// Four row lines of 16 bytes and a category line of 14, 78 in all. The cases cut it at multiples
// of 16: substr(0, 64) is the rows without the category, substr(32) is from row 3 on, and
// substr(48) is row 4 and the category. Text put in place of a row must allow for that row's line
// feed.
const std::string kClean = "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n";
const std::string kRow = "3*On The Porch!\n";

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  while (times-- > 0) out += text;
  return out;
}

TEST(VelmoCheck, Errors) {
  const std::string rows124 = "1**************\n2**Morning*Tea*\n4**************\n";
  // A category as a heading, a blank line after it, before nine puzzles
  // (longer than the lines a mend is weighed on), with and without blank
  // lines between them: the heading is the line out of place, not the
  // category that comes in its puzzle.
  std::string headed[2] = {"5Animals\n\n", "5Animals\n\n"};
  for (char t = 'a'; t < 'j'; ++t) {
    const std::string tag(5, t);
    const std::string p = "3*On The Porch!\n4**************\n1**************\n5Cat " + tag + "\n2****" + tag + "*****\n";
    headed[0] += p;
    headed[1] += p + "\n";
  }
  const std::string heading =
      "6:1: error: line kind 5 came twice before its puzzle was complete (first on line 1); the puzzle begun on line 1 "
      "lacks kind 2\n"
      "6: note: the least-cost repairs tie: either delete line 6, or delete line 1, or put in a line of kind 2 before "
      "line 6\n";
  // Columns point at the first cell beyond or short of 14: the digit is column 1, so a row of 15
  // cells is named at 16, and the indented row of 13 at 2 + 1 + 13 + 1 = 17. A tab runs to the
  // next multiple of 8, so the 7 after it is at 9. Where a letter after an \x escape could be read
  // as a further hex digit, as the e after \xA9, the literal is split in two.
  const Case cases[] = {
      {"a clean source", kClean + "\n// end\n" + kClean.substr(0, 16) + "2**Morning*Tex*\n" + kClean.substr(32), "", 0},
      {"a short row, indented", "1**************\n  2**Morning*Te*\n" + kRow + "4**************\n5x\n",
       "2:17: error: row 2 has 13 cells; a row needs exactly 14\n"
       "2: note: the least-cost repairs tie: either delete line 2, or put in a line of kind 2 before line 2, then "
       "delete line 2\n",
       1},
      // A fix is offered only where VelmoDB takes the line once it is made.
      {"a blank last cell that trimming took", "1**************\n2**Morning*Tea \t\n" + kRow + "4**************\n5x\n",
       "2:15: error: row 2 has 13 cells; a row needs exactly 14 (write a blank last cell as '*')\n", 1},
      {"... in a row of a kind its puzzle has", "1**************\n2**Morning*Tea*\n2**Morning*Tea \n",
       "3:15: error: row 2 has 13 cells; a row needs exactly 14\n", 1},
      {"a long row", "1***************\n", "1:16: error: row 1 has 15 cells; a row needs exactly 14\n", 1},
      {"a row of 14 characters in UTF-8", "1**************\n2**Caf\xC3\xA9*Tea****\n",
       "2:15: error: row 2 has 15 bytes (14 characters in UTF-8); a row needs exactly 14 cells, a byte each (its "
       "cells are written in UTF-8: save the file as Windows-1252)\n",
       1},
      {"rows of 14 characters in UTF-8 in two puzzles, comment lines between: each the row it stands for, so the "
       "last puzzle is the one short of a line",
       [] {
         std::string pack;
         for (int n = 0; n < 6; ++n) {
           pack += n < 2 ? "2*Caf\xC3\xA9*Ol\xC3\xA9*Tea*\n" : "2**Morning*Tea*\n";
           pack += "5Cat " + std::to_string(n) + "\n3*On The Porch!\n" + (n < 5 ? "4**************\n" : "") +
                   "1**************\n// next\n";
         }
         return pack;
       }(),
       "1:14: error: row 2 has 16 bytes (14 characters in UTF-8); a row needs exactly 14 cells, a byte each (its "
       "cells are written in UTF-8: save the file as Windows-1252)\n"
       "7:14: error: row 2 has 16 bytes (14 characters in UTF-8); a row needs exactly 14 cells, a byte each (its "
       "cells are written in UTF-8: save the file as Windows-1252)\n"
       "7: note: the least-cost repairs tie: either put in a line of kind 2 before line 7, then delete line 7, or "
       "delete line 7, then delete the 5 bytes before line 8's kind digit, then put in a line of kind 2 before line 8, "
       "or delete line 7, then split line 8 before column 6, then put in a line of kind 2 before line 8\n"
       "31: warning: puzzle begun on line 31 is incomplete at the end: it lacks kind 4, so VelmoDB drops it\n",
       1},
      // Saving the file so would shrink a row VelmoDB takes as 14 bytes.
      {"... after a row of 14 bytes in UTF-8", "1**************\n2**M\xC3\x9CNCHEN****\n3*Caf\xC3\xA9*Tea*****\n",
       "2:5: warning: '\xC3\x9C' is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell in its own "
       "Latin character set, close to Windows-1252: it shows as 2 wrong characters\n"
       "3:15: error: row 3 has 15 bytes (14 characters in UTF-8); a row needs exactly 14 cells, a byte each\n",
       1},
      {"a long category", "5Seventeen letters\n", "1:16: error: category has 17 characters; at most 14\n", 1},
      {"a category of 13 characters in UTF-8", "5Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e!\n",
       "1:13: error: category has 16 bytes (13 characters in UTF-8); at most 14, a byte each (its characters are "
       "written in UTF-8: save the file as Windows-1252)\n",
       1},
      {"a wrong kind", "\t7abc\n", "1:9: error: '7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n", 1},
      {"a byte as kind", "\xE9t\xE9\n",
       "1:1: error: byte 0xE9 is not a line kind: puzzle lines start with 1 to 5, comments with //\n", 1},
      {"a byte-order mark", "\xEF\xBB\xBF" + kClean,
       "1:1: error: the file starts with a UTF-8 byte-order mark, which VelmoDB reads as text: save the file without "
       "it, as Windows-1252\n",
       1},
      {"... in a file that saved as Windows-1252 loses a row", "\xEF\xBB\xBF" + kClean.substr(0, 16) + "2**M\xC3\x9CNCHEN****\n" + kClean.substr(32),
       "1:1: error: the file starts with a UTF-8 byte-order mark, which VelmoDB reads as text: save the file without "
       "it\n"
       "2:5: warning: '\xC3\x9C' is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell in its own "
       "Latin character set, close to Windows-1252: it shows as 2 wrong characters\n",
       1},
      {"a kind twice", "1**************\n3*On The Porch!\n" + kRow,
       "3:1: error: line kind 3 came twice before its puzzle was complete (first on line 2)\n", 1},
      {"a heading category before the puzzles", headed[0], heading, 1},
      {"... kept apart by blank lines", headed[1], heading, 1},
      // An editor's sort: each kind's lines in a row. One mistake, one
      // error; the check goes on after the sorted lines, and a mistake there is its own.
      {"three puzzles sorted, then one with a short row",
       "1**************\n1*a************\n1*b************\n2**Morning*Tea*\n2**Morning*Te*a\n2**Morning*T*ea\n"
       "3*On The Porch!\n3*On The Porch?\n3*On The Porch.\n4**************\n4*a************\n4*b************\n"
       "5Daily Ritual\n5Daily Rite\n5Daily Rote\n\n1*************\n2**Morning*Tea*\n3*On The Porch!\n"
       "4**************\n5Daily Ritual\n",
       "2:1: error: line kind 1 came twice before its puzzle was complete (first on line 1); the puzzle begun on line 1 "
       "lacks kinds 2, 3, 4 and 5\n"
       "17:15: error: row 1 has 13 cells; a row needs exactly 14\n",
       1},
      {"a whole file sorted: its first kind's lines in a row",
       "1**************\n1*a************\n1*b************\n1*c************\n1*d************\n"
       "2**Morning*Tea*\n2**Morning*Te*a\n2**Morning*T*ea\n2**Morning*T*eb\n2**Morning*T*ec\n",
       "2:1: error: line kind 1 came twice before its puzzle was complete (first on line 1); the puzzle begun on line 1 "
       "lacks kinds 2, 3, 4 and 5\n",
       1},
      {"every error of the file, one each", "7\n" + kClean + "5\n5\n" + kClean,
       "1:1: error: '7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"
       // Which puzzle is left over at the end rests on the mends, no gap proving it.
       "8:1: error: line kind 5 came twice before its puzzle was complete (first on line 7)\n",
       1},
      {"a long line in UTF-8, counted in bytes, as VelmoDB cuts it; a category cut inside a letter",
       "// " + std::string(200, 'x') + Repeat("\xC3\xA9", 30) + "\n" + kClean.substr(0, 64) + "5" +
           std::string(240, 'x') + Repeat("\xC3\xA9", 10) + "\n",
       "1: warning: line has more than 253 bytes (its first 254 are 229 characters in UTF-8): VelmoDB cuts it after "
       "byte 254 and reads the rest as line 2\n"
       "2:1: error: byte 0xA9 is not a line kind: puzzle lines start with 1 to 5, comments with //\n"
       "7: warning: line has more than 253 bytes (its first 254 are 248 characters in UTF-8): VelmoDB cuts it after "
       "byte 254 and reads the rest as line 8\n"
       "7:16: error: category has 253 bytes (247 characters in UTF-8); at most 14, a byte each\n"
       "8:1: error: byte 0xA9 is not a line kind: puzzle lines start with 1 to 5, comments with //\n",
       1},
      {"a row a cell short after a gap, then row 1 typed as 2: the short row is row 2, not a stray line",
       kClean + "\n2**Morning*Te*\n" + kRow + "5x\n4**************\n2**************\n",
       "7:15: error: row 2 has 13 cells; a row needs exactly 14\n"
       "7: note: the least-cost repairs tie: either delete line 7, or put in a line of kind 1 before line 7, then "
       "delete line 7\n"
       "11:1: error: line kind 2 came twice before its puzzle was complete (first on line 7)\n",
       1},
      {"a puzzle short of two lines, a whole one after it: what it lacks said once, not again at the end",
       kClean + "\n1**************\n5x\n" + kRow + kClean,
       "10:1: error: line kind 1 came twice before its puzzle was complete (first on line 7); the puzzle begun on "
       "line 7 lacks kinds 2 and 4\n",
       1},
      {"line counting: CRs dropped, a line of 254 read as two",
       "// " + std::string(251, 'x') + "\r\n9\n",
       "1: warning: line has more than 253 characters: VelmoDB cuts it after character 254 and reads the rest as line 2\n"
       "3:1: error: '9' is not a line kind: puzzle lines start with 1 to 5, comments with //\n",
       1},
  };
  for (const Case& c : cases) ExpectDiagnostics(c);
}

// Two lines joined, longer than the 32 bytes a line's second part is found
// in, say the same where they are held while an earlier error's mends are
// weighed (after a stray line) as where they are read.
TEST(VelmoCheck, AJoinedLineHeldSaysWhatItSaysRead) {
  // Both sources put the second part near the 32nd byte. Row 3 has 15 bytes and 16 blanks follow,
  // so the slashes begin at byte 32. In the other, 15 bytes and 3 blanks put row 3's digit at 19,
  // and the whole line ends at byte 33, one past the limit.
  const struct {
    const char* why;
    std::string after;  // the lines after row 1
    int line;           // the joined line's, read
    std::string said;   // of it, after its line
  } joined[] = {
      {"a comment whose first slash is the 32nd byte",
       "2**Morning*Tea*\n3*On The Porch!" + std::string(16, ' ') + "// note\n4**************\n5Daily Ritual\n", 3,
       ":32: error: row 3 has 37 cells; a row needs exactly 14: it is row 3 joined to a comment, which begins here "
       "(break the line before it)\n"},
      {"two rows, 33 bytes", "2**Morning*Tea*   3*On The Porch!\n4**************\n5Daily Ritual\n", 2,
       ":19: error: row 2 has 32 cells; a row needs exactly 14: it is row 2 joined to row 3, which begins here "
       "(break the line before it)\n"},
  };
  for (const auto& j : joined) {
    // First the joined line is the file's only mistake, and so it is handled as it is read.
    ExpectDiagnostics({j.why, "1**************\n" + j.after, std::to_string(j.line) + j.said, 1});
    ExpectDiagnostics({j.why, "1**************\nx stray\n" + j.after,
                       "2:1: error: 'x' is not a line kind: puzzle lines start with 1 to 5, comments with //\n" +
                           std::to_string(j.line + 1) + j.said,
                       1});
  }
}

// A file in UTF-16 is named once, as an error where VelmoDB stops and a
// warning where it reads on, and the status says it cannot be used.
TEST(VelmoCheck, Utf16IsNamedOnce) {
  // Widens each byte to two by adding a zero, before it for big-endian and after it for
  // little-endian, which is right for the plain ASCII texts used here. The braces build a string
  // of exactly two characters, so the NUL is kept; a string made from a literal would end at it.
  const auto utf16 = [](const std::string& text, bool little, bool mark) {
    std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char ch : text) out += little ? std::string{ch, '\0'} : std::string{'\0', ch};
    return out;
  };
  // The three texts differ in what the first line does once a NUL cuts it short. A row 1 left with
  // its digit alone has no cells and is refused, so VelmoDB stops. A category left with its digit
  // alone is taken, and VelmoDB reads on. The single line has no line feed, so it is ignored, even
  // with a byte-order mark before it.
  const std::string rowsFirst = kClean, oneLine = "5Animals", categoryFirst = "5Daily Ritual\r\n" + kClean.substr(0, 64);
  const std::string said = "the file is in UTF-16 (%s), and VelmoDB reads one byte a character: every other byte is "
                           "a NUL, which ends a line's text, so it cannot use the file as it is: save it as "
                           "Windows-1252\n";
  // `where` holds the position and the severity together, since one decides the other: a stop is
  // given with line and column, a warning with the line alone. The text reference is to the
  // strings declared above, which live as long as the cases.
  struct Utf16Case {
    const std::string& text;
    bool little, mark;
    const char* how;
    const char* where;  // VelmoDB's stop, or a warning's line
  } const cases[] = {
      {rowsFirst, true, false, "little-endian", "1:1: error: "},
      {categoryFirst, true, false, "little-endian", "1: warning: "},
      {categoryFirst, true, true, "little-endian, with a byte-order mark", "1:1: error: "},
      {rowsFirst, false, false, "big-endian", "1: warning: "},
      {rowsFirst, false, true, "big-endian, with a byte-order mark", "1:1: error: "},
      // One line, no line feed: VelmoDB ignores it and writes no puzzle.
      {oneLine, true, false, "little-endian", "1: warning: "},
      {oneLine, true, true, "little-endian, with a byte-order mark", "1: warning: "},
      {oneLine, false, false, "big-endian", "1: warning: "},
  };
  for (const Utf16Case& c : cases) {
    Sandbox box;
    box.Put("in.vdb", utf16(c.text, c.little, c.mark));
    const RunResult r = RunVelmoCheck(box, {"in.vdb"});
    std::string text = said;
    // The message has one place for the byte order. It is filled in on a copy, so the next case
    // finds the "%s" still there.
    text.replace(text.find("%s"), 2, c.how);
    EXPECT_EQ(r.out, "in.vdb:" + std::string(c.where) + text) << c.how;
    // The status is 1 even where the diagnostic is a warning, unlike the other warnings, because
    // no puzzle of such a file can be used.
    EXPECT_EQ(r.status, 1) << c.how;
    // Runs VelmoDB on the same file to check the severity against what it does. Comparing the two
    // booleans catches both ways of being wrong: an error where it reads on, and a warning where
    // it stops.
    const bool stops = RunVelmoDB(box, {"in.vdb", "out.pdb", "x"}).out.find(" on line 1!") != std::string::npos;
    EXPECT_EQ(stops, std::string(c.where).find("error") != std::string::npos) << c.how;
  }
}

// A file whose lines end in carriage returns alone is one line to VelmoDB,
// which it ignores while short, and refuses, cut at 254 characters, once
// longer: named once, as an error where VelmoDB stops.
TEST(VelmoCheck, CarriageReturnsAloneAreNamedOnce) {
  // Once the carriage returns are dropped, a puzzle is 73 characters and four are 292, which is
  // over the 254 a line is cut at. Three would be 219 and still be ignored like one, so a shorter
  // second text would no longer test the refusal.
  std::string one = kClean, four = kClean + kClean + kClean + kClean;
  std::replace(one.begin(), one.end(), '\n', '\r');
  std::replace(four.begin(), four.end(), '\n', '\r');
  const std::string said = "the file's lines end in carriage returns alone, which VelmoDB drops: lines end at line "
                           "feeds only, so it reads the text as one line";
  const Case cases[] = {
      {"one puzzle: a line without a line feed", one,
       "1: warning: " + said + " without a line feed, which it ignores, and cannot use the file as it is\n", 1},
      {"four puzzles: a line too long", four,
       "1:1: error: " + said + ", cut every 254 characters, and cannot use the file as it is\n", 1},
  };
  for (const Case& c : cases) {
    ExpectDiagnostics(c);
    Sandbox box;
    box.Put("in.vdb", c.source);
    const RunResult db = RunVelmoDB(box, {"in.vdb", "out.pdb", "x"});
    EXPECT_EQ(db.out.find(" on line 1!") != std::string::npos, c.out.find("error") != std::string::npos) << c.why;
  }
}

TEST(VelmoCheck, Warnings) {
  // Warnings leave the status at 0; the one case here with status 1 has a real error among them,
  // the line that begins with 9. Sources with a NUL inside are built with an explicit length, 11
  // and 12 bytes, as the literal would otherwise be cut at the NUL. Many cases replace a row and
  // go on with substr(32), the clean text from row 3. Cases that expect an empty output guard
  // against a warning where the text is right as it stands.
  const Case cases[] = {
      {"no line feed after the line that completes a puzzle", kClean.substr(0, kClean.size() - 1),
       "1: warning: puzzle begun on line 1 is incomplete at the end: it lacks kind 5, so VelmoDB drops it\n"
       "5: warning: the last line has no line feed, so VelmoDB ignores it: end it with a line feed\n",
       0},
      {"no line feed after a line VelmoDB would refuse", kClean + "7 the end",
       "6: warning: the last line has no line feed, so VelmoDB ignores it\n", 0},
      {"no line feed after a comment, which is ignored either way", kClean + "// end", "", 0},
      {"blanks without a line feed are nothing", kClean + "  ", "", 0},
      {"an incomplete puzzle at the end", kClean + "// next\n2**Morning*Tea*\n4**************\n",
       "7: warning: puzzle begun on line 7 is incomplete at the end: it lacks kinds 1, 3 and 5, so VelmoDB drops it\n", 0},
      {"text after a Ctrl-Z", kClean + "1***\x1A" "*******\n" + kClean,
       "6:5: warning: a Ctrl-Z ends the text here: VelmoDB ignores everything after it\n", 0},
      {"a Ctrl-Z as the last byte is the old end-of-file mark", kClean + "\x1A", "", 0},
      {"a NUL ends a line", std::string("5Cat\0 more\n", 11) + kClean.substr(0, 64),
       "1:5: warning: a NUL byte ends this line's text here: VelmoDB ignores the rest of the line\n", 0},
      {"... but a comment is ignored whatever follows its NUL", std::string("// by J\0o\0e\n", 12) + kClean, "", 0},
      {"a lone carriage return", "1**\r************\n" + kClean.substr(16),
       "1:4: warning: a carriage return without a line feed stood before this character and is dropped: lines end at "
       "line feeds only\n",
       0},
      {"carriage returns before a line feed are line ends", "1**************\r\n2**Morning*Tea*\r\r\n" + kClean.substr(32),
       "2:16: warning: a carriage return without a line feed stood before this character and is dropped: lines end at "
       "line feeds only\n",
       0},
      {"corners", "1A*************\n2**Morning*Tea*\n3*On The Porch!\n4 *************\n5Daily Ritual\n",
       "1:2: warning: corner cell holds 'A'; the corners are not part of the board, and VelmoDB stores them as '*'\n", 0},
      {"a tab on the board", "1**************\n2**Morning\tTea*\n" + kClean.substr(32),
       "2:11: warning: a tab in row 2 is stored as a character of its own, which the handheld cannot show; write '*' "
       "for a blank cell\n",
       0},
      {"a control byte on the board, its hex in two digits", "1**************\n2**Morning\x01Tea*\n" + kClean.substr(32),
       "2:11: warning: control byte 0x01 in row 2 is stored as it is; the handheld cannot show it\n", 0},
      {"UTF-8 on the board", "1**************\n2**Caf\xC3\xA9*Tea***\n" + kClean.substr(32),
       "2:7: warning: '\xC3\xA9' is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell in its own "
       "Latin character set, close to Windows-1252: it shows as 2 wrong characters\n",
       0},
      {"UTF-8 in the category, which saved in Windows-1252 still fits", kClean.substr(0, 64) + "5Caf\xC3\xA9\n",
       "5:5: warning: '\xC3\xA9' is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell in its own "
       "Latin character set, close to Windows-1252: it shows as 2 wrong characters; save the file as Windows-1252\n",
       0},
      {"... but not where a row after it, 14 bytes in UTF-8, would shrink so",
       kClean.substr(0, 64) + "5Caf\xC3\xA9\n1**************\n2**M\xC3\x9CNCHEN****\n" + kClean.substr(32),
       "5:5: warning: '\xC3\xA9' is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell in its own "
       "Latin character set, close to Windows-1252: it shows as 2 wrong characters\n"
       "7:5: warning: '\xC3\x9C' is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell in its own "
       "Latin character set, close to Windows-1252: it shows as 2 wrong characters\n",
       0},
      {"a no-break space in UTF-8 is named, not quoted as a plain space", kClean.substr(0, 64) + "5Daily\xC2\xA0Tea\n",
       "5:7: warning: U+00A0 (no-break space) is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell "
       "in its own Latin character set, close to Windows-1252: it shows as 2 wrong characters; save the file as "
       "Windows-1252\n",
       0},
      {"Windows-1252 on the board is right", "1**************\n2**Caf\xE9*Tea****\n" + kClean.substr(32), "", 0},
      {"Windows-1252 that decodes as UTF-8 to a character the handheld lacks is right",
       "1**************\n2\x84viel*spa\xDF\x93***\n3*\xC0\x92\xDF\x85\xC9\x80\xDE\x9A\xD6\x9C\xCF\x9E*\n4**************\n"
       "5Spa\xDF\x93 \xC0\x92\n",
       "", 0},
      {"a line of 140,000 carriage returns hides nothing after it",
       "1**************\n" + std::string(140000, '\r') + "\n2**Morning*Tea*\n3*On\r The Porch!\n" + kClean.substr(48),
       "2:1: warning: a carriage return without a line feed stood before this character (one of several on this line) "
       "and is dropped: lines end at line feeds only\n"
       "4:5: warning: a carriage return without a line feed stood before this character and is dropped: lines end at "
       "line feeds only\n",
       0},
      {"the same puzzle twice, as stored", kClean + "// again\n" + "1**************\n2**MORNING TEA*\n" + kClean.substr(32),
       "7: warning: this puzzle is the same as the one begun on line 1, as stored (letters lowered, corners marked)\n", 0},
      {"a puzzle twice, then a mistake and, after a gap, the end: in the order of their lines",
       kClean + kClean + "9\n\n2**Morning*Tea*\n",
       "6: warning: this puzzle is the same as the one begun on line 1, as stored (letters lowered, corners marked)\n"
       "11:1: error: '9' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"
       "13: warning: puzzle begun on line 13 is incomplete at the end: it lacks kinds 1, 3, 4 and 5, so VelmoDB drops it "
       "(or a line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different puzzles "
       "from there on: blank lines between puzzles show where)\n",
       1},
      {"the last puzzle's row 2 swallowed by a comment, a lone carriage return between: the end says so",
       kClean + "1**************\n// note\r2**Morning*Tea*\n\n3*On The Porch!\n4**************\n5Daily Rite\n",
       "6: warning: puzzle begun on line 6 is incomplete at the end: it lacks kind 2, so VelmoDB drops it; that line "
       "stands in the comment on line 7, after a carriage return that VelmoDB drops: lines end at line feeds only (put "
       "a line feed there)\n",
       0},
      {"categories as a spreadsheet or a web page leaves them: VelmoDB stores them so",
       "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5,Daily Ritual\n"
       "1*a************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Q&amp;A\n",
       "5:2: warning: the category begins with ',', which VelmoDB stores as its first character; a spreadsheet puts "
       "one between the digit and the text where it saves them in two columns\n"
       "10:3: warning: '&amp;' is an HTML entity, which VelmoDB stores as its 5 characters, not as '&'\n",
       0},
      {"the last puzzle twice", kClean + kClean,
       "6: warning: this puzzle is the same as the one begun on line 1, as stored (letters lowered, corners marked)\n", 0},
  };
  for (const Case& c : cases) ExpectDiagnostics(c);
}

// A long line as a named string: GCC 12 warns of a bogus overread where a
// literal this long is inserted into the vector.
const std::string& Title() {
  // Its 17 characters are more than the 14 a category may have, so the line cannot pass for a
  // category that lost its digit.
  static const std::string title = "Puzzles for March";
  return title;
}

// The line of kind `kind` of a puzzle's lines.
std::string& Kind(Lines& p, char kind) {
  // Looks for the line by its digit and not by its place, so a mistake in row 3 stays in row 3
  // whichever kind leads the file. The reference is into p and holds until lines are put in or
  // taken out.
  for (std::string& line : p) {
    if (line[0] == kind) return line;
  }
  // Reached when a change asks for a kind it has removed or retyped. Throwing fails the test at
  // once, where a default line would let it go on with a source that lacks the mistake.
  throw std::logic_error("no such kind");
}

// One mistake gives one diagnostic: in the middle of a long file or in its
// first puzzle (the parameter's bit 0), in files led by kind 1 or by kind 5
// (bit 1), with or without comment lines between puzzles.
class OneMistake : public testing::TestWithParam<int> {};

// Makes each mistake in an otherwise clean pack of 40 puzzles, with and without comment lines, and
// checks three things: exactly one diagnostic comes, its text is right in the plainest setting,
// and VelmoDB agrees on the line where it stops, or on reading through. A change that uses p[1] or
// p[2] goes by position and so hits another kind in files led by kind 5; one that uses Kind hits
// the same row in both.
TEST_P(OneMistake, OneDiagnostic) {
  struct Mistake {
    const char* why;
    std::function<Lines(Lines)> change;
    std::string plain;  // in the middle of a file written 1 to 5 without comments
    bool first = true;  // one diagnostic in the file's first puzzle too
  } const mistakes[] = {
      {"a short row", [](Lines p) { p[1].pop_back(); return p; },
       "102:15: error: row 2 has 13 cells; a row needs exactly 14\n"},
      {"a wrong kind digit", [](Lines p) { p[2][0] = '7'; return p; },
       "103:1: error: '7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"},
      {"a wrong first digit", [](Lines p) { p[0][0] = '7'; return p; },
       "101:1: error: '7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"},
      {"a line written twice", [](Lines p) { p.insert(p.begin() + 3, p[2]); return p; },
       "104:1: error: line kind 3 came twice before its puzzle was complete (first on line 103)\n"},
      {"the first line written twice", [](Lines p) { p.insert(p.begin(), p[0]); return p; },
       "102:1: error: line kind 1 came twice before its puzzle was complete (first on line 101); the puzzle begun on "
       "line 101 lacks kinds 2, 3, 4 and 5\n"},
      {"a line left out", [](Lines p) { p.erase(p.begin() + 2); return p; },
       "105:1: error: line kind 1 came twice before its puzzle was complete (first on line 101); the puzzle begun on "
       "line 101 lacks kind 3\n"},
      {"a stray line of text", [](Lines p) { p.insert(p.begin() + 1, Title()); return p; },
       "102:1: error: 'P' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"},
      {"a stray line led by the next line's kind", [](Lines p) { p.insert(p.begin() + 1, "2 more to come"); return p; },
       "102:15: error: row 2 has 13 cells; a row needs exactly 14\n"},
      {"a stray line before the puzzle", [](Lines p) { p.insert(p.begin(), Title()); return p; },
       "101:1: error: 'P' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"},
      // First in a file, a line of text that fits a category is as likely a title.
      {"a category without its 5", [](Lines p) { Kind(p, '5').erase(0, 1); return p; },
       "105:1: error: 'C' is not a line kind: puzzle lines start with 1 to 5, comments with //\n", false},
      {"a heading before the puzzle", [](Lines p) {
         // The heading starts with a 5, so it is read as a category, one of 26 characters where 14
         // are allowed. That makes it an error of length on the heading's own line, not a second
         // category found later.
         static const std::string heading = "5th set of puzzles: animals";
         p.insert(p.begin(), heading);
         return p;
       },
       "101:16: error: category has 26 characters; at most 14\n"},
      {"row 3's digit typed as 4: no corner warning for a row 4 that is none",
       [](Lines p) { Kind(p, '3')[0] = '4'; return p; },
       "104:1: error: line kind 4 came twice before its puzzle was complete (first on line 103)\n"},
      {"row 3 typed as a line of no kind", [](Lines p) { Kind(p, '3')[0] = 'x'; return p; },
       "103:1: error: 'x' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"},
      {"two lines joined", [](Lines p) { p[1] += p[2]; p.erase(p.begin() + 2); return p; },
       "102:16: error: row 2 has 29 cells; a row needs exactly 14: it is row 2 joined to row 3, which begins here "
       "(break the line before it)\n"},
      {"the last two lines joined", [](Lines p) { p[3] += p[4]; p.pop_back(); return p; },
       "104:16: error: row 4 has 21 cells; a row needs exactly 14: it is row 4 joined to the category, which begins "
       "here (break the line before it)\n"},
      {"a comment after a row", [](Lines p) { Kind(p, '3') += " // note"; return p; },
       "103:17: error: row 3 has 22 cells; a row needs exactly 14: it is row 3 joined to a comment, which begins "
       "here (break the line before it)\n"},
      {"two lines parted by a lone carriage return", [](Lines p) { p[1] += "\r" + p[2]; p.erase(p.begin() + 2); return p; },
       "102:16: error: row 2 has 29 cells; a row needs exactly 14: it is row 2 joined to row 3, which begins here, "
       "after a carriage return that VelmoDB drops: lines end at line feeds only (put a line feed there)\n"},
      {"a category and a comment parted by a lone carriage return",
       [](Lines p) { Kind(p, '5') += "\r// from Ann, 2026"; return p; },
       "105:8: error: category has 23 characters; at most 14: it is the category joined to a comment, which begins "
       "here, after a carriage return that VelmoDB drops: lines end at line feeds only (put a line feed there)\n"},
      {"row 3's digit typed full-width", [](Lines p) { Kind(p, '3').replace(0, 1, "\xEF\xBC\x93"); return p; },
       "103:1: error: byte 0xEF is not a line kind: puzzle lines start with 1 to 5, comments with //; it begins a "
       "full-width 3, which looks like row 3's digit (type the digit)\n"},
      {"row 1's digit typed as a letter l", [](Lines p) { Kind(p, '1')[0] = 'l'; return p; },
       "101:1: error: 'l' is not a line kind: puzzle lines start with 1 to 5, comments with //; it looks like row 1's "
       "digit 1 (type the digit)\n"},
      {"a no-break space before row 3", [](Lines p) { Kind(p, '3').insert(0, "\xC2\xA0"); return p; },
       "103:1: error: byte 0xC2 is not a line kind: puzzle lines start with 1 to 5, comments with //; it begins a "
       "no-break space before row 3's digit (delete it)\n"},
      {"a list number before row 3", [](Lines p) { Kind(p, '3').insert(0, "12. "); return p; },
       "103:16: error: row 1 has 18 cells; a row needs exactly 14: the line begins with a list number, 4 bytes "
       "before row 3's digit (delete them)\n"},
      {"a bullet before row 2", [](Lines p) { Kind(p, '2').insert(0, "- "); return p; },
       "102:1: error: '-' is not a line kind: puzzle lines start with 1 to 5, comments with //; it begins 2 bytes "
       "that stand before row 2's digit (delete them)\n"},
      {"a page break before row 3", [](Lines p) { Kind(p, '3').insert(0, "\f"); return p; },
       "103:1: error: byte 0x0C is not a line kind: puzzle lines start with 1 to 5, comments with //; it stands "
       "before row 3's digit (delete it)\n"},
      {"row 2's digit typed on a French keyboard, in UTF-8", [](Lines p) { Kind(p, '2').replace(0, 1, "\xC3\xA9"); return p; },
       "102:1: error: byte 0xC3 is not a line kind: puzzle lines start with 1 to 5, comments with //; a French "
       "keyboard types it on the key of row 2's digit 2 without shift (type the digit)\n"},
      {"the category's digit typed with shift held", [](Lines p) { Kind(p, '5')[0] = '%'; return p; },
       "105:1: error: '%' is not a line kind: puzzle lines start with 1 to 5, comments with //; it is the key of the "
       "category's digit 5 typed with shift held (type the digit)\n"},
      {"two rows joined by a vertical tab", [](Lines p) { p[1] += "\v" + p[2]; p.erase(p.begin() + 2); return p; },
       "102:16: error: row 2 has 30 cells; a row needs exactly 14: it is row 2 joined to row 3 by a vertical tab (a "
       "line break), which VelmoDB does not read as a line end (put a line feed in its place)\n"},
      {"three lines joined", [](Lines p) { p[1] += p[2] + p[3]; p.erase(p.begin() + 2, p.begin() + 4); return p; },
       "102:16: error: row 2 has 44 cells; a row needs exactly 14: it is 3 lines joined, row 2, then row 3 and row 4 "
       "(put a line feed before each)\n"},
      {"four lines parted by lone carriage returns",
       [](Lines p) { p[1] += "\r" + p[2] + "\r" + p[3] + "\r" + p[4]; p.erase(p.begin() + 2, p.end()); return p; },
       "102:16: error: row 2 has 51 cells; a row needs exactly 14: it is 4 lines joined, row 2, then row 3, row 4 "
       "and the category, with carriage returns between them that VelmoDB drops: lines end at line feeds only (put a "
       "line feed before each)\n"},
      {"row 2 copied from a web page's table, a tab between its cells",
       [](Lines p) {
         std::string& row = Kind(p, '2');
         // Keeps the digit and puts a tab before each of the 14 cells, so 28 bytes follow the
         // digit. Cell n then stands at column 8n + 1, the seventh at 57. The 16th byte is the
         // eighth tab, which starts right after it at column 58, the column expected below.
         std::string tabbed(1, row[0]);
         for (std::size_t i = 1; i < row.size(); ++i) tabbed += std::string("\t") + row[i];
         row = tabbed;
         return p;
       },
       // Its 16th byte, where a row of 14 cells would end, as editors count it.
       "102:58: error: row 2 has 28 cells; a row needs exactly 14: a tab stands between its cells, as a web page's "
       "table is copied (delete the tabs)\n"},
      {"row 3 with an HTML entity, as a web page writes it", [](Lines p) { Kind(p, '3').replace(5, 1, "&amp;"); return p; },
       "103:16: error: row 3 has 18 cells; a row needs exactly 14: its text holds HTML entities, as a web page writes "
       "characters ('&amp;' for '&') (write the characters)\n"},
      {"a puzzle pasted inside another, after its first line",
       [](Lines p) {
         // Another puzzle's lines in the same order of kinds.
         const Lines other = CleanPuzzle(99);
         // Takes the lines of puzzle 99 in the order p has them, by turning each digit into an
         // index, '1' to 0. The number is outside the pack's 0 to 39, so no row 2 or category in
         // the pasted puzzle is a copy of another in the file.
         Lines pasted;
         for (const std::string& line : p) pasted.push_back(other[static_cast<std::size_t>(line[0] - '1')]);
         p.insert(p.begin() + 1, pasted.begin(), pasted.end());
         return p;
       },
       "102:1: error: line kind 1 came twice before its puzzle was complete (first on line 101); the puzzle begun on "
       "line 101 lacks kinds 2, 3, 4 and 5\n"},
      {"a stray category before the puzzle", [](Lines p) { p.insert(p.begin(), "5Animals"); return p; },
       "101: warning: line 101 repeats kind 5 of the puzzle before it: VelmoDB pairs it with lines of the next "
       "puzzle and every puzzle after it out of step\n"},
      {"the first line left out: VelmoDB pairs two puzzles", [](Lines p) { p.erase(p.begin()); return p; },
       "101: warning: puzzle begun on line 101 lacks kind 1: VelmoDB completes it with line 105 of the next puzzle "
       "and pairs every puzzle after it out of step\n"},
      {"the last line written twice: VelmoDB pairs two puzzles", [](Lines p) { p.push_back(p[4]); return p; },
       "106: warning: line 106 repeats kind 5 of the puzzle before it: VelmoDB pairs it with lines of the next "
       "puzzle and every puzzle after it out of step\n"},
  };
  // Indexes into CleanPuzzle's lines: the usual order, and the one with the category first.
  const std::vector<int> orders[] = {{0, 1, 2, 3, 4}, {4, 0, 1, 2, 3}};
  // The parameter runs from 0 to 3. For example 3 is binary 11: bit 0 puts the mistake in the
  // first puzzle, and the shift leaves 1, the order led by kind 5.
  const int at = GetParam() & 1 ? 0 : 20;
  const std::vector<int>& order = orders[GetParam() >> 1];
  for (const Mistake& m : mistakes) {
    // Two mistakes make no fair test at the top of a file, where no puzzle before them shows the
    // order, so they are tried in the middle only.
    if (at == 0 && !m.first) continue;
    for (bool comments : {false, true}) {
      Sandbox box;
      box.Put("in.vdb", Pack(m.change, comments, at, order));
      const RunResult r = RunVelmoCheck(box, {"in.vdb"});
      const std::string what = std::string(m.why) + (at == 0 ? ", in the first puzzle" : "") +
                               (order[0] == 4 ? ", led by kind 5" : "") + (comments ? ", with comments" : "");
      // The exact text is compared for one setting out of eight. In the others the line numbers,
      // and at times the kind or the wording, differ; there the count of diagnostics and VelmoDB's
      // own line are what is checked.
      if (at == 20 && order[0] == 0 && !comments) {
        EXPECT_EQ(r.out, Prefixed(m.plain)) << what;
      }
      // One diagnostic; a note may name the repairs that tie.
      const auto notes = [](const std::string& out) {
        // Notes are counted apart because they belong to the diagnostic before them. The search
        // moves on by one character after each find, so it ends once no further note is left.
        std::size_t n = 0;
        for (std::size_t at = 0; (at = out.find(": note: ", at)) != std::string::npos; ++at) ++n;
        return n;
      };
      // Each diagnostic and each note is one line of output, so line feeds less notes gives the
      // number of diagnostics. An empty output fails here too, as every source has a mistake.
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n') - static_cast<long>(notes(r.out)), 1) << what << ":\n" << r.out;
      // The first error is where VelmoDB stops.
      const RunResult db = RunVelmoDB(box, {"in.vdb", "out.pdb", "x"});
      const std::size_t on = db.out.find(" on line ");
      // Status 1 means an error was reported, and VelmoDB must then have stopped. The assertion
      // has to end the test if it did not, since the lines after it cut the number out from the
      // place found.
      if (r.status == 1) {
        ASSERT_NE(on, std::string::npos) << what;
        // " on line " is nine characters long, and the number runs from there to the exclamation
        // mark.
        const std::string line = db.out.substr(on + 9, db.out.find('!', on) - on - 9);
        EXPECT_EQ(r.out.rfind("in.vdb:" + line + ":", 0), 0u) << what << ": VelmoDB says " << db.out;
      } else {
        // With a warning alone VelmoDB must read the file to its end: a stop here would mean that
        // an error was reported as a warning.
        EXPECT_EQ(on, std::string::npos) << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(VelmoCheck, OneMistake, testing::Range(0, 4));

// Puzzles VelmoDB stores from their own five lines draw no pairing warning,
// whatever the order of each; where it pairs lines of two written puzzles,
// the first puzzle so paired is named.
TEST(VelmoCheck, PairingOfWrittenPuzzles) {
  // Writes the kinds listed in `order`, which may leave out or repeat some: "2345" is a puzzle
  // without row 1, "112345" one with row 1 twice. The tag is padded with '*' or cut to five
  // characters, so that row 2 always has 4 + 5 + 5 = 14 cells whatever tag is given.
  auto puzzle = [](std::string tag, const std::string& order) {
    tag.resize(5, '*');
    const Lines lines = {"1**************", "2****" + tag + "*****", "3*On The Porch!", "4**************",
                         "5Cat " + tag};
    std::string out;
    for (char k : order) out += lines[static_cast<std::size_t>(k - '1')] + "\n";
    return out;
  };
  const std::string a = puzzle("aaaaa", "12345"), b = puzzle("bbbbb", "12345");
  const Case cases[] = {
      {"a puzzle in another order", a + b + puzzle("ccccc", "53142"), "", 0},
      {"a puzzle in another order, after blank lines", a + "\n" + b + "\n" + puzzle("ccccc", "53142"), "", 0},
      {"every puzzle in an order of its own", puzzle("a", "51234") + puzzle("b", "12345") + puzzle("c", "23451") +
                                                  puzzle("d", "34512") + puzzle("e", "12345"),
       "", 0},
      {"a comment inside a puzzle", a + "1**************\n2****bbbbb*****\n// half way\n3*On The Porch!\n"
                                            "4**************\n5Cat bbbbb\n" + puzzle("c", "12345"),
       "", 0},
      {"the order changes for good", a + b + puzzle("c", "51234") + puzzle("d", "51234") + puzzle("e", "51234"), "", 0},
      {"rows 1 and 5 of the second of four left out, blank lines between: the puzzle ends at the gap",
       a + "\n" + puzzle("bbbbb", "234") + "\n" + puzzle("c", "12345") + "\n" + puzzle("d", "12345"),
       "12:1: error: line kind 2 came twice before its puzzle was complete (first on line 7)\n", 1},
      {"rows 1 and 3 of the second left out, comment lines inside the puzzles: it ends at the gap before row 1",
       a + "\n2****bbbbb*****\n// b\n4**************\n5Cat bbbbb\n// c\n1**************\n// c\n" +
           puzzle("ccccc", "2345") + "\n" + puzzle("d", "12345"),
       "14:1: error: line kind 2 came twice before its puzzle was complete (first on line 7); the puzzle begun on "
       "line 7 lacks kind 3\n", 1},
      {"rows 1, 4 and 5 of the third left out, no blank lines, a comment inside the next: where the file's order "
       "begins anew the puzzle ends",
       a + b + puzzle("ccccc", "23") + "1**************\n2****ddddd*****\n// d\n3*On The Porch!\n4**************\n"
       "5Cat ddddd\n" + puzzle("e", "12345"),
       "14:1: error: line kind 2 came twice before its puzzle was complete (first on line 11)\n"
       "14: note: the least-cost repairs tie: either read line 14 as kind 1, then delete line 13, then delete line 16, "
       "or read line 14 as kind 3, then delete line 12, then delete line 16\n",
       1},
      {"row 1 of the second of four left out, blank lines between",
       a + "\n" + puzzle("bbbbb", "2345") + "\n" + puzzle("c", "12345") + "\n" + puzzle("d", "12345"),
       "7: warning: puzzle begun on line 7 lacks kind 1: VelmoDB completes it with line 12 of the next puzzle and "
       "pairs every puzzle after it out of step\n",
       0},
      {"row 1 of the first left out, blank lines between: a puzzle short of a line, not lines apart before it",
       puzzle("aaaaa", "2345") + "\n" + b + "\n" + puzzle("c", "12345"),
       "1: warning: puzzle begun on line 1 lacks kind 1: VelmoDB completes it with line 6 of the next puzzle and "
       "pairs every puzzle after it out of step\n",
       0},
      {"row 1 of the second of four left out, no blank lines: one puzzle keeps the first order, so the file is as "
       "well that order changed and the last puzzle short of row 1",
       a + puzzle("bbbbb", "2345") + puzzle("c", "12345") + puzzle("d", "12345"),
       "16: warning: puzzle begun on line 16 is incomplete at the end: it lacks kind 1, so VelmoDB drops it "
       "(or a line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different "
       "puzzles from there on: blank lines between puzzles show where)\n",
       0},
      {"row 1 of the third of six left out, no blank lines: two puzzles or more keep each order",
       a + b + puzzle("ccccc", "2345") + puzzle("d", "12345") + puzzle("e", "12345") + puzzle("f", "12345"),
       "11: warning: puzzle begun on line 11 lacks kind 1: VelmoDB completes it with line 15 of the next puzzle and "
       "pairs every puzzle after it out of step\n",
       0},
      {"the category of the first written twice, comments between",
       "// a\n" + a + "5Cat aaaaa\n// b\n" + b + "// c\n" + puzzle("c", "12345"),
       "7: warning: line 7 repeats kind 5 of the puzzle before it: VelmoDB pairs it with lines of the next puzzle and "
       "every puzzle after it out of step\n",
       0},
      {"in step again after a second mistake, so a third is found",
       a + "\n" + puzzle("b", "2345") + "\n" + puzzle("c", "12345") + "\n" + puzzle("d", "112345") + "\n" +
           puzzle("e", "12345") + "\n" + puzzle("f", "2345") + "\n" + puzzle("g", "12345"),
       "7: warning: puzzle begun on line 7 lacks kind 1: VelmoDB completes it with line 12 of the next puzzle and "
       "pairs the puzzles after it out of step until line 25\n"
       "31: warning: puzzle begun on line 31 lacks kind 1: VelmoDB completes it with line 36 of the next puzzle and "
       "pairs every puzzle after it out of step\n",
       0},
      {"the category first, then the rows after a blank line",
       a + "5Cat bbbbb\n\n" + puzzle("bbbbb", "1234") + puzzle("c", "12345"), "", 0},
      {"a blank line or comment anywhere, the file stored as written",
       "\n" + a.substr(0, 32) + "// here\n" + a.substr(32) + "\n\n" + b.substr(0, 16) + "\n" + b.substr(16) +
           puzzle("c", "53142"),
       "", 0},
      {"the second lacks row 1 after a blank line, the third follows without one: one puzzle in each order",
       a + "\n" + puzzle("bbbbb", "2345") + puzzle("c", "12345"),
       "12: warning: puzzle begun on line 12 is incomplete at the end: it lacks kind 1, so VelmoDB drops it "
       "(or a line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different "
       "puzzles from there on: blank lines between puzzles show where)\n",
       0},
      {"a category written twice, a comment line later: one puzzle before it keeps the order",
       a + "5Cat aaaaa\n" + b + "// later\n" + puzzle("c", "12345") + puzzle("d", "12345"),
       "22: warning: puzzle begun on line 22 is incomplete at the end: it lacks kinds 1, 2, 3 and 4, so VelmoDB "
       "drops it (or a line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different "
       "puzzles from there on: blank lines between puzzles show where)\n",
       0},
      {"the last category written twice, blank lines between: no puzzle after it",
       a + "\n" + b + "\n" + puzzle("c", "12345") + "5Cat c****\n",
       "18: warning: line 18 repeats kind 5 of the puzzle before it: VelmoDB takes it as the first line of a puzzle "
       "that is incomplete at the end, and drops it\n",
       0},
      {"a category before the first puzzle, apart from it: every category one puzzle late",
       "5Animals\n\n" + a + "\n" + b + "\n" + puzzle("c", "12345"),
       "1: warning: line 1 stands apart before the first puzzle: VelmoDB pairs it with lines of the puzzle after it, "
       "and every puzzle after that out of step, which leaves lines over at the end\n",
       0},
      {"a category as a heading with no blank line after it, blank lines between the puzzles: the heading named",
       "5Animals\n" + a + "\n" + b + "\n" + puzzle("c", "12345"),
       "1: warning: line 1 stands before the first puzzle, which has a line of its kind: VelmoDB pairs it with lines "
       "of that puzzle, and every puzzle after it out of step\n",
       0},
      {"... and with none between them: the order cannot tell it from a puzzle short of its rows at the end",
       "5Animals\n" + a + b + puzzle("c", "12345"),
       "16: warning: puzzle begun on line 16 is incomplete at the end: it lacks kinds 1, 2, 3 and 4, so VelmoDB drops "
       "it (or a line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different "
       "puzzles from there on: blank lines between puzzles show where)\n",
       0},
      {"... but where each category stands apart before its rows, only that lines are left over",
       "5Animals\n\n" + puzzle("a", "1234") + "\n5Cat b\n\n" + puzzle("b", "1234") + "\n5Dogs\n",
       "15: warning: puzzle begun on line 15 is incomplete at the end: it lacks kinds 1, 2, 3 and 4, so VelmoDB drops "
       "it (or a line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different "
       "puzzles from there on: blank lines between puzzles show where)\n",
       0},
      {"lines swapped across two puzzles: one error",
       [&] {
         // The inner b is the same text as the outer one, named again beside c so that the return
         // statement reads evenly. `line` cuts out one row, n counting from 0, and works for the
         // four rows of 16 bytes but not for the category, which is taken with substr(64).
         const std::string b = puzzle("bbbbb", "12345"), c = puzzle("ccccc", "12345");
         const auto line = [](const std::string& p, int n) { return p.substr(16 * static_cast<std::size_t>(n), 16); };
         return a + "\n" + line(b, 0) + line(c, 1) + line(b, 2) + line(b, 3) + line(b, 1) + "\n" + b.substr(64) +
                line(c, 0) + line(c, 2) + line(c, 3) + c.substr(64) + "\n" + puzzle("d", "12345");
       }(),
       "11:1: error: line kind 2 came twice before its puzzle was complete (first on line 8)\n"
       "11: note: the least-cost repairs tie: either delete line 11, or delete line 8\n",
       1},
      {"row 3 left out, then an error where VelmoDB is back in step: the error alone tells of it",
       a + "\n" + puzzle("bbbbb", "1452") + "// note\n" + puzzle("ccccc", "32541") + "\n" + puzzle("ddddd", "21354") +
           "// note\n" + puzzle("eeeee", "45132") + "\n" + puzzle("fffff", "42531") + "\n" + puzzle("ggggg", "52341") +
           "\n" + puzzle("hhhhh", "12345") + "\n" + puzzle("iiiii", "4513"),
       "18:1: error: line kind 2 came twice before its puzzle was complete (first on line 13); the puzzle begun on line "
       "13 lacks kind 3\n"
       "48: warning: puzzle begun on line 48 is incomplete at the end: it lacks kind 2, so VelmoDB drops it (or a line "
       "is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different puzzles from there "
       "on: blank lines between puzzles show where)\n",
       1},
      {"the order kept, but a comment stands where VelmoDB has a puzzle under way: the note",
       puzzle("aaaaa", "5124") + "// note\n" + puzzle("bbbbb", "3512"),
       "7: warning: puzzle begun on line 7 is incomplete at the end: it lacks kinds 3 and 4, so VelmoDB drops it (or a "
       "line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different puzzles from "
       "there on: blank lines between puzzles show where)\n",
       0},
      {"row 1's digit typed as 2 in the first puzzle, blank lines after each: the gaps show the first line is row 1",
       [&] {
         std::string out = "2" + a.substr(1);
         for (char t = 'b'; t < 'j'; ++t) out += "\n" + puzzle(std::string(5, t), "12345");
         return out;
       }(),
       "2:1: error: line kind 2 came twice before its puzzle was complete (first on line 1); the puzzle begun on line 1 "
       "lacks kinds 1, 3, 4 and 5\n",
       1},
      {"a dense pack in one order, the first puzzle's category left out: the order cannot tell which puzzle lacks it",
       puzzle("aaaaa", "1234") + puzzle("b", "51234") + puzzle("c", "51234"),
       "11: warning: puzzle begun on line 11 is incomplete at the end: it lacks kind 5, so VelmoDB drops it (or a "
       "line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different puzzles from "
       "there on: blank lines between puzzles show where)\n",
       0},
      {"nothing tells where the puzzles begin",
       puzzle("a", "51234") + puzzle("b", "34512") + puzzle("c", "2345"),
       "11: warning: puzzle begun on line 11 is incomplete at the end: it lacks kind 1, so VelmoDB drops it (or a "
       "line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of different puzzles from "
       "there on: blank lines between puzzles show where)\n",
       0},
  };
  // The status in these cases is 1 where VelmoDB stops and 0 where it pairs lines of different
  // puzzles without noticing, which it can do as long as no kind comes twice.
  for (const Case& c : cases) ExpectDiagnostics(c);
}

// With several mistakes, the errors are the lines VelmoDB names as each is
// fixed in turn.
TEST(VelmoCheck, ErrorsAreVelmoDBsAsEachIsFixed) {
  // Picks the line numbers out of the errors, in the order reported. Warnings and notes do not
  // match, so the cases below need not list them, and a new warning does not break this test.
  const auto errorLines = [](const std::string& out) {
    std::vector<int> lines;
    // The pattern has to match the whole line, with the file, the line, the column and the word
    // error, so a message that merely speaks of an error is not counted.
    const std::regex error("in\\.vdb:([0-9]+):[0-9]+: error: .*");
    std::smatch m;
    for (std::size_t from = 0, lf; (lf = out.find('\n', from)) != std::string::npos; from = lf + 1) {
      const std::string line = out.substr(from, lf - from);
      if (std::regex_match(line, m, error)) lines.push_back(std::stoi(m[1]));
    }
    return lines;
  };
  // The tags are not padded here: they must be five characters long, or row 2 would not have 14
  // cells and would bring in a mistake of its own.
  auto puzzle = [](const std::string& tag, const std::string& order) {
    const Lines lines = {"1**************", "2****" + tag + "*****", "3*On The Porch!", "4**************", "5Cat " + tag};
    std::string out;
    for (char k : order) out += lines[static_cast<std::size_t>(k - '1')] + "\n";
    return out;
  };
  // Each row its own text, so that no line is a copy of another's.
  auto own = [](const std::string& tag, const std::string& order) {
    const Lines lines = {"1****" + tag + "*****", "2*On The Porch!", "3****" + tag + "*****", "4*" + tag + "********",
                         "5Cat " + tag};
    std::string out;
    for (char k : order) out += lines[static_cast<std::size_t>(k - '1')] + "\n";
    return out;
  };
  // Just the lines of the errors are expected, since the wording is tested elsewhere; what counts
  // here is that one mistake does not hide the next or cause a second error.
  struct Several {
    const char* why;
    std::string source;
    std::vector<int> errors;
  } const cases[] = {
      {"rows 2 and 5 of the second left out before a comment, comments inside puzzles too: the puzzle from the "
       "comment on ends at the next blank line, so the second ends at the comment",
       own("aaaaa", "12") + "// a\n" + own("aaaaa", "345") + "\n" + own("bbbbb", "314") + "// b\n" +
           own("ccccc", "24513") + "\n" + own("ddddd", "34125") + "// d\n" + own("eeeee", "51234") + "\n" +
           own("fffff", "42351"),
       {13}},
      {"... and rows 2, 3 and 5 of the second left out: three lines, one mistake, as the comment after the next "
       "puzzle shows",
       own("aaaaa", "12") + "// a\n" + own("aaaaa", "345") + "\n" + own("bbbbb", "41") + "// b\n" +
           own("ccccc", "25431") + "// c\n" + own("ddddd", "45132") + "\n" + own("eeeee", "53214") + "// e\n" +
           own("fffff", "31254"),
       {13}},
      {"5Animals where row 1 belongs, then a row written twice: VelmoDB stops at 13 once line 1 is fixed",
       "5Animals\n" + puzzle("aaaaa", "2345") + puzzle("bbbbb", "12345") + puzzle("ccccc", "12") +
           puzzle("ccccc", "2") + puzzle("ccccc", "345") + puzzle("ddddd", "12345"),
       {5, 13}},
      {"row 4 left out, then the next puzzle's row 1 written twice: VelmoDB stops at 10, then at the copy",
       puzzle("aaaaa", "12345") + puzzle("bbbbb", "1235") + puzzle("ccccc", "112345") + puzzle("ddddd", "12345"),
       {10, 11}},
      {"lines an editor took out as duplicates: the row 1 before the error is no category, so VelmoDB stops at 21 "
       "once the category is put back before line 12",
       "4*P00000dddddd*\n// note\n1*P00000aaaaaa*\n5Things\n3cccccccccccccc\n2P00000bbbbbbbb\n1*P00001aaaaaa*\n"
       "2P00001bbbbbbbb\n3**************\n\n4*dddddddddddd*\n1*P00002aaaaaa*\n4*P00002dddddd*\n5Places\n"
       "2*SEA*SUN*SAND*\n3P00002ccccccc*\n1*P00003aaaaaa*\n2**************\n5Famous people\n3P00003ccccccc*\n"
       "1*P00004aaaaaa*\n2bbbbbbbbbbbbbb\n",
       {12, 21}},
      {"a heading, a short row and a kind twice",
       "5th set of puzzles: animals\n" + puzzle("aaaaa", "12345") + "2****bbbbb****\n" +
           puzzle("bbbbb", "1345") + puzzle("ccccc", "123345"),
       {1, 7, 15}},
  };
  for (const Several& c : cases) {
    Sandbox box;
    box.Put("in.vdb", c.source);
    const RunResult r = RunVelmoCheck(box, {"in.vdb"});
    EXPECT_EQ(errorLines(r.out), c.errors) << c.why << ":\n" << r.out;
  }
}

// For random sources, VelmoCheck's first error is the line VelmoDB names.
// In six parts, so that the emulated runs, which shard by test, spread them;
// each part makes all 150 sources and runs its share.
class FirstErrors : public testing::TestWithParam<int> {};

// Compares the two programs on files put together at random, with no expected texts: VelmoDB's
// output is the measure. A disagreement prints the source and both outputs, so a failing file can
// be tried by hand.
TEST_P(FirstErrors, AreVelmoDBsErrors) {
  constexpr int kParts = 6;
  // The seed is fixed, and the numbers are taken with % from the generator itself, whose sequence
  // the C++ standard lays down. The distributions of the library are not laid down so, and would
  // give other sources from one library to the next.
  std::mt19937 rng(1223);
  // Valid lines of each kind beside a short row, a wrong kind, a category of 15 characters, an
  // indented row with CR LF, a comment longer than a line may be, and a row without a line feed,
  // which runs into whatever piece comes after it. There are 13 pieces, the number rng() is
  // reduced by below, so one added here needs that number changed.
  const std::string pieces[] = {"1**************\n", "2**Morning*Tea*\n", kRow, "4**************\n", "5Cat\n",
                                "2**Morning*Te*\n", "7x\n", "// c\n", "\n", "5" + std::string(15, 'c') + "\n",
                                "  3*On The Porch!\r\n", std::string(300, '/') + "\n", "4**************"};
  int errors = 0;
  for (int i = 0; i < 150; ++i) {
    std::string source;
    // Between 0 and 29 pieces, so an empty file may come up as well.
    for (int k = 0, n = static_cast<int>(rng() % 30); k < n; ++k) source += pieces[rng() % 13];
    // Skips after the source is made, not before, because making it moves the generator on.
    // Skipping earlier would give each part other sources, and the parts would no longer add up to
    // the same 150, 25 to each.
    if (i % kParts != GetParam()) continue;
    Sandbox box;
    box.Put("in.vdb", source);
    const RunResult check = RunVelmoCheck(box, {"in.vdb"});
    const RunResult db = RunVelmoDB(box, {"in.vdb", "out.pdb", "x"});
    const std::size_t on = db.out.find(" on line ");
    const std::string told = source + Described("VelmoCheck", check) + Described("VelmoDB", db);
    // Status 1 and a stop must go together both ways. Ending the test here keeps the code below
    // from reading a line number that was never printed.
    ASSERT_EQ(check.status == 1, on != std::string::npos) << told;
    if (on == std::string::npos) continue;
    ++errors;
    const std::string line = db.out.substr(on + 9, db.out.find('!', on) - on - 9);
    // Warnings for earlier lines may be printed ahead of the first error, so the error is looked
    // up by its word and not taken from the top of the output.
    const std::size_t first = check.out.find(": error: ");
    ASSERT_NE(first, std::string::npos) << told;
    // Goes back to the start of the error's line: one past the line feed before it, or 0 if the
    // error is on the first line of the output.
    const std::size_t begin = check.out.rfind('\n', first) == std::string::npos ? 0 : check.out.rfind('\n', first) + 1;
    const std::string head = check.out.substr(begin, first - begin);
    // The head is file, line and column; cutting at its last colon takes the column off, because
    // VelmoDB names the line alone. "in.vdb:12:3" becomes "in.vdb:12".
    EXPECT_EQ(head.substr(0, head.rfind(':')), "in.vdb:" + line) << told;
  }
  // Makes sure that the comparison had something to compare. With 25 sources to a part, at least 9
  // have to be refused, as 9 * 6 = 54 passes and 8 * 6 = 48 does not. A change to the pieces that
  // left most sources clean would fail here.
  EXPECT_GT(errors * kParts, 50);
}

INSTANTIATE_TEST_SUITE_P(VelmoCheck, FirstErrors, testing::Range(0, 6));

TEST(VelmoCheck, FilesAndStandardInput) {
  Sandbox box;
  box.Put("good.vdb", kClean);
  box.Put("bad.vdb", "7\n");
  std::filesystem::create_directory(box.Path("dir"));
  const std::string bad = "'7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n";
  // `input` names a file in the sandbox to be read as standard input, and is empty for none.
  // Diagnostics are expected on standard output, and the count of them and any trouble with files
  // or options on standard error.
  struct Run {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
  } const runs[] = {
      {{"good.vdb"}, "", "", "", 0},
      {{"bad.vdb", "good.vdb", "bad.vdb"}, "", "bad.vdb:1:1: error: " + bad + "bad.vdb:1:1: error: " + bad,
       "2 errors and 0 warnings.\n", 1},
      {{"-"}, "bad.vdb", "<stdin>:1:1: error: " + bad, "1 error and 0 warnings.\n", 1},
      {{"--", "-", "good.vdb"}, "bad.vdb", "<stdin>:1:1: error: " + bad, "1 error and 0 warnings.\n", 1},
      {{"missing.vdb", "bad.vdb"}, "", "bad.vdb:1:1: error: " + bad,
       "VelmoCheck: missing.vdb: No such file or directory\n1 error and 0 warnings.\n", 2},
      {{"dir"}, "", "", "VelmoCheck: dir: Is a directory\n", 2},
      {{}, "", "", "VelmoCheck: no file to check\nTry 'VelmoCheck --help' for more information.\n", 2},
      {{"-x", "good.vdb"}, "", "", "VelmoCheck: unrecognized option '-x'\nTry 'VelmoCheck --help' for more information.\n", 2},
      {{"--version"}, "", std::string("VelmoCheck (VelmoDB) ") + velmo::kVersion + "\n" + velmo::kCopyright + "\nMIT License.\n", "", 0},
  };
  for (const Run& run : runs) {
    const RunResult r = RunVelmoCheck(box, run.args, run.input.empty() ? RunOptions{} : Input(run.input));
    const std::string what = run.args.empty() ? "no argument" : run.args[0];
    EXPECT_EQ(r.out, run.out) << what;
    EXPECT_EQ(r.err, run.err) << what;
    EXPECT_EQ(r.status, run.status) << what;
  }
  const RunResult help = RunVelmoCheck(box, {"--help"});
  // Compares the first line alone, so the list of options can grow without a change here.
  EXPECT_EQ(help.out.rfind("Usage: VelmoCheck [OPTION]... FILE...\n", 0), 0u);
  EXPECT_EQ(help.status, 0);
}

TEST(VelmoCheck, ANameWithControlBytesStaysOnOneLine) {
  SKIP_ON_WINDOWS("a line feed in a file name");
  // An editor reads each line as FILE:LINE:...; a name's line feed would
  // make two diagnostics of one.
  Sandbox box;
  box.Put("two\nlines.vdb", "7\n");
  const RunResult r = RunVelmoCheck(box, {"two\nlines.vdb", "no\tsuch.vdb"});
  // The line feed in the name is shown as \x0A, and the tab in the other name as \x09 on standard
  // error, so both streams keep to one line for each message.
  EXPECT_EQ(r.out, "two\\x0Alines.vdb:1:1: error: '7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n");
  EXPECT_EQ(r.err, "VelmoCheck: no\\x09such.vdb: No such file or directory\n1 error and 0 warnings.\n");
  EXPECT_EQ(r.status, 2);
}

TEST(VelmoCheck, AFailedWriteIsReported) {
  SKIP_ON_WINDOWS("/dev/full");
  Sandbox box;
  std::string source;
  // Makes a file of 3000 bad lines for a run whose standard output goes to a device that takes no
  // data: each write to /dev/full fails with "No space left on device".
  for (int i = 0; i < 3000; ++i) source += "7 a mistake\n";
  box.Put("in.vdb", source);
  const RunResult r = RunIntoFullDevice(box, CheckUnderTest(), {"in.vdb"});
  // This message is all that is expected: no count of errors and warnings follows, and the status
  // is 2 and not the 1 that errors alone would give.
  EXPECT_EQ(r.err, "VelmoCheck: unable to write the diagnostics: No space left on device\n");
  EXPECT_EQ(r.status, 2);
}

// On a terminal each diagnostic shows its line and a caret, in colour unless NO_COLOR is set.
std::string RunOnTerminal(const Sandbox& box, const std::vector<std::string>& args, bool noColour) {
  // The command line is the harness's runner, the program under test and the arguments, in that
  // order, so that an emulated program can be started the same way.
  std::vector<std::string> argv = Runner();
  argv.push_back(CheckUnderTest());
  argv.insert(argv.end(), args.begin(), args.end());
  int master = -1;
  // The child gets the new terminal as its standard input, output and error alike. The text
  // returned therefore holds the diagnostics and the closing count together, which the tests below
  // expect.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    // The child leaves by _exit and not exit, so that it does not flush output buffered by the
    // parent or run the test program's exit handlers a second time. The status is not looked at
    // later: a failure here shows as missing output.
    if (chdir(box.dir.c_str()) != 0) _exit(126);
    if (noColour) {
      setenv("NO_COLOR", "1", 1);
    } else {
      // The tests may themselves be run with NO_COLOR set, and the child inherits that, so asking
      // for colour has to remove it.
      unsetenv("NO_COLOR");
    }
    std::vector<char*> words;
    // execvp takes pointers to char that are not const, though it does not write through them, and
    // needs a null pointer at the end. The strings belong to argv, which stays in place until the
    // program is started.
    for (const std::string& a : argv) words.push_back(const_cast<char*>(a.c_str()));
    words.push_back(nullptr);
    execvp(words[0], words.data());
    _exit(127);
  }
  std::string out;
  char block[4096];
  // On Linux reading the master fails with EIO once the child has closed its side, where a pipe
  // would return 0. Both end the loop, so the error is not reported. Reading to the end before
  // waiting also matters: a child with more output than the terminal holds would block, and
  // waitpid would never return.
  for (ssize_t n; (n = read(master, block, sizeof block)) > 0;) out.append(block, static_cast<std::size_t>(n));
  close(master);
  waitpid(pid, nullptr, 0);
  // The terminal turns each line feed into CR LF.
  return std::regex_replace(out, std::regex("\r\n"), "\n");
}

// Columns as editors count them: Vim, reading the diagnostics by the entry
// FILE:LINE:COLUMN: MESSAGE with the column taken as editors count it
// (%v: a tab to the next multiple of 8, a character as its width), puts
// its cursor on the cell each diagnostic names.
TEST(VelmoCheck, ColumnsLandOnTheCellInAnEditor) {
  Sandbox box;
  if (RunCommand(box, {"sh", "-c", "command -v vim"}).status != 0) GTEST_SKIP() << "vim is not installed";
  // The script loads the diagnostics into Vim's quickfix list, jumps to each entry and writes down
  // the character under the cursor. An entry without a column does not match the errorformat, is
  // not valid and is passed over. Trying utf-8 before latin1 makes Vim read a file with
  // single-byte letters as latin1, where each byte is one column.
  box.Put("land.vim",
          "set nocompatible encoding=utf-8 fileencodings=utf-8,latin1\n"
          "set errorformat=%f:%l:%v:\\ %m\n"
          "cfile err.txt\n"
          "let landed = []\n"
          "for i in range(1, len(getqflist()))\n"
          "  if getqflist()[i - 1].valid\n"
          "    exe 'cc ' . i\n"
          "    call add(landed, matchstr(getline('.'), '\\%' . col('.') . 'c.'))\n"
          "  endif\n"
          "endfor\n"
          "call writefile(landed, 'landed.txt')\n"
          "qa!\n");
  // `row` is an index from 0, so with(3, ...) replaces row 4. The lines around it are clean, so
  // the diagnostics with a column come from the line that was put in.
  const auto with = [](std::size_t row, const std::string& line) {
    Lines lines = {"1**************", "2**Morning*Tea*", "3*On The Porch!", "4**************", "5Daily Ritual"};
    lines[row] = line;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  };
  struct Landing {
    const char* why;
    std::string source;
    std::string cells;  // what the cursor lands on, a line for each diagnostic with a column
  } const cases[] = {
      {"a tab before the kind", "\t7abc\n", "7\n"},
      {"tabs before a corner", with(0, " \t \t1A*************"), "A\n"},
      {"a tab in a row, then a UTF-8 letter", with(1, "2**Morn\tng\xC3\xA9Te*"), "\t\n\xC3\xA9\n"},
      {"a wide character before a corner", with(3, "4*\xE4\xB8\xAD*********Z"), "Z\n"},
      {"a combining mark before a corner", with(3, "4*e\xCC\x81*********Z"), "Z\n"},
      {"a tab after a UTF-8 letter", with(4, "5Caf\xC3\xA9\tau lait"), "\xC3\xA9\n\t\n"},
      {"Windows-1252 letters, a byte a column", with(3, "4*\xE9\xE8*********\xC0Z"), "Z\n"},
      {"Windows-1252, then a tab", with(0, "\t1*\xE9\t**********A"), "\t\nA\n"},
  };
  for (const Landing& c : cases) {
    box.Put("in.vdb", c.source);
    box.Put("err.txt", RunVelmoCheck(box, {"in.vdb"}).out);
    // Emptied before each run, as the sandbox is shared by the cases: if Vim failed to start, the
    // result of the case before could otherwise be taken for this one's.
    box.Put("landed.txt", "");
    // Runs without the user's settings or history and without a screen, so that a tab width or
    // mapping of theirs cannot move the cursor.
    const RunResult vim = RunCommand(box, {"vim", "-u", "NONE", "-i", "NONE", "-N", "-es", "-S", "land.vim"});
    EXPECT_EQ(box.Get("landed.txt"), c.cells) << c.why << ":\n" << box.Get("err.txt") << Described("vim", vim);
  }
}

TEST(VelmoCheck, TerminalShowsTheLineAndACaret) {
  SKIP_ON_WINDOWS("a pseudo-terminal");
  SKIP_ON_WEB("a pseudo-terminal: the page has none, and under Node.js every stream looks like one");
  Sandbox box;
  box.Put("in.vdb", "1**************\n\t2**Morning*Te*\n");
  // The tab brings the digit to column 9, the 13 cells fill 10 to 22, and the missing one would be
  // at 23. The line under the source repeats its tab and then has 14 blanks, so the caret lines up
  // at whatever width the terminal gives a tab.
  EXPECT_EQ(RunOnTerminal(box, {"in.vdb"}, true),
            "in.vdb:2:23: error: row 2 has 13 cells; a row needs exactly 14\n"
            "     2 | \t2**Morning*Te*\n"
            "       | \t              ^\n"
            "1 error and 0 warnings.\n");
  const std::string coloured = RunOnTerminal(box, {"in.vdb"}, false);
  // Looked for in pieces, because the escape codes are the point here: the place in bold, "error"
  // in bold red, the caret in bold green.
  EXPECT_NE(coloured.find("\033[1min.vdb:2:23: \033[1;31merror:\033[0m row 2 has 13 cells"), std::string::npos)
      << coloured;
  EXPECT_NE(coloured.find("\033[1;32m^\033[0m"), std::string::npos) << coloured;
  // Under a wide character two blanks, under a combining mark none.
  box.Put("in.vdb", "4*\xE4\xB8\xAD" "e\xCC\x81******Z\n");
  const std::string shown = RunOnTerminal(box, {"in.vdb"}, true);
  // The lone row is also an incomplete puzzle, and a second warning says so. The comparison stops
  // before it, as this test is about the caret.
  EXPECT_EQ(shown.substr(0, shown.find("in.vdb:1: warning: puzzle begun")),
            "in.vdb:1:12: warning: corner cell holds 'Z'; the corners are not part of the board, and VelmoDB stores "
            "them as '*'\n"
            "     1 | 4*\xE4\xB8\xAD" "e\xCC\x81******Z\n"
            "       |            ^\n");
}

}  // namespace
}  // namespace velmotest
