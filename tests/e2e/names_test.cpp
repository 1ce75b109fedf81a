// File names and links as users have them, the same on every system.
#include <gtest/gtest.h>

#include <filesystem>

#include "bytes.h"
#include "harness.h"

namespace velmotest {
namespace {

using Names = std::vector<std::string>;

// Any name a user can type: letters no single code page holds together.
TEST(Names, NonAsciiFileNames) {
  const std::string source = "R\xC3\xA4tsel.vdb";                                    // Rätsel
  const std::string database = "\xD0\x97\xD0\xB0\xD0\xB3\xD0\xB0\xD0\xB4\xD0\xBA\xD0\xB0.pdb";  // Загадка
  Sandbox box;
  box.Put(source, Puzzles(2));
  RunResult r = RunVelmoDB(box, {source, database, "Names"});
  EXPECT_EQ(r.out, kBanner + kProcessing + Summary(2));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.Files(), (Names{source, "velmodb.tmp", database}));
  EXPECT_EQ(box.Get(database).size(), 96u + 2 * 83);

  r = RunVelmoDB(box, {"\xC3\x9C" "ber.vdb", database, "Names"});
  EXPECT_EQ(r.out, kBanner + "ERROR:  Unable to open \xC3\x9C" "ber.vdb!\n\n");
  EXPECT_EQ(r.status, 2);

  const RunResult dump = RunVelmoDump(box, {database});
  EXPECT_EQ(dump.status, 0);
  box.Put("again.vdb", dump.out);
  EXPECT_EQ(RunVelmoDB(box, {"again.vdb", "again.pdb", "Names"}).status, 0);
  EXPECT_EQ(box.Get("again.pdb"), box.Get(database));
  // Diagnostics name the file as given (these puzzles have letters in corners).
  const RunResult check = RunVelmoCheck(box, {source});
  EXPECT_EQ(check.out.rfind(source + ":1:2: warning: corner cell holds 'a'", 0), 0u) << check.out;
}

// The database's name is replaced; another hard link to the old file keeps
// the old bytes, as with any editor that saves by renaming.
TEST(Names, AHardLinkedDatabaseIsReplacedByName) {
  Sandbox box;
  box.Put("in.vdb", Puzzles(3));
  box.Put("out.pdb", "old database");
  std::filesystem::create_hard_link(box.Path("out.pdb"), box.Path("copy.pdb"));
  const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Linked"});
  EXPECT_EQ(r.out, kBanner + kProcessing + Summary(3));
  EXPECT_EQ(box.Get("out.pdb").size(), 96u + 3 * 83);
  EXPECT_EQ(box.Get("copy.pdb"), "old database");
  EXPECT_EQ(box.Files(), (Names{"copy.pdb", "in.vdb", "out.pdb", "velmodb.tmp"}));
}

}  // namespace
}  // namespace velmotest
