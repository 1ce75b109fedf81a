// The source pass, end to end: what a source gives on the console, in the
// work file and in the exit status.
#include <gtest/gtest.h>

#include <sstream>

#include "bytes.h"
#include "harness.h"

namespace velmotest {
namespace {

// The line of kind k (1 to 5) of PuzzleSource(seed), without its line feed.
std::string LineOf(unsigned seed, int kind) {
  // The puzzle's lines come in the order 1 to 5, so reading as many lines as the kind leaves the
  // wanted one: kind 3 reads three and keeps the last.
  std::istringstream in(PuzzleSource(seed));
  std::string line;
  for (int i = 0; i < kind; ++i) std::getline(in, line);
  return line;
}

// Expects text without CR; an existing CR LF would become CR CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// One source and all it must leave behind. The work field serves twice, since the database must
// hold the same records after its header, and its size gives the puzzle count.
struct Case {
  const char* what;
  std::string source;
  std::string message;  // between the progress message and "Finished!"
  std::string work;     // the records left in the work file
};

// The message opens with line feeds because it breaks into the progress line already on the
// console.
std::string Number(unsigned line) { return "\n\nERROR:  Invalid line number on line " + std::to_string(line) + "!\n"; }
std::string Length(unsigned line) { return "\n\nERROR:  Invalid line length on line " + std::to_string(line) + "!\n"; }
std::string Duplicate(unsigned line) { return "\n\nERROR:  Duplicate puzzle line on line " + std::to_string(line) + "!\n"; }

const std::string kCells = "abcdefghijklmn";
// The first and last cells of rows 1 and 4 are not on the board, so whatever the source has there
// is stored as '*'. With its NUL a row takes 15 bytes, and five such lines make a record of 75.
const std::string kCornerRow = std::string("*bcdefghijklm*") + '\0';
const std::string kInnerRow = kCells + '\0';

std::vector<Case> Cases() {
  // Three lines, all skipped: a comment, an empty line and one of blanks and a tab.
  const std::string comment = "// a comment\n\n   \t\n";
  const std::string piece(252, 'x');  // "//" and these make a full 254-character read
  return {
      {"empty source", "", "", ""},
      {"comments and blank lines only", "// one\n\n  // two\n\t\n//", "", ""},
      {"any order, comments between",
       comment + LineOf(0, 5) + "\n" + comment + LineOf(0, 3) + "\n" + LineOf(0, 1) + "\n" + comment +
           LineOf(0, 4) + "\n  " + LineOf(0, 2) + "  \n",
       "", Records(1)},
      {"same digit twice", LineOf(0, 1) + "\n// c\n" + LineOf(1, 1) + "\n", Duplicate(3), ""},
      {"length before duplicate", LineOf(0, 2) + "\n2" + kCells.substr(1) + "\n", Length(2), ""},
      {"same digit right after a completed puzzle", Puzzles(2), "", Records(2)},
      {"unterminated last line is not read", Puzzles(1) + PuzzleSource(1).substr(0, PuzzleSource(1).size() - 1), "",
       Records(1)},
      {"unterminated invalid last line", Puzzles(1) + "garbage", "", Records(1)},
      {"unterminated last line of 254 characters is tested", Puzzles(1) + std::string(254, 'x'), Number(6), Records(1)},
      {"unterminated last line of 255: its full piece is tested", "//" + piece + "x", "", ""},
      {"pieces of a long line count as lines", "//" + piece + "//" + std::string(100, 'y') + "\n7\n", Number(3), ""},
      {"254 characters then the line feed: a blank piece", "//" + piece + "\n7\n", Number(3), ""},
      {"a piece that is not a comment", "//" + piece + "yy\n", Number(2), ""},
      {"Ctrl-Z ends the input", Puzzles(1) + "\x1A" + "garbage\n", "", Records(1)},
      {"Ctrl-Z cuts the last line", Puzzles(2).substr(0, Puzzles(2).size() - 1) + "\x1A\n", "", Records(1)},
      {"CR LF line ends", WithCrLf(Puzzles(3)), "", Records(3)},
      {"CR inside a row is no cell", "1abc\rdefghijklmn\n2\r" + kCells + "\n3" + kCells + "\n4" + kCells + "\n5\n", "",
       kCornerRow + kInnerRow + kInnerRow + kCornerRow + std::string(15, '\0')},
      {"byte-order mark", "\xEF\xBB\xBF// comment\n" + Puzzles(1), Number(1), ""},
      {"NUL among the cells", "1abc" + std::string(1, '\0') + "defghijklmn\n", Length(1), ""},
      {"NUL after the cells ends the text", Puzzles(1) + "1" + kCells + std::string(1, '\0') + "tail\n", "", Records(1)},
      {"category of 14", Puzzles(1) + "5" + std::string(14, 'C') + "\n", "", Records(1)},
      {"category of 15", Puzzles(1) + "5" + std::string(15, 'C') + "\n", Length(6), Records(1)},
      {"category of 253", "5" + std::string(253, 'C') + "\n", Length(1), ""},
      {"last cell a space", "1" + kCells.substr(0, 13) + " \n", Length(1), ""},
      {"15 cells", "4" + kCells + "o\n", Length(1), ""},
      {"single slash", "/ not a comment\n", Number(1), ""},
      {"digit 0", "0" + kCells + "\n", Number(1), ""},
      {"digit 6", "6" + kCells + "\n", Number(1), ""},
      {"high byte", "\xB9" + kCells + "\n", Number(1), ""},
      {"refused line after two puzzles and part of a third",
       Puzzles(2) + LineOf(2, 1) + "\n" + LineOf(2, 2) + "\n\n9\n" + LineOf(2, 3) + "\n", Number(14), Records(2)},
      {"line numbers past 32767", std::string(40000, '\n') + "x\n", Number(40001), ""},
  };
}

TEST(SourcePass, LineCases) {
  for (const Case& c : Cases()) {
    Sandbox box;
    box.Put("in.vdb", c.source);
    const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Lines"});
    // A record is 75 bytes, so the expected work file also says how many puzzles the summary must
    // count.
    const unsigned n = static_cast<unsigned>(c.work.size() / 75);
    // The summary follows even after an error, because a refused source still gives a database of
    // the puzzles before it.
    EXPECT_EQ(r.out, kBanner + kProcessing + c.message + Summary(n)) << c.what;
    // Hex makes the NULs and '*' cells of a mismatch readable.
    EXPECT_EQ(ShowHex(box.Get("velmodb.tmp")), ShowHex(c.work)) << c.what;
    EXPECT_EQ(box.Get("out.pdb").substr(DatabaseHeaderBytes(n)), c.work) << c.what;
    // An error in the source gives status 1 although a database was written.
    EXPECT_EQ(r.status, c.message.empty() ? 0 : 1) << c.what;
  }
}

TEST(SourcePass, CrLfAndLfGiveTheSameDatabase) {
  Sandbox box;
  box.Put("lf.vdb", "// comment\n" + Puzzles(4));
  box.Put("crlf.vdb", WithCrLf("// comment\n" + Puzzles(4)));
  ASSERT_EQ(RunVelmoDB(box, {"lf.vdb", "lf.pdb", "Same"}).status, 0);
  ASSERT_EQ(RunVelmoDB(box, {"crlf.vdb", "crlf.pdb", "Same"}).status, 0);
  EXPECT_EQ(box.Get("lf.pdb"), box.Get("crlf.pdb"));
  // 96 + 332 = 428 bytes: each puzzle costs its 75-byte record and 8 bytes more. The size also
  // rules out two files that are equal only because both are missing or empty.
  EXPECT_EQ(box.Get("lf.pdb").size(), 96u + 83 * 4);
}

}  // namespace
}  // namespace velmotest
