// Faults: failed reads and writes, one file named twice, the puzzle limit.
// Each is provoked for real, and each asserts the console, the exit status
// and exactly what is left on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bytes.h"
#include "harness.h"

namespace velmotest {
namespace {

using Names = std::vector<std::string>;

TEST(Faults, DatabaseOnAFullDevice) {
  SKIP_ON_WINDOWS("/dev/full");
  Sandbox box;
  box.Put("in.vdb", Puzzles(3));
  const RunResult r = RunVelmoDB(box, {"in.vdb", "/dev/full", "Full"});
  EXPECT_EQ(r.out, kBanner + kProcessing + "\n\nERROR:  Unable to write /dev/full!\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(box.Files(), (Names{"in.vdb", "velmodb.tmp"}));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(Faults, WorkFileWriteFailsPartWay) {
  SKIP_ON_WINDOWS("a file size limit");
  // The limit falls inside the work file: the pass ends at once, and the
  // work file of the earlier run stays as it was. Also where the limit's
  // signal is not ignored, as a shell leaves it after `ulimit -f`.
  for (const bool ignored : {true, false}) {
    for (unsigned n : {3u, 2000u}) {
      Sandbox box;
      box.Put("in.vdb", Puzzles(n) + "this line is never read\n");
      box.Put("velmodb.tmp", Records(1));
      const long long limit = 75 * n - 50;
      const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Limited"}, SizeLimit(limit, ignored));
      EXPECT_EQ(r.out, kBanner + kProcessing + "\n\nERROR:  Unable to write velmodb.tmp!\n\n") << n << ignored;
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(box.Files(), (Names{"in.vdb", "velmodb.tmp"}));
      EXPECT_EQ(box.Get("velmodb.tmp"), Records(1));
    }
  }
}

TEST(Faults, DatabaseWriteFailsPartWay) {
  SKIP_ON_WINDOWS("a file size limit");
  // The work file fits, the database does not: the old database stays whole.
  for (const bool ignored : {true, false}) {
    for (unsigned n : {3u, 2000u}) {
      Sandbox box;
      box.Put("in.vdb", Puzzles(n));
      box.Put("out.pdb", "an older database");
      const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Limited"}, SizeLimit(96 + 83 * n - 40, ignored));
      EXPECT_EQ(r.out, kBanner + kProcessing + "\n\nERROR:  Unable to write out.pdb!\n\n") << n << ignored;
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(box.Files(), (Names{"in.vdb", "out.pdb", "velmodb.tmp"}));
      EXPECT_EQ(box.Get("out.pdb"), "an older database");
      EXPECT_EQ(box.Get("velmodb.tmp"), Records(n));
    }
  }
}

TEST(Faults, AClosedOutputEndsNoRun) {
  SKIP_ON_WINDOWS("SIGPIPE");
  // Whoever read the messages has gone (`VelmoDB ... | head -1`): the
  // messages are lost, the files are written whole all the same.
  Sandbox box;
  box.Put("in.vdb", Puzzles(3));
  RunOptions options;
  options.signalsIgnored = false;
  options.outputClosed = true;
  const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Piped"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.Files(), (Names{"in.vdb", "out.pdb", "velmodb.tmp"}));
  EXPECT_EQ(box.Get("velmodb.tmp"), Records(3));
  const std::string database = box.Get("out.pdb");
  EXPECT_EQ(database.size(), 96u + 83 * 3);
  EXPECT_EQ(database.substr(0, 6), "Piped" + std::string(1, '\0'));
  EXPECT_EQ(database.substr(96 + 8 * 3), Records(3));
}

TEST(Faults, DatabaseWriteFailsThroughASymlink) {
  SKIP_ON_WINDOWS("a file size limit and a symbolic link");
  // The file the link leads to stays as it was, and so does the link.
  Sandbox box;
  box.Put("in.vdb", Puzzles(3));
  box.Put("real.pdb", "an older database");
  std::filesystem::create_symlink("real.pdb", box.Path("out.pdb"));
  const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Limited"}, SizeLimit(300));
  EXPECT_EQ(r.out, kBanner + kProcessing + "\n\nERROR:  Unable to write out.pdb!\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(box.Files(), (Names{"in.vdb", "out.pdb", "real.pdb", "velmodb.tmp"}));
  EXPECT_TRUE(std::filesystem::is_symlink(box.Path("out.pdb")));
  EXPECT_EQ(box.Get("real.pdb"), "an older database");
}

TEST(Faults, DirectoriesAreNoFiles) {
  Sandbox box;
  std::filesystem::create_directory(box.Path("dir"));
  box.Put("in.vdb", Puzzles(1));
  box.Put("velmodb.tmp", "earlier run");

  RunResult r = RunVelmoDB(box, {"dir", "out.pdb", "Dir"});
  EXPECT_EQ(r.out, kBanner + "ERROR:  Unable to open dir!\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(box.Files(), (Names{"dir", "in.vdb", "velmodb.tmp"}));
  EXPECT_EQ(box.Get("velmodb.tmp"), "earlier run");

  r = RunVelmoDB(box, {"in.vdb", "dir", "Dir"});
  EXPECT_EQ(r.out, kBanner + kProcessing + "\n\nERROR:  Unable to open dir!\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(box.Files(), (Names{"dir", "in.vdb", "velmodb.tmp"}));
  EXPECT_TRUE(std::filesystem::is_empty(box.Path("dir")));
}

// A name the file system refuses is refused before anything is written.
TEST(Faults, ADatabaseNameTooLongIsRefused) {
  SKIP_ON_WINDOWS("the limits of Windows names");
  Sandbox box;
  box.Put("in.vdb", Puzzles(1));
  const std::string name = std::string(300, 'n') + ".pdb";
  const RunResult r = RunVelmoDB(box, {"in.vdb", name, "Long"});
  EXPECT_EQ(r.out, kBanner + kProcessing + "\n\nERROR:  Unable to open " + name + "!\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(box.Files(), (Names{"in.vdb", "velmodb.tmp"}));
}

TEST(Faults, AReadErrorIsNotTheEndOfTheSource) {
  SKIP_ON_WINDOWS("/proc/self/mem");
  if (access("/proc/self/mem", F_OK) != 0) GTEST_SKIP() << "no /proc here";
  // The first page of a process's memory is never mapped: reading it fails.
  Sandbox box;
  const RunResult r = RunVelmoDB(box, {"/proc/self/mem", "out.pdb", "Unreadable"});
  EXPECT_EQ(r.out, kBanner + kProcessing + "\n\nERROR:  Unable to read /proc/self/mem!\n" + Summary(0));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.Files(), (Names{"out.pdb", "velmodb.tmp"}));
  EXPECT_EQ(box.Get("out.pdb").size(), 96u);
}

struct Collision {
  const char* what;
  std::string link;    // made before the run: a symlink ("~" prefix: a hard link) to velmodb.tmp or in.vdb
  std::string target;
  std::vector<std::string> args;
  std::string message;
};

TEST(Faults, OneFileNamedTwiceIsRefused) {
  const Collision cases[] = {
      {"the work file as the source", "", "", {"velmodb.tmp", "out.pdb", "x"},
       "ERROR:  Source velmodb.tmp is the work file velmodb.tmp!\n\n"},
      {"the work file as ./velmodb.tmp", "", "", {"./velmodb.tmp", "out.pdb", "x"},
       "ERROR:  Source ./velmodb.tmp is the work file velmodb.tmp!\n\n"},
      {"the work file through a symlink", "link.vdb", "velmodb.tmp", {"link.vdb", "out.pdb", "x"},
       "ERROR:  Source link.vdb is the work file velmodb.tmp!\n\n"},
      {"the source as the database", "", "", {"in.vdb", "in.vdb", "x"},
       "ERROR:  Database in.vdb is the source file!\n\n"},
      {"the source as ./in.vdb", "", "", {"in.vdb", "./in.vdb", "x"},
       "ERROR:  Database ./in.vdb is the source file!\n\n"},
      {"the source through a symlink", "out.pdb", "in.vdb", {"in.vdb", "out.pdb", "x"},
       "ERROR:  Database out.pdb is the source file!\n\n"},
      {"the source through a hard link", "~out.pdb", "in.vdb", {"in.vdb", "out.pdb", "x"},
       "ERROR:  Database out.pdb is the source file!\n\n"},
      {"the work file as the database", "", "", {"in.vdb", "velmodb.tmp", "x"},
       "ERROR:  Database velmodb.tmp is the work file velmodb.tmp!\n\n"},
      {"the work file as ./velmodb.tmp database", "", "", {"in.vdb", "./velmodb.tmp", "x"},
       "ERROR:  Database ./velmodb.tmp is the work file velmodb.tmp!\n\n"},
      {"the work file through a symlink database", "out.pdb", "velmodb.tmp", {"in.vdb", "out.pdb", "x"},
       "ERROR:  Database out.pdb is the work file velmodb.tmp!\n\n"},
  };
  for (const Collision& c : cases) {
    // Symbolic links are a POSIX matter; hard links Windows has too.
    if (!c.link.empty() && c.link[0] != '~' && OnWindows()) continue;
    for (bool workExists : {true, false}) {
      Sandbox box;
      box.Put("in.vdb", Puzzles(2));
      if (workExists) box.Put("velmodb.tmp", Records(1));
      if (!c.link.empty()) {
        if (c.link[0] == '~') {
          std::filesystem::create_hard_link(box.Path(c.target), box.Path(c.link.substr(1)));
        } else {
          std::filesystem::create_symlink(c.target, box.Path(c.link));
        }
      }
      const bool sourceIsWork = c.message.find("Source") != std::string::npos;
      if (sourceIsWork && !workExists) continue;  // then it is only a missing source
      const Names before = box.Files();
      const RunResult r = RunVelmoDB(box, c.args, {});
      // Without a work file yet, a database that would lead to it is caught all the same.
      EXPECT_EQ(r.out, kBanner + c.message) << c.what << (workExists ? "" : ", no work file yet");
      EXPECT_EQ(r.status, 2) << c.what;
      EXPECT_EQ(box.Get("in.vdb"), Puzzles(2)) << c.what;
      EXPECT_EQ(box.Files(), before) << c.what;
      if (workExists) {
        EXPECT_EQ(box.Get("velmodb.tmp"), Records(1)) << c.what;
      }
    }
  }
}

TEST(Faults, ThePuzzleLimit) {
  struct Case {
    unsigned n;
    std::string message;
  } const cases[] = {
      {65534, ""},
      {65535, "\n\nERROR:  Too many puzzles on line 327675!\n"},
      {65536, "\n\nERROR:  Too many puzzles on line 327675!\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Put("in.vdb", Puzzles(c.n));
    const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Limit"});
    EXPECT_EQ(r.out, kBanner + kProcessing + c.message + Summary(65534)) << c.n;
    EXPECT_EQ(r.status, c.message.empty() ? 0 : 1);
    const std::string db = box.Get("out.pdb");
    EXPECT_EQ(db.size(), 5439418u);
    EXPECT_EQ(db.substr(76, 2), Hex("FFFF"));
    EXPECT_EQ(db.substr(DatabaseHeaderBytes(65534)), Records(65534));
    EXPECT_EQ(box.Get("velmodb.tmp").size(), 75u * 65534);
  }
}

}  // namespace
}  // namespace velmotest
