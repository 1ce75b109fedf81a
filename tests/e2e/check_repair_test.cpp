// VelmoCheck's least-cost repairs, one source for each kind of mistake the
// file itself can undo, and for a tie and a placeholder: what the text and
// JSON say, and what --fix makes of the file.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "harness.h"

namespace velmotest {
namespace {

// Each row line is 16 bytes, a kind digit, 14 cells and a line feed, so row n starts at offset 16
// * (n - 1) and the category at 64; its 14 bytes end the puzzle at 78. The substr calls and the
// Edit offsets below rest on these numbers, so a change of length here moves nearly all of them.
const std::string kFirst = "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n";
// The leading line feed is the blank line that parts it from the first puzzle. It shifts the rows
// to offsets 1 to 65, so substr(1, 64) takes the four rows without the gap or the category.
const std::string kSecond = "\n1**************\n2****Second****\n3*On The Porch!\n4**************\n5Cats\n";
const std::string kClean = kFirst + kSecond;

// One source and its three expected results. The text output is compared whole, while the JSON
// object is searched for in the output, so json needs to hold just the error. Where repairs are
// offered but not made, fixed repeats source.
struct RepairCase {
  const char* why;
  std::string source;
  std::string text;   // the text output
  std::string json;   // --format=json, the error's line
  std::string fixed;  // the file after --fix
};

// Puts together one JSON object with its line feed, so a match runs to the end of the output line.
// The error is taken to span one column, end_column being column + 1. Message and notes go in as
// they are: the caller escapes them for JSON, as the case of the quoted category does with its
// '\\\"'.
std::string Error(unsigned long line, int column, const std::string& message, const std::string& fixes,
                  const std::string& notes = "") {
  return "{\"file\":\"in.vdb\",\"line\":" + std::to_string(line) + ",\"column\":" + std::to_string(column) +
         ",\"end_column\":" + std::to_string(column + 1) + ",\"severity\":\"error\",\"message\":\"" + message +
         "\",\"fixes\":[" + fixes + "],\"notes\":[" + notes + "]}\n";
}

// Several edits of one fix are passed as one string with commas between them; they belong together
// and are made together. Several fixes in an error are alternatives, as the two in the tie case.
std::string Fix(const char* applicability, const std::string& edits) {
  return "{\"applicability\":\"" + std::string(applicability) + "\",\"edits\":[" + edits + "]}";
}

// Offsets are bytes from 0 in the source as it stood, end not included. Equal offsets insert, an
// empty text deletes. The text must be escaped for JSON already, so a line feed is passed as a
// backslash and an n.
std::string Edit(int start, int end, const std::string& text) {
  return "{\"start\":" + std::to_string(start) + ",\"end\":" + std::to_string(end) + ",\"text\":\"" + text + "\"}";
}

const std::vector<RepairCase>& Cases() {
  // The offsets follow from the line lengths. Three lines joined lose two line feeds, so row 2
  // begins at 15 and row 3 at 30, and both are given without counting the line feed the first edit
  // puts in. The wrapped row has its stray line feed at 16 + 10 = 26, hence Edit(26, 27). The text
  // after the first puzzle is 13 bytes from 78, hence Edit(78, 91). The placeholder goes to 63,
  // past three rows, the category and the blank line: 48 + 14 + 1.
  static const std::vector<RepairCase> cases = {
      {"a list mark before the digit: deleted", "- " + kClean,
       "in.vdb:1:1: error: '-' is not a line kind: puzzle lines start with 1 to 5, comments with //; it begins 2 "
       "bytes that stand before row 1's digit (delete them)\n",
       Error(1, 1,
             "'-' is not a line kind: puzzle lines start with 1 to 5, comments with //; it begins 2 bytes that stand "
             "before row 1's digit (delete them)",
             Fix("machine-applicable", Edit(0, 2, ""))),
       kClean},
      {"three lines joined: split twice",
       "1**************2**Morning*Tea*3*On The Porch!\n4**************\n5Daily Ritual\n" + kSecond,
       "in.vdb:1:16: error: row 1 has 44 cells; a row needs exactly 14: it is 3 lines joined, row 1, then row 2 and "
       "row 3 (put a line feed before each)\n",
       Error(1, 16,
             "row 1 has 44 cells; a row needs exactly 14: it is 3 lines joined, row 1, then row 2 and row 3 (put a "
             "line feed before each)",
             Fix("machine-applicable", Edit(15, 15, "\\n") + "," + Edit(30, 30, "\\n"))),
       kClean},
      {"a row wrapped: joined with the next line",
       "1**************\n2**Morning\n*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n" + kSecond,
       // Its rest, which the repair joins back, is the same mistake.
       "in.vdb:2:11: error: row 2 has 9 cells; a row needs exactly 14\n",
       Error(2, 11, "row 2 has 9 cells; a row needs exactly 14", Fix("machine-applicable", Edit(26, 27, ""))),
       kClean},
      {"a stray line between puzzles: deleted", kFirst + "More to come\n" + kSecond,
       "in.vdb:6:1: error: 'M' is not a line kind: puzzle lines start with 1 to 5, comments with //\n",
       Error(6, 1, "'M' is not a line kind: puzzle lines start with 1 to 5, comments with //",
             Fix("machine-applicable", Edit(78, 91, ""))),
       kClean},
      {"a row written twice: the copy deleted", "1**************\n2**Morning*Tea*\n" + kFirst.substr(16) + kSecond,
       "in.vdb:3:1: error: line kind 2 came twice before its puzzle was complete (first on line 2)\n",
       Error(3, 1, "line kind 2 came twice before its puzzle was complete (first on line 2)",
             Fix("machine-applicable", Edit(32, 48, ""))),
       kClean},
      {"a category in a spreadsheet's quotes: the quotes deleted", "\"5Daily Ritual\"\n" + kFirst.substr(0, 64) +
       kSecond,
       "in.vdb:1:1: error: '\"' is not a line kind: puzzle lines start with 1 to 5, comments with //; it quotes the "
       "category's line, as a spreadsheet saves a field (delete the quotes)\n",
       Error(1, 1,
             "'\\\"' is not a line kind: puzzle lines start with 1 to 5, comments with //; it quotes the category's "
             "line, as a spreadsheet saves a field (delete the quotes)",
             Fix("machine-applicable", Edit(0, 1, "") + "," + Edit(14, 15, ""))),
       "5Daily Ritual\n" + kFirst.substr(0, 64) + kSecond},
      {"two lines joined with a blank between: the blank deleted too",
       "1**************\n2**Morning*Tea*\n3*On The Porch!\n4************** 5Daily Ritual\n" + kSecond,
       "in.vdb:4:17: error: row 4 has 28 cells; a row needs exactly 14: it is row 4 joined to the category, which "
       "begins here (break the line before it)\n",
       Error(4, 17,
             "row 4 has 28 cells; a row needs exactly 14: it is row 4 joined to the category, which begins here "
             "(break the line before it)",
             Fix("machine-applicable", Edit(63, 64, "\\n"))),
       kClean},
      // Either category may be the puzzle's: both are offered, neither made.
      {"two categories before a puzzle's rows: a tie, named",
       "5Animals\n5Daily Ritual\n1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n",
       "in.vdb:2:1: error: line kind 5 came twice before its puzzle was complete (first on line 1); the puzzle begun "
       "on line 1 lacks kinds 1, 2, 3 and 4\n"
       "in.vdb:2: note: the least-cost repairs tie: either delete line 2, or delete line 1\n",
       Error(2, 1,
             "line kind 5 came twice before its puzzle was complete (first on line 1); the puzzle begun on line 1 "
             "lacks kinds 1, 2, 3 and 4",
             Fix("maybe-incorrect", Edit(9, 23, "")) + "," + Fix("maybe-incorrect", Edit(0, 9, "")),
             "\"the least-cost repairs tie: either delete line 2, or delete line 1\""),
       "5Animals\n5Daily Ritual\n1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n"},
      // Its text is the author's to write: offered, not made.
      {"a row left out: a placeholder line",
       "1**************\n2**Morning*Tea*\n4**************\n5Daily Ritual\n" + kSecond,
       "in.vdb:6:1: error: line kind 1 came twice before its puzzle was complete (first on line 1); the puzzle begun "
       "on line 1 lacks kind 3\n",
       Error(6, 1,
             "line kind 1 came twice before its puzzle was complete (first on line 1); the puzzle begun on line 1 "
             "lacks kind 3",
             Fix("has-placeholders", Edit(63, 63, "3??????????????\\n"))),
       "1**************\n2**Morning*Tea*\n4**************\n5Daily Ritual\n" + kSecond},
  };
  return cases;
}

// The two reporting runs come before --fix because that one rewrites in.vdb, and their
// expectations describe the source as it was put there.
TEST(VelmoCheckRepairs, EachKindSaidOfferedAndMade) {
  for (const RepairCase& c : Cases()) {
    Sandbox box;
    box.Put("in.vdb", c.source);
    const RunResult text = RunVelmoCheck(box, {"in.vdb"});
    EXPECT_EQ(text.out, c.text) << c.why;
    const RunResult json = RunVelmoCheck(box, {"--format=json", "in.vdb"});
    EXPECT_NE(json.out.find(c.json), std::string::npos) << c.why << "\n" << json.out;
    const RunResult fix = RunVelmoCheck(box, {"--fix", "in.vdb"});
    EXPECT_EQ(box.Get("in.vdb"), c.fixed) << c.why;
    // A second --fix changes nothing.
    RunVelmoCheck(box, {"--fix", "in.vdb"});
    EXPECT_EQ(box.Get("in.vdb"), c.fixed) << c.why;
  }
}

// Repairs the file cannot prove: each offered, none made unasked, the file left as it is.
TEST(VelmoCheckRepairs, GuessesAreOfferedNotMade) {
  // No expected text is given here: the loop checks properties that hold for all these sources,
  // whichever alternatives are offered and however they are worded.
  const struct {
    const char* why;
    std::string source;
  } cases[] = {
      // Which of the two rows 3 is row 2 the file cannot say: retyping either moves the other's text.
      {"a row's digit typed as another row's", "1**************\n3**Morning*Tea*\n3*On The Porch!\n4**************\n"
                                              "5Daily Ritual\n" + kSecond},
      // "5Thing" and "56Thing" both read on.
      {"a category's digit typed as 6", kFirst + "\n1**************\n2****Second****\n3*On The Porch!\n"
                                              "4**************\n6Thing\n"},
      {"an HTML entity in a category", kFirst + "\n1**************\n2****Second****\n3*On The Porch!\n"
                                             "4**************\n5Rock &#39;n&#39; Roll\n" + kSecond},
      // Its rows end at a blank line, and the puzzles after it begin with their
      // categories: it is the first puzzle's, not a heading.
      {"the first puzzle's category too long", [] {
         // The heading category goes before the first puzzle's four rows; then each of the six
         // puzzles is a blank line, its own category and the second puzzle's rows. The differing
         // categories keep the six from being the same puzzle.
         std::string s = "5Before&nbsp;&&nbsp;After\n" + kFirst.substr(0, 64);
         for (const char* category : {"Cats", "Dogs", "Food", "Songs", "Games", "Art"}) {
           s += "\n5" + std::string(category) + "\n" + kSecond.substr(1, 64);
         }
         return s;
       }()},
      // Nothing after the line reads on to prove a repair.
      {"stray lines among comments", "// 1\n7\n// 2\n7\n// 3\n7\n"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.Put("in.vdb", c.source);
    const RunResult json = RunVelmoCheck(box, {"--format=json", "in.vdb"});
    // An error without repairs would print an empty array, so the opening brace after the bracket
    // shows that at least one is offered. The next check looks through the whole output, as one
    // machine-applicable repair anywhere would let --fix change the file.
    EXPECT_NE(json.out.find("\"fixes\":[{"), std::string::npos) << c.why << "\n" << json.out;
    EXPECT_EQ(json.out.find("machine-applicable"), std::string::npos) << c.why << "\n" << json.out;
    RunVelmoCheck(box, {"--fix", "in.vdb"});
    EXPECT_EQ(box.Get("in.vdb"), c.source) << c.why;
  }
}

// A file that ends its lines with CR LF gets CR LF where a fix breaks a line.
TEST(VelmoCheckRepairs, ALineBreakPutInIsTheFilesOwn) {
  // With CR LF a row line is 17 bytes, so rows 2, 3 and 4 start at 17, 34 and 51 and the category
  // at 68. The substr calls below cut at these places.
  const std::string rows = "1**************\r\n2**Morning*Tea*\r\n3*On The Porch!\r\n4**************\r\n";
  const std::string clean = rows + "5Daily Ritual\r\n";
  const struct {
    const char* why;
    std::string source;
  } cases[] = {
      {"two lines joined", "1**************\r\n2**Morning*Tea*3*On The Porch!\r\n" + clean.substr(51)},
      {"three lines joined", "1**************2**Morning*Tea*3*On The Porch!\r\n" + clean.substr(51)},
      {"two lines joined with a blank", rows.substr(0, 51) + "4************** 5Daily Ritual\r\n"},
      {"three lines joined with blanks", "1************** 2**Morning*Tea* 3*On The Porch!\r\n" + clean.substr(51)},
      {"two lines joined by a carriage return alone", rows.substr(0, 34) + "3*On The Porch!\r4**************\r\n" +
                                                         clean.substr(68)},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.Put("in.vdb", c.source);
    const RunResult fix = RunVelmoCheck(box, {"--fix", "in.vdb"});
    // The sources differ but share one expected result. The comparison is by bytes, so a bare line
    // feed put in, or a blank or lone carriage return left behind, fails it.
    EXPECT_EQ(box.Get("in.vdb"), clean) << c.why << "\n" << fix.out << fix.err;
  }
}

// A file with a mistake in every puzzle: each repaired, though the next
// mistake comes before a repair has read on as far as it must.
TEST(VelmoCheckRepairs, AMistakeInEveryPuzzle) {
  std::string source, fixed;
  for (int i = 0; i < 40; ++i) {
    // The two letters make row 2 different in each of the 40 puzzles: i = 0 gives "aa", i = 27
    // gives "bb". The cells stay at 14, nine before the letters and three after. Without them a
    // repair could take one puzzle's row for a copy of another's.
    const std::string row2 = "2**Puzzle*" + std::string(1, static_cast<char>('a' + i % 26)) +
                             std::string(1, static_cast<char>('a' + i / 26)) + "***\n";
    const std::string puzzle = "1**************\n" + row2 + "3*On The Porch!\n4**************\n5Cats\n";
    fixed += puzzle;
    // Four mistakes in turn, ten of each: a list mark, a page break before row 1, rows 1 and 2
    // joined (substr(16) starts at row 2 and the literal has no line feed), and row 2 written
    // twice. Each needs one repair, which is where the 40 in the message checked below comes from.
    switch (i % 4) {
      case 0: source += "- " + puzzle; break;
      case 1: source += "\f" + puzzle; break;
      case 2: source += "1**************" + puzzle.substr(16); break;
      default: source += puzzle.substr(0, 16) + row2 + puzzle.substr(16); break;
    }
  }
  Sandbox box;
  box.Put("in.vdb", source);
  const RunResult fix = RunVelmoCheck(box, {"--fix", "in.vdb"});
  EXPECT_EQ(box.Get("in.vdb"), fixed);
  EXPECT_EQ(fix.err, "VelmoCheck: in.vdb: 40 fixes made\n");
  // The status is 0 although the file had errors when it was read, since nothing is left of them
  // once the repairs are written.
  EXPECT_EQ(fix.status, 0);
}

}  // namespace
}  // namespace velmotest
