/*
 * Feeds puzzle lines to a velmo::Collector and compares the records it leaves in the work file.
 * Collect runs the whole sequence: start, add the lines, flush, read back. A record appears once
 * the four rows and the category have come, in whatever order, and the collector then begins the
 * next puzzle with its marks cleared. The limit test calls the collector directly, because it has
 * to set the record count beforehand.
 */
#include "source/puzzle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bytes.h"

namespace {

using velmo::StoreResult;
using velmotest::Hex;
using velmotest::ShowHex;

// Index 0 to 3 is a board row from the top, 4 the category.
struct Line {
  int index;
  std::string text;
};

// Feeds the lines to a fresh collector; returns what the work file holds.
std::string Collect(const std::vector<Line>& lines, velmo::Collector* out = nullptr) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> work(std::tmpfile(), std::fclose);
  velmo::Collector c;
  velmo::StartCollecting(c, work.get());
  unsigned long line = 0;
  for (const Line& l : lines) velmo::AddPuzzleLine(c, l.index, l.text.data(), l.text.size(), ++line);
  // Records may still be held in the collector, so it must be flushed before the file is read.
  EXPECT_TRUE(velmo::FlushRecords(c));
  std::fflush(work.get());
  std::rewind(work.get());
  std::string bytes;
  // An int, so that a byte 0xFF, which one category holds, is not taken for EOF.
  for (int ch; (ch = std::fgetc(work.get())) != EOF;) bytes.push_back(static_cast<char>(ch));
  // The copy outlives the work file, which closes on return; use it for its counters and marks,
  // not to add lines.
  if (out) *out = c;
  return bytes;
}

const std::vector<Line> kWorkedExample = {
    {4, "Daily Ritual"},
    {1, "**Morning*Tea*"},
    {0, "**************"},
    {3, "#*************"},
    {2, "*On The Porch!"},
};

// Five fields of 14 characters and a NUL, 75 bytes, in index order. On the board '*' becomes a
// blank and capitals become small, while the outer cells of the first and last row become 0x2A,
// even over the '#'. The category keeps its capitals and is filled up with zeros.
const std::string kWorkedRecord = Hex(
    "2A 20 20 20 20 20 20 20 20 20 20 20 20 2A 00"
    "20 20 6D 6F 72 6E 69 6E 67 20 74 65 61 20 00"
    "20 6F 6E 20 74 68 65 20 70 6F 72 63 68 21 00"
    "2A 20 20 20 20 20 20 20 20 20 20 20 20 2A 00"
    "44 61 69 6C 79 20 52 69 74 75 61 6C 00 00 00");

TEST(Record, WorkedExampleInAnyOrder) {
  velmo::Collector c;
  EXPECT_EQ(ShowHex(Collect(kWorkedExample, &c)), ShowHex(kWorkedRecord));
  EXPECT_EQ(c.records, 1);
  const std::vector<Line> inOrder = {kWorkedExample[2], kWorkedExample[1], kWorkedExample[4],
                                     kWorkedExample[3], kWorkedExample[0]};
  EXPECT_EQ(ShowHex(Collect(inOrder)), ShowHex(kWorkedRecord));
}

struct RowCase {
  const char* what;
  std::string rows[4];
  std::string category;
  std::string record;  // hex
};

