// VelmoLayout: phrases to puzzle source, through VelmoDB and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "bytes.h"
#include "cli/version.h"
#include "harness.h"

namespace velmotest {
namespace {

const std::string kPhrases =
    "\xEF\xBB\xBF// phrases.txt: one puzzle a line, CATEGORY | PHRASE\r\n"
    "Daily Ritual | Morning tea on the porch!\r\n"
    "\n"
    "Place | Lake Geneva";

// A board row is its digit and 14 cells, with '*' for a blank. "morning tea" takes 11 cells and
// leaves 3, one on the left and two on the right: the odd blank goes right. "morning tea on" would
// fill the 14 cells exactly, yet the break comes before "on", so rows are not simply filled as far
// as they go.
const std::string kLaidOut =
    "// phrases.txt:2: Morning tea on the porch!\n"
    "1**************\n"
    "2*morning*tea**\n"
    "3on*the*porch!*\n"
    "4**************\n"
    "5Daily Ritual\n"
    "\n"
    "// phrases.txt:4: Lake Geneva\n"
    "1**************\n"
    "2*lake*geneva**\n"
    "3**************\n"
    "4**************\n"
    "5Place\n";

TEST(VelmoLayout, LaysOutAndVelmoDBAcceptsIt) {
  Sandbox box;
  box.Put("phrases.txt", kPhrases);
  const RunResult r = RunVelmoLayout(box, {"phrases.txt"});
  EXPECT_EQ(r.out, kLaidOut);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The output goes to VelmoDB unedited, and the count of 2 shows that it reads both puzzles and
  // takes the comment lines for none.
  box.Put("pack.vdb", r.out);
  const RunResult db = RunVelmoDB(box, {"pack.vdb", "pack.pdb", "My pack"});
  EXPECT_EQ(db.out, kBanner + kProcessing + Summary(2));
  EXPECT_EQ(db.status, 0);
}

TEST(VelmoLayout, StandardInput) {
  Sandbox box;
  box.Put("phrases.txt", kPhrases + "\nbroken\n");
  std::string expected = kLaidOut;
  // The loop ends because "<stdin>" does not contain the name searched for; 11 is the length of
  // "phrases.txt".
  for (std::size_t at; (at = expected.find("phrases.txt")) != std::string::npos;) expected.replace(at, 11, "<stdin>");
  // No operand, "-" and "-" after "--" must all read standard input and give the same bytes.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-"}, {"--", "-"}}) {
    const RunResult r = RunVelmoLayout(box, args, Input("phrases.txt"));
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "<stdin>:5: error: no '|' between category and phrase: write CATEGORY | PHRASE\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(VelmoLayout, RefusedLinesAreReportedAndTheRestLaidOut) {
  Sandbox box;
  box.Put("a.txt", "x | a*b\nPlace | Lake Geneva\n\xC3 | x\n");
  box.Put("b.txt", "x | one two\n");
  const RunResult r = RunVelmoLayout(box, {"a.txt", "b.txt"});
  EXPECT_EQ(r.err,
            "a.txt:1: error: '*' in the phrase at column 6: it stands for a blank cell; write a blank instead\n"
            "a.txt:3: error: invalid UTF-8 in the category at column 1 (byte 0xC3); save the file as UTF-8\n");
  // The blank line between puzzles is written across files too, and line numbers start again in
  // b.txt. "one two" leaves 7 of 14 cells, 3 on the left and 4 on the right.
  EXPECT_EQ(r.out,
            "// a.txt:2: Lake Geneva\n1**************\n2*lake*geneva**\n3**************\n4**************\n5Place\n"
            "\n"
            "// b.txt:1: one two\n1**************\n2***one*two****\n3**************\n4**************\n5x\n");
  // One refused line is enough for status 1, although puzzles were written.
  EXPECT_EQ(r.status, 1);
}

TEST(VelmoLayout, UsageAndFiles) {
  Sandbox box;
  box.Put("ok.txt", "x | y\n");
  box.Put("bad.txt", "x |\n");
  std::filesystem::create_directory(box.Path("dir"));
  const std::string one = "// ok.txt:1: y\n1**************\n2******y*******\n3**************\n4**************\n5x\n";
  // A bad option ends the run before a file is read, so ok.txt gives no output there. A file that
  // can't be read is reported and the next one is still laid out. Status 2 for such a file
  // outranks the 1 of a refused line, as the case with bad.txt and missing.txt shows.
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  } const cases[] = {
      {{"--frobnicate", "ok.txt"}, "",
       "VelmoLayout: unrecognized option '--frobnicate'\nTry 'VelmoLayout --help' for more information.\n", 2},
      {{"missing.txt", "ok.txt"}, one, "VelmoLayout: missing.txt: No such file or directory\n", 2},
      {{"dir", "ok.txt"}, one, "VelmoLayout: dir: Is a directory\n", 2},
      {{"bad.txt", "missing.txt"}, "",
       "bad.txt:1: error: the phrase after '|' is empty\nVelmoLayout: missing.txt: No such file or directory\n", 2},
      {{"bad.txt", "ok.txt"}, one, "bad.txt:1: error: the phrase after '|' is empty\n", 1},
  };
  for (const Case& c : cases) {
    const RunResult r = RunVelmoLayout(box, c.args);
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_EQ(r.status, c.status) << c.args[0];
  }
  RunResult r = RunVelmoLayout(box, {"--help"});
  // rfind with position 0 can match only at the start, so this tests how the text begins and
  // leaves the rest of the help free to change.
  EXPECT_EQ(r.out.rfind("Usage: VelmoLayout [OPTION]... [FILE]...\n", 0), 0u) << r.out;
  EXPECT_EQ(r.status, 0);
  r = RunVelmoLayout(box, {"--version"});
  EXPECT_EQ(r.out, std::string("VelmoLayout (VelmoDB) ") + velmo::kVersion + "\n" + velmo::kCopyright + "\nMIT License.\n");
  EXPECT_EQ(r.status, 0);
}

// The limit is on the line's own bytes: the CR of a CR LF line is no part of it.
TEST(VelmoLayout, LongLinesAreRefusedByTheirOwnLength) {
  Sandbox box;
  // 5 bytes, 4090 blanks and 1 byte make 4096, the longest line accepted. The run of blanks still
  // lays out as a short phrase.
  const std::string longest = "x | a" + std::string(4090, ' ') + "b";  // 4096 bytes
  box.Put("p.txt", longest + "\r\n" + longest + "\n" + longest + " \r\n// " + std::string(5000, 'c') + "\r\n");
  const RunResult r = RunVelmoLayout(box, {"p.txt"});
  EXPECT_EQ(r.err, "p.txt:3: error: line is longer than 4096 bytes\n");
  EXPECT_EQ(r.status, 1);
  // Neither the phrases nor the line numbers 1 and 2 hold a '5', so each one found is the category
  // row of a laid out puzzle.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '5'), 2) << r.out;
  // Nor is a byte order mark; without one, the first line has the same limit.
  box.Put("p.txt", "\xEF\xBB\xBF" + longest + "\n" + longest + "\n");
  EXPECT_EQ(RunVelmoLayout(box, {"p.txt"}).err, "");
  // Three bytes too many, as many as a byte order mark has: an allowance made for the mark must
  // not be given to a first line without one.
  box.Put("p.txt", longest + "xyz\n");
  EXPECT_EQ(RunVelmoLayout(box, {"p.txt"}).err, "p.txt:1: error: line is longer than 4096 bytes\n");
}

TEST(VelmoLayout, AFailedWriteIsReported) {
  SKIP_ON_WINDOWS("/dev/full");
  Sandbox box;
  std::string phrases;
  // The four board rows alone are 64 bytes a puzzle, 192,000 bytes in all, so a write can fail
  // long before the last phrase. The message is still expected just once.
  for (int i = 0; i < 3000; ++i) phrases += "x | a phrase\n";
  box.Put("p.txt", phrases);
  const RunResult r = RunIntoFullDevice(box, LayoutUnderTest(), {"p.txt"});
  EXPECT_EQ(r.err, "VelmoLayout: unable to write the puzzle source: No space left on device\n");
  EXPECT_EQ(r.status, 2);
}

// What VelmoLayout writes, VelmoCheck finds nothing in: Windows-1252 letters
// next to its punctuation are no UTF-8, whatever their bytes happen to be.
TEST(VelmoLayout, VelmoCheckFindsNothingInItsOutput) {
  // The long words force breaks: "characteristic" fills a row of 14 and "extraordinary b" would
  // need 15, so the fourth phrase takes all four rows. The last two lines show that a category may
  // hold '*' or be empty, and that only the first '|' divides a line.
  std::string phrases =
      "Motto | \xE2\x80\x9EViel Spa\xC3\x9F\xE2\x80\x9C\n"
      "Daily Ritual | Morning tea on the porch!\n"
      "x | a extraordinary b\n"
      "x | a characteristic extraordinary b\n"
      "Saying | WHAT'S UP, DOC?\n"
      "People | \xC3\x9C" "ber Caf\xC3\xA9 \xC5\x92uvre \xC5\xA0" "a\n"
      "\xE2\x82\xAC*Ab  Cd | x\n"
      "| a|b\n";
  // Every letter from U+00C0 to U+00FF before each punctuation mark and
  // letter of 0x80 to 0xBF: on the board, lowered, and in the category as
  // typed, but for the five capitals (Â, Ã, Å, Æ, Ë) whose byte before such
  // a mark is UTF-8 for a character the handheld has, which VelmoCheck names.
  const char* const marks[] = {"\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\xA6", "\xE2\x82\xAC", "\xC5\xA1",
                               "\xC5\x93",     "\xC5\xBE",     "\xE2\x80\x9E", "\xC2\xBF",     "\xC2\xA9"};
  // Starts at the 8 phrases written out above; the loops add 64 letters times 10 marks, which
  // makes 648. A phrase added by hand must be counted here.
  int puzzles = 8;
  for (unsigned letter = 0xC0; letter <= 0xFF; ++letter) {
    // The two-byte UTF-8 form: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    const std::string utf8 = {static_cast<char>(0xC0 | (letter >> 6)), static_cast<char>(0x80 | (letter & 0x3F))};
    for (const char* mark : marks) {
      const bool named = letter == 0xC2 || letter == 0xC3 || letter == 0xC5 || letter == 0xC6 || letter == 0xCB;
      // The x after the mark matters: a lowered letter such as 0xE2 would begin a three-byte
      // character, and a second mark behind it could complete one.
      phrases += utf8 + (named ? "" : mark) + " | " + utf8 + mark + "x\n";
      ++puzzles;
    }
  }
  Sandbox box;
  box.Put("phrases.txt", phrases);
  const RunResult laid = RunVelmoLayout(box, {"phrases.txt"});
  // The later steps use this output, so the test stops here if a phrase was refused.
  ASSERT_EQ(laid.status, 0) << laid.err;
  box.Put("pack.vdb", laid.out);
  const RunResult check = RunVelmoCheck(box, {"pack.vdb"});
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(RunVelmoDB(box, {"pack.vdb", "pack.pdb", "Marks"}).out, kBanner + kProcessing + Summary(puzzles));
}

// No database holds more than 65534 puzzles; the count runs over all files.
TEST(VelmoLayout, ThePuzzleLimitStopsTheRun) {
  Sandbox box;
  std::string many;
  // One short of the limit, so that the last place is filled from the second file.
  for (int i = 0; i < 65533; ++i) many += "x | y\n";
  box.Put("many.txt", many);
  box.Put("more.txt", "// two more\nx | last\nx | refused\nx | unread\n");
  const RunResult r = RunVelmoLayout(box, {"many.txt", "more.txt", "many.txt"});
  EXPECT_EQ(r.err, "more.txt:3: error: too many puzzles: a database holds at most 65534; nothing more is read\n");
  EXPECT_EQ(r.status, 1);
  box.Put("pack.vdb", r.out);
  const RunResult db = RunVelmoDB(box, {"pack.vdb", "pack.pdb", "Full"});
  EXPECT_EQ(db.out, kBanner + kProcessing + Summary(65534));
}

// Odd file names stay inside their comment line, so VelmoDB reads every line as written.
TEST(VelmoLayout, OddFileNamesStayInTheirComment) {
  SKIP_ON_WINDOWS("file names with control characters");
  Sandbox box;
  const std::string odd = "line\nfeed\x1A\r\\ R\xC3\xA4tsel";
  const std::string longName = std::string(200, 'n') + ".txt";
  box.Put(odd, "x | y\n");
  box.Put(longName, "x | z\n");
  const RunResult r = RunVelmoLayout(box, {odd, longName});
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string first, second;
  std::getline(lines, first);
  // In the comment bytes above 0x7F are escaped as well and a backslash is doubled, unlike in the
  // diagnostics, which leave both as they are.
  EXPECT_EQ(first, "// line\\x0Afeed\\x1A\\x0D\\\\ R\\xC3\\xA4tsel:1: y");
  // Seven reads pass the four board rows, the category and the blank line, and end on the second
  // comment.
  for (int i = 0; i < 7; ++i) std::getline(lines, second);
  // The name has 204 bytes; its last 120 are kept, 116 letters and ".txt", behind three dots.
  EXPECT_EQ(second, "// ..." + std::string(116, 'n') + ".txt:1: z");
  box.Put("pack.vdb", r.out);
  EXPECT_EQ(RunVelmoDB(box, {"pack.vdb", "pack.pdb", "Odd"}).out, kBanner + kProcessing + Summary(2));
}

// Generated phrases through VelmoLayout, VelmoDB and VelmoDump: every word
// comes back, in order, lowered, one cell each character.
TEST(VelmoLayout, RoundTripThroughTheDatabase) {
  // A word as typed in UTF-8, and as it must come back: lowered, one Windows-1252 byte a cell.
  struct Word {
    std::string utf8, cells;
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x9C"
  // "ber" in one piece would read on into "be".
  const Word special[] = {{"\xC3\x9C" "ber", "\xFC" "ber"}, {"Caf\xC3\xA9", "caf\xE9"}, {"\xC5\x92uvre", "\x9C" "uvre"},
                          {"na\xC3\xAFve", "na\xEFve"},      {"\xE2\x82\xAC" "5", "\x80" "5"}, {"Stra\xC3\x9F" "e", "stra\xDF" "e"}};
  // The seed is fixed, so a phrase that fails comes up again on the next run.
  std::mt19937 rng(1222);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  std::string phrases;
  std::vector<std::vector<std::string>> expected;
  std::vector<std::string> categories;
  for (int p = 0; p < 400; ++p) {
    // At most six words of at most six characters always fit.
    std::vector<std::string> cells;
    std::string line;
    const std::string category = "Cat " + std::to_string(p);
    line += category + (pick(2) ? " |" : "|\t");
    // Two words of six and a blank take 13 of 14 cells, so six words need three rows at most.
    for (unsigned w = 0, words = 1 + pick(6); w < words; ++w) {
      std::string utf8, word;
      if (pick(4) == 0) {
        const Word& s = special[pick(6)];
        utf8 = s.utf8, word = s.cells;
      } else {
        for (unsigned k = 0, n = 1 + pick(6); k < n; ++k) {
          // The 15 characters include neither '*' nor '|', which a phrase could not carry or would
          // be confused by.
          const char c = "ABCxyz!?'.,-019"[pick(15)];
          utf8 += c;
          word += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
      }
      // One or two blanks or tabs go before each word, yet the expected words know nothing of
      // them: the layout has to treat any such run as one gap.
      line += std::string(1 + pick(2), pick(3) ? ' ' : '\t') + utf8;
      cells.push_back(word);
    }
    phrases += line + (pick(3) ? "\n" : "\r\n");
    if (pick(5) == 0) phrases += "// a comment\n\n";
    expected.push_back(cells);
    categories.push_back(category);
  }
  Sandbox box;
  box.Put("phrases.txt", phrases);
  const RunResult laid = RunVelmoLayout(box, {"phrases.txt"});
  ASSERT_EQ(laid.status, 0) << laid.err;
  box.Put("pack.vdb", laid.out);
  ASSERT_EQ(RunVelmoDB(box, {"pack.vdb", "pack.pdb", "Round trip"}).out, kBanner + kProcessing + Summary(400));
  // Nothing in it that VelmoDB would drop or change.
  const RunResult check = RunVelmoCheck(box, {"pack.vdb"});
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.status, 0);
  const RunResult dump = RunVelmoDump(box, {"pack.pdb"});
  ASSERT_EQ(dump.status, 0);
  std::istringstream lines(dump.out);
  std::size_t puzzle = 0;
  std::vector<std::string> words;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '/') continue;
    if (line[0] >= '1' && line[0] <= '4') {
      std::string word;
      // The added '*' ends a word that reaches the last cell, so it can't join the first word of
      // the next row. Words gather over the rows until the category row closes the puzzle.
      for (char c : line.substr(1) + "*") {
        if (c != '*') {
          word += c;
        } else if (!word.empty()) {
          words.push_back(word);
          word.clear();
        }
      }
      continue;
    }
    // Stops before a puzzle too many would index past the end of the expected lists.
    ASSERT_LT(puzzle, expected.size());
    EXPECT_EQ(words, expected[puzzle]) << "puzzle " << puzzle;
    EXPECT_EQ(line, "5" + categories[puzzle]);
    words.clear();
    ++puzzle;
  }
  // Catches a dump that ends early, which the loop alone would pass.
  EXPECT_EQ(puzzle, expected.size());
}

}  // namespace
}  // namespace velmotest
