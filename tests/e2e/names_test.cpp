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

// Every companion writes a name in its messages by one rule: control bytes
// as \xHH, so that no name splits a message, and every other byte as it
// is, so that an editor opens the file named.
TEST(Names, EveryCompanionEscapesANameAlike) {
  SKIP_ON_WINDOWS("control bytes in file names");
  const std::string odd = "a\nb\\c\x1B\xC3\xA4.txt", missing = "no\tsuch";
  const std::string shown = "a\\x0Ab\\c\\x1B\xC3\xA4.txt", missingShown = "no\\x09such";
  Sandbox box;
  box.Put(odd, "no bar\n");
  struct Case {
    RunResult (*run)(const Sandbox&, const std::vector<std::string>&, RunOptions);
    std::vector<std::string> args;
    std::string out, err;
  } const cases[] = {
      {RunVelmoCheck, {odd, missing},
       shown + ":1:1: error: 'n' is not a line kind: puzzle lines start with 1 to 5, comments with //\n",
       "VelmoCheck: " + missingShown + ": No such file or directory\n1 error and 0 warnings.\n"},
      {RunVelmoLayout, {odd, missing}, "",
       shown + ":1: error: no '|' between category and phrase: write CATEGORY | PHRASE\nVelmoLayout: " +
           missingShown + ": No such file or directory\n"},
      {RunVelmoDump, {odd}, "",
       "ERROR:  " + shown + " is no puzzle database: the file is too short for a database header!\n\n"},
      {RunVelmoDump, {missing}, "", "ERROR:  Unable to open " + missingShown + "!\n\n"},
      {RunVelmoDump, {"--" + odd}, "",
       "VelmoDump: unrecognized option '--" + shown + "'\nTry 'VelmoDump --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = c.run(box, c.args, {});
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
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
