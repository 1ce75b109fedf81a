// The command line: argument count, description, the source file.
#include <gtest/gtest.h>

#include "bytes.h"
#include "harness.h"

namespace velmotest {
namespace {

// Counts from none to five, except three, are tried, each in a fresh directory. The planted
// velmodb.tmp pins the order of work: the count has to be checked before the temporary file is
// opened, or the text of the earlier run would be lost.
TEST(CommandLine, OnlyThreeArgumentsAreAccepted) {
  const std::vector<std::vector<std::string>> wrong = {
      {}, {"a.vdb"}, {"a.vdb", "a.pdb"}, {"a.vdb", "a.pdb", "two", "words"}, {"a", "b", "c", "d", "e"}};
  for (const auto& args : wrong) {
    Sandbox box;
    box.Put("a.vdb", Puzzles(1));
    box.Put("velmodb.tmp", "earlier run");
    const RunResult r = RunVelmoDB(box, args);
    EXPECT_EQ(r.out, kBanner + kUsage) << args.size() << " arguments";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(box.Files(), (std::vector<std::string>{"a.vdb", "velmodb.tmp"}));
    EXPECT_EQ(box.Get("velmodb.tmp"), "earlier run");
  }
}

// Where arguments are bytes the description is stored as it is; Windows and
// the web hand over characters, stored as the handheld's Windows-1252 bytes.
TEST(CommandLine, DescriptionOfOneTo31Bytes) {
  // This marker is told apart by its value, so no case can expect it as a stored name.
  const std::string invalid = "<invalid>";
  std::string e31;
  // An accented e is two bytes in UTF-8. The 31 of them make 62 bytes, too long where bytes count,
  // but exactly 31 bytes in Windows-1252.
  for (int i = 0; i < 31; ++i) e31 += "\xC3\xA9";
  // U+0080 is refused as a character because byte 0x80 is the euro sign in Windows-1252, as the
  // case before shows. U+0081 passes because byte 0x81 is unassigned there.
  struct Case {
    std::string description;
    std::string posix;    // what the name holds, or <invalid>
    std::string windows;  // and the web
  } const cases[] = {
      {"", invalid, invalid},
      {"A", "A", "A"},
      {std::string(31, 'd'), std::string(31, 'd'), std::string(31, 'd')},
      {std::string(32, 'd'), invalid, invalid},
      {"  Three words here ", "  Three words here ", "  Three words here "},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
      {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},
      {e31, invalid, std::string(31, '\xE9')},
      // The bytes Windows-1252 leaves unassigned are given as the C1 controls of their value.
      {"\xC2\x81x\xC2\x9D", "\xC2\x81x\xC2\x9D", "\x81x\x9D"},
      {"\xC2\x80", "\xC2\x80", invalid},
      {"\xD0\x97\xD0\xB0\xD0\xB3\xD0\xB0\xD0\xB4\xD0\xBA\xD0\xB0",
       "\xD0\x97\xD0\xB0\xD0\xB3\xD0\xB0\xD0\xB4\xD0\xBA\xD0\xB0", invalid},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Put("a.vdb", Puzzles(1));
    const RunResult r = RunVelmoDB(box, {"a.vdb", "a.pdb", c.description});
    const std::string& stored = ArgumentsAreText() ? c.windows : c.posix;
    if (stored != invalid) {
      EXPECT_EQ(r.out, kBanner + kProcessing + Summary(1)) << c.description;
      EXPECT_EQ(r.status, 0);
      const std::string name = box.Get("a.pdb").substr(0, 32);
      // The field is 32 bytes and a valid name has at most 31, so at least one zero byte follows.
      // Three stored bytes are followed by 29 zeros.
      EXPECT_EQ(ShowHex(name), ShowHex(stored + std::string(32 - stored.size(), '\0')));
    } else {
      EXPECT_EQ(r.out, kBanner + "ERROR:  Description is invalid.\n\n") << c.description.size();
      EXPECT_EQ(r.status, 2);
      // Neither a.pdb nor velmodb.tmp may appear, so the description is checked before an output
      // is created.
      EXPECT_EQ(box.Files(), std::vector<std::string>{"a.vdb"});
    }
  }
}

TEST(CommandLine, MissingSourceTouchesNothing) {
  Sandbox box;
  box.Put("velmodb.tmp", "earlier run");
  const RunResult r = RunVelmoDB(box, {"no such/file.vdb", "a.pdb", "Desc"});
  EXPECT_EQ(r.out, kBanner + "ERROR:  Unable to open no such/file.vdb!\n\n");
  EXPECT_EQ(r.status, 2);
  // The source has to be opened before velmodb.tmp is emptied, or a mistyped path would cost the
  // records of the earlier run.
  EXPECT_EQ(box.Files(), std::vector<std::string>{"velmodb.tmp"});
  EXPECT_EQ(box.Get("velmodb.tmp"), "earlier run");
}

// Two arguments are wrong at once, which fixes the order of the checks: the description comes
// before the attempt to open the source.
TEST(CommandLine, DescriptionMessageWinsOverMissingSource) {
  Sandbox box;
  const RunResult r = RunVelmoDB(box, {"missing.vdb", "a.pdb", std::string(32, 'x')});
  EXPECT_EQ(r.out, kBanner + "ERROR:  Description is invalid.\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(box.Files().empty());
}

TEST(CommandLine, NothingGoesToStandardError) {
  Sandbox box;
  box.Put("a.vdb", Puzzles(2) + "1bad\n");
  const RunResult r = RunVelmoDB(box, {"a.vdb", "a.pdb", "x"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace velmotest