TEST(Record, Normalisation) {
  // The second case takes the neighbours of the letter ranges, '@', '[', '`' and '{', to catch a
  // range that is off by one. Its category has the full 14 characters, which leaves just the
  // closing NUL.
  const RowCase cases[] = {
      {"corners are marked whatever the rows hold",
       {"AbcdefghijklmZ", "1bcdefghijklm2", " bcdefghijklm*", "*bcdefghijklm "},
       "",
       "2A 62 63 64 65 66 67 68 69 6A 6B 6C 6D 2A 00"
       "31 62 63 64 65 66 67 68 69 6A 6B 6C 6D 32 00"
       "20 62 63 64 65 66 67 68 69 6A 6B 6C 6D 20 00"
       "2A 62 63 64 65 66 67 68 69 6A 6B 6C 6D 2A 00"
       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"upper case to lower on the board only; other bytes unchanged",
       {"xABCXYZ@[`{z*x", "x09.,!?\t-_~\x7Fxx", "x\x80\x81\xC3\xA9\xFE\xFFxxxxxxx", "xxxxxxxxxxxxxx"},
       "AbC*z\xFF" "12345678",
       "2A 61 62 63 78 79 7A 40 5B 60 7B 7A 20 2A 00"
       "78 30 39 2E 2C 21 3F 09 2D 5F 7E 7F 78 78 00"
       "78 80 81 C3 A9 FE FF 78 78 78 78 78 78 78 00"
       "2A 78 78 78 78 78 78 78 78 78 78 78 78 2A 00"
       "41 62 43 2A 7A FF 31 32 33 34 35 36 37 38 00"},
  };
  for (const RowCase& c : cases) {
    const std::vector<Line> lines = {{0, c.rows[0]}, {1, c.rows[1]}, {2, c.rows[2]}, {3, c.rows[3]},
                                     {4, c.category}};
    EXPECT_EQ(ShowHex(Collect(lines)), ShowHex(Hex(c.record))) << c.what;
  }
}

// Row 2 is missing, so even the flush writes nothing, and the four marks stay set for the lines
// that did come.
TEST(Record, IncompletePuzzleIsNotStored) {
  velmo::Collector c;
  EXPECT_EQ(Collect({kWorkedExample[0], kWorkedExample[1], kWorkedExample[2], kWorkedExample[3]}, &c),
            "");
  EXPECT_EQ(c.records, 0);
  EXPECT_EQ(c.kinds.linecheck[4] + c.kinds.linecheck[1] + c.kinds.linecheck[0] + c.kinds.linecheck[3], 4);
}

TEST(Record, StoredPuzzleStartsTheNextClean) {
  // A short category after a long one must not keep the long one's tail.
  std::vector<Line> lines = kWorkedExample;
  lines.push_back({4, "X"});
  for (int i = 0; i < 4; ++i) lines.push_back({i, std::string(14, 'q')});
  velmo::Collector c;
  const std::string work = Collect(lines, &c);
  ASSERT_EQ(work.size(), 150u);
  EXPECT_EQ(c.records, 2);
  // The second record starts at 75 and its category 60 bytes later, at 135.
  EXPECT_EQ(ShowHex(work.substr(135)), ShowHex(std::string("X") + std::string(14, '\0')));
  for (unsigned char seen : c.kinds.linecheck) EXPECT_EQ(seen, 0);
}

TEST(Record, TheDatabaseLimitIsNeverPassed) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> work(std::fopen("/dev/null", "wb"), std::fclose);
  velmo::Collector c;
  velmo::StartCollecting(c, work.get());
  // Set by hand to leave room for one more puzzle, without storing all those before it.
  c.records = velmo::kMaxPuzzles - 1;
  unsigned long line = 0;
  for (const Line& l : kWorkedExample) velmo::AddPuzzleLine(c, l.index, l.text.data(), l.text.size(), ++line);
  EXPECT_EQ(c.records, velmo::kMaxPuzzles);
  for (std::size_t i = 0; i + 1 < kWorkedExample.size(); ++i) {
    EXPECT_EQ(velmo::AddPuzzleLine(c, kWorkedExample[i].index, kWorkedExample[i].text.data(), kWorkedExample[i].text.size(), ++line),
              StoreResult::kCollecting);
  }
  // The limit is reported by the line that would complete the puzzle, not by the four before it,
  // and the count stays as it was.
  EXPECT_EQ(velmo::AddPuzzleLine(c, kWorkedExample.back().index, kWorkedExample.back().text.data(), kWorkedExample.back().text.size(), ++line),
            StoreResult::kTooMany);
  EXPECT_EQ(c.records, velmo::kMaxPuzzles);
}

}  // namespace
