// The database phase and the summary, end to end.
#include <gtest/gtest.h>

#include "bytes.h"
#include "harness.h"

namespace velmotest {
namespace {

// Builds the first 78 bytes: a 32-byte name, 44 bytes of constant fields and the record count as
// four hex digits. The description must not be longer than 32 bytes, or the unsigned subtraction
// wraps around.
std::string Header(const std::string& description, const std::string& numRecords) {
  return description + std::string(32 - description.size(), '\0') +
         Hex("0000 0000 AE44D106 AE44D106 00000000 00000000 00000000 00000000"
             "566D707A 566D707A 00000000 00000000") +
         Hex(numRecords);
}

// The record count is one above the puzzle count because a header record comes first. With two
// puzzles the list ends at 78 + 3 * 8 = 102, two zero bytes follow, the header record starts at
// 104 (0x68), and the 75-byte puzzle records start at 112 (0x70) and 187 (0xBB).
TEST(Database, GoldenFilesForNoneOneAndTwoPuzzles) {
  struct Case {
    unsigned n;
    std::string description;
    std::string front;  // everything before the records, hex after the header
  } const cases[] = {
      {0, "Nothing yet", "0001  00000058 406F8000  0000  0001 0000 0000 0001"},
      {1, "A", "0002  00000060 406F8000  00000068 406F8001  0000  0001 0000 0001 0001"},
      {2, std::string(31, 'W'),
       "0003  00000068 406F8000  00000070 406F8001  000000BB 406F8002  0000  0001 0000 0002 0001"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Put("in.vdb", Puzzles(c.n));
    const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", c.description});
    EXPECT_EQ(r.status, 0);
    const std::string front = Header(c.description, c.front.substr(0, 4)) + Hex(c.front.substr(4));
    EXPECT_EQ(ShowHex(box.Get("out.pdb")), ShowHex(front + Records(c.n))) << c.n;
    // A puzzle adds 83 bytes to the 96 of an empty database: 8 in the record list and 75 for its
    // record. The sizes are indexed by n, so a case above 2 needs its own entry here.
    EXPECT_EQ(box.Get("out.pdb").size(), std::vector<std::size_t>({96, 179, 262})[c.n]);
  }
}

TEST(Database, SummaryLines) {
  struct Case {
    unsigned n;
    std::string summary;
  } const cases[] = {
      {0, "- 0 puzzles written.\n- 75 bytes each.\n- 0 puzzle bytes.\n- 96 total bytes.\n\n"},
      {2, "- 2 puzzles written.\n- 75 bytes each.\n- 150 puzzle bytes.\n- 262 total bytes.\n\n"},
      {1000, "- 1000 puzzles written.\n- 75 bytes each.\n- 75000 puzzle bytes.\n- 83096 total bytes.\n\n"},
      {65534, "- 65534 puzzles written.\n- 75 bytes each.\n- 4915050 puzzle bytes.\n- 5439418 total bytes.\n\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Put("in.vdb", Puzzles(c.n));
    const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Sizes"});
    EXPECT_EQ(r.out, kBanner + kProcessing + "Finished!\n\n" + c.summary);
    EXPECT_EQ(r.status, 0);
    // The temporary file stays behind after a good run and holds the bare records, without header
    // or list.
    EXPECT_EQ(box.Get("velmodb.tmp"), Records(c.n));
    EXPECT_EQ(box.Get("out.pdb").size(), 96 + 83 * std::size_t{c.n});
  }
}

// 65534 puzzles and the header record make 65535 records, the highest value of the 16-bit count.
// The list then ends at 78 + 8 * 65535 = 524358, and the header record starts two bytes later, at
// 0x00080048.
TEST(Database, TheLargestDatabase) {
  Sandbox box;
  box.Put("in.vdb", Puzzles(65534));
  ASSERT_EQ(RunVelmoDB(box, {"in.vdb", "out.pdb", "Full"}).status, 0);
  const std::string db = box.Get("out.pdb");
  ASSERT_EQ(db.size(), 5439418u);
  EXPECT_EQ(ShowHex(db.substr(76, 10)), ShowHex(Hex("FFFF 00080048 406F8000")));
  // The last record starts at 524368 + 65533 * 75 = 5439343, or 0x0052FF6F. Its ID is 0x6F8000 +
  // 0xFFFE = 0x707FFE, so the sum has to carry into the top byte of the ID. The next two checks
  // look at the carry out of the lowest byte, from 255 to 256.
  EXPECT_EQ(ShowHex(db.substr(78 + 8 * 65534, 8)), ShowHex(Hex("0052FF6F 40707FFE")));
  EXPECT_EQ(ShowHex(db.substr(78 + 8 * 256, 8).substr(4)), ShowHex(Hex("406F8100")));
  EXPECT_EQ(ShowHex(db.substr(78 + 8 * 255, 8).substr(4)), ShowHex(Hex("406F80FF")));
  EXPECT_EQ(ShowHex(db.substr(524358, 10)), ShowHex(Hex("0000 0001 0000 FFFE 0001")));
  EXPECT_EQ(db.substr(524368), Records(65534));
}

TEST(Database, InvalidSeventhLineAfterOnePuzzle) {
  Sandbox box;
  box.Put("in.vdb", Puzzles(1) + "// next\n8 is no kind\n" + Puzzles(1));
  const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "One"});
  EXPECT_EQ(r.out, kBanner + "Processing...  \n\nERROR:  Invalid line number on line 7!\nFinished!\n\n"
                             "- 1 puzzles written.\n- 75 bytes each.\n- 75 puzzle bytes.\n- 179 total bytes.\n\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.Get("out.pdb").substr(104), Records(1));
}

TEST(Database, PathInADirectoryThatDoesNotExist) {
  Sandbox box;
  box.Put("in.vdb", Puzzles(2) + "1short\n");
  const RunResult r = RunVelmoDB(box, {"in.vdb", "no/such/dir/out.pdb", "Lost"});
  // Both errors are reported, since the output is opened only after the source has been read. The
  // failed open gives status 2 in place of the 1 for a bad line, and no summary follows.
  EXPECT_EQ(r.out, kBanner + kProcessing + "\n\nERROR:  Invalid line length on line 11!\n" +
                       "\n\nERROR:  Unable to open no/such/dir/out.pdb!\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(box.Files(), (std::vector<std::string>{"in.vdb", "velmodb.tmp"}));
  EXPECT_EQ(box.Get("velmodb.tmp"), Records(2));
}

TEST(Database, TwoRunsInOneDirectory) {
  Sandbox box;
  box.Put("many.vdb", Puzzles(5));
  box.Put("few.vdb", Puzzles(2));
  ASSERT_EQ(RunVelmoDB(box, {"many.vdb", "many.pdb", "Many"}).status, 0);
  const RunResult r = RunVelmoDB(box, {"few.vdb", "few.pdb", "Few"});
  EXPECT_EQ(r.out, kBanner + kProcessing + Summary(2));
  // Had the second run appended to the file or written over its start only, records of the first
  // five puzzles would remain.
  EXPECT_EQ(box.Get("velmodb.tmp"), Records(2));
  EXPECT_EQ(box.Get("many.pdb").size(), 96u + 5 * 83);
  EXPECT_EQ(box.Get("few.pdb").size(), 96u + 2 * 83);
  // The second run overwrites an existing database whole.
  ASSERT_EQ(RunVelmoDB(box, {"few.vdb", "many.pdb", "Few"}).status, 0);
  // The old file had 511 bytes and the new one has 262, so a missing truncation would leave a
  // tail. The descriptions have to be equal too, because the name is part of the bytes compared.
  EXPECT_EQ(box.Get("many.pdb"), box.Get("few.pdb"));
}

}  // namespace
}  // namespace velmotest
