// Runs in parallel, planted links, failures and kills: every database is
// either the old one or a whole new one, and runs never mix their records.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <thread>

#include "bytes.h"
#include "harness.h"

namespace velmotest {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A source of its own for each run: different puzzles, different counts.
std::string SourceFor(unsigned k) {
  std::string source;
  // Run k takes the numbers from 1000 * k on. For k = 15 that is 915 puzzles, 15000 to 15914, so
  // the runs used here share no number; from k = 18 on the count would pass 1000 and reach into
  // the next run's.
  for (unsigned i = 0; i < 300 + 41 * k; ++i) source += PuzzleSource(1000 * k + i);
  return source;
}

// What a run leaves when nothing else works in its directory: the measure for the parallel and the
// killed runs.
struct Alone {
  std::string database;
  std::string work;
};

// Give it the same description as the run it is compared with. The status is checked with EXPECT
// because an ASSERT can't be used in a function that returns a value.
Alone ConvertAlone(const std::string& source, const std::string& description) {
  Sandbox box;
  box.Put("in.vdb", source);
  const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", description});
  EXPECT_EQ(r.status, 0);
  return {box.Get("out.pdb"), box.Get("velmodb.tmp")};
}

// The runs have their own sources and databases but share the directory, and with it the one name
// velmodb.tmp, which is where records could mix.
TEST(SafeFiles, ParallelRunsInOneDirectoryNeverMix) {
  constexpr unsigned kRuns = 16;
  std::vector<Alone> alone;
  for (unsigned k = 0; k < kRuns; ++k) alone.push_back(ConvertAlone(SourceFor(k), "Pack " + std::to_string(k)));
  for (int round = 0; round < 3; ++round) {
    Sandbox box;
    Names expected;
    for (unsigned k = 0; k < kRuns; ++k) {
      box.Put("in" + std::to_string(k) + ".vdb", SourceFor(k));
      expected.push_back("in" + std::to_string(k) + ".vdb");
      expected.push_back("out" + std::to_string(k) + ".pdb");
    }
    expected.push_back("velmodb.tmp");
    // The listing is compared in name order, where "in10.vdb" comes before "in2.vdb", so the order
    // of the loop won't do.
    std::sort(expected.begin(), expected.end());
    Sandbox said;  // each run's words, for a run that fails
    std::vector<int> pids;
    // All runs are started before the first is waited for; waiting inside this loop would run them
    // one after another and test nothing. Their words go to a second sandbox so that they don't
    // show up in the listing of the first.
    for (unsigned k = 0; k < kRuns; ++k) {
      const std::string n = std::to_string(k);
      pids.push_back(StartVelmoDB(box, {"in" + n + ".vdb", "out" + n + ".pdb", "Pack " + n}, said.Path(n)));
    }
    for (unsigned k = 0; k < kRuns; ++k) EXPECT_EQ(Finish(pids[k]), 0) << "run " << k << ": " << said.Get(std::to_string(k));
    for (unsigned k = 0; k < kRuns; ++k) {
      // EXPECT_TRUE on a comparison, as EXPECT_EQ would print both binary files when they differ.
      EXPECT_TRUE(box.Get("out" + std::to_string(k) + ".pdb") == alone[k].database) << "run " << k;
    }
    EXPECT_EQ(box.Files(), expected);
    const std::string work = box.Get("velmodb.tmp");
    // Which run puts its work file in place last is not settled, so any run's will do, as long as
    // it is whole.
    EXPECT_TRUE(std::any_of(alone.begin(), alone.end(), [&](const Alone& a) { return a.work == work; }));
  }
}

TEST(SafeFiles, ParallelRunsOfOneDatabaseLeaveOneWholeDatabase) {
  constexpr unsigned kRuns = 8;
  std::vector<std::string> databases;
  // One description for all, so that the databases to choose from differ by their sources alone.
  for (unsigned k = 0; k < kRuns; ++k) databases.push_back(ConvertAlone(SourceFor(k), "Same").database);
  Sandbox box;
  Sandbox said;  // each run's words, for a run that fails
  std::vector<int> pids;
  for (unsigned k = 0; k < kRuns; ++k) box.Put("in" + std::to_string(k) + ".vdb", SourceFor(k));
  for (unsigned k = 0; k < kRuns; ++k) {
    const std::string n = std::to_string(k);
    pids.push_back(StartVelmoDB(box, {"in" + n + ".vdb", "out.pdb", "Same"}, said.Path(n)));
  }
  for (unsigned k = 0; k < kRuns; ++k) EXPECT_EQ(Finish(pids[k]), 0) << "run " << k << ": " << said.Get(std::to_string(k));
  const std::string db = box.Get("out.pdb");
  // The last run to finish its replacement wins, and that can be any of them; a mixture would
  // match none.
  EXPECT_TRUE(std::find(databases.begin(), databases.end(), db) != databases.end());
  // The 8 sources, out.pdb and velmodb.tmp: no run leaves a file of its own behind.
  EXPECT_EQ(box.Files().size(), kRuns + 2);
}

TEST(SafeFiles, APlantedWorkFileLinkIsReplacedNotFollowed) {
  SKIP_ON_WINDOWS("symbolic links");
  struct Case {
    const char* what;
    const char* kind;  // "symlink", "dangling" or "hard"
  } const cases[] = {{"a symbolic link", "symlink"}, {"a dangling link", "dangling"}, {"a hard link", "hard"}};
  for (const Case& c : cases) {
    Sandbox box;
    box.Put("in.vdb", Puzzles(2));
    const std::string kind = c.kind;
    // With a hard link "precious" and velmodb.tmp are one file, so opening the work file by name
    // and writing into it would destroy "precious".
    if (kind == "hard") {
      box.Put("precious", "not a work file");
      fs::create_hard_link(box.Path("precious"), box.Path("velmodb.tmp"));
    } else {
      if (kind == "symlink") box.Put("precious", "not a work file");
      // The target is relative and resolved from the link's own directory. In the dangling case
      // nothing is there, and a run that followed the link would create it.
      fs::create_symlink("precious", box.Path("velmodb.tmp"));
    }
    const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Links"});
    EXPECT_EQ(r.out, kBanner + kProcessing + Summary(2)) << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_FALSE(fs::is_symlink(box.Path("velmodb.tmp"))) << c.what;
    EXPECT_EQ(box.Get("velmodb.tmp"), Records(2)) << c.what;
    // "<missing>" is what Get returns for a file that isn't there, so the dangling case also shows
    // that no target was made.
    EXPECT_EQ(box.Get("precious"), kind == "dangling" ? "<missing>" : "not a work file") << c.what;
  }
}

TEST(SafeFiles, ADirectoryAsTheWorkFileIsLeftAlone) {
  Sandbox box;
  box.Put("in.vdb", Puzzles(1));
  fs::create_directory(box.Path("velmodb.tmp"));
  const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Dir"});
  // No processing line comes before the error: the run ends before it converts anything, and
  // out.pdb is never made.
  EXPECT_EQ(r.out, kBanner + "ERROR:  Unable to open velmodb.tmp!\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(box.Files(), (Names{"in.vdb", "velmodb.tmp"}));
  EXPECT_TRUE(fs::is_empty(box.Path("velmodb.tmp")));
}

TEST(SafeFiles, ThroughASymlinkTheFileItLeadsToIsReplacedWithItsMode) {
  SKIP_ON_WINDOWS("a symbolic link and permission bits");
  Sandbox box;
  box.Put("in.vdb", Puzzles(2));
  fs::create_directory(box.Path("packs"));
  box.Put("packs/real.pdb", "an older database");
  // 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement made
  // with default permissions would show.
  chmod(box.Path("packs/real.pdb").c_str(), 0640);
  fs::create_symlink("packs/real.pdb", box.Path("out.pdb"));
  const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Linked"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::is_symlink(box.Path("out.pdb")));
  EXPECT_EQ(box.Get("packs/real.pdb"), ConvertAlone(Puzzles(2), "Linked").database);
  EXPECT_EQ(fs::status(box.Path("packs/real.pdb")).permissions(), fs::perms(0640));
  EXPECT_EQ(box.Files(), (Names{"in.vdb", "out.pdb", "packs", "velmodb.tmp"}));
  EXPECT_EQ(fs::directory_iterator(box.Path("packs"))->path().filename(), "real.pdb");
}

TEST(SafeFiles, AReadOnlyDatabaseIsNotReplaced) {
  SKIP_ON_WINDOWS("permission bits");
  // Permission bits don't hold root back, so the refusal could not be seen.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  Sandbox box;
  box.Put("in.vdb", Puzzles(1));
  box.Put("out.pdb", "read only");
  // The directory stays writable, and a rename needs no more than that. The refusal must therefore
  // come from a look at the file's own mode.
  chmod(box.Path("out.pdb").c_str(), 0444);
  const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "RO"});
  // Here the processing line does come first: the database is opened after the source has been
  // read.
  EXPECT_EQ(r.out, kBanner + kProcessing + "\n\nERROR:  Unable to open out.pdb!\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(box.Get("out.pdb"), "read only");
}

TEST(SafeFiles, AFifoIsWrittenInPlace) {
  SKIP_ON_WINDOWS("a FIFO");
  SKIP_ON_WEB("a FIFO as the database: Emscripten's file layer over Node.js fails to write one");
  Sandbox box;
  box.Put("in.vdb", Puzzles(3));
  ASSERT_EQ(mkfifo(box.Path("out.pdb").c_str(), 0600), 0);
  std::string read;
  // Opening a FIFO to write waits for a reader, so the reader must be under way before the run,
  // which would otherwise never return.
  std::thread reader([&] { read = ReadFile(box.Path("out.pdb")); });
  const RunResult r = RunVelmoDB(box, {"in.vdb", "out.pdb", "Fifo"});
  // The thread fills `read`, so it must have ended before the string is looked at.
  reader.join();
  EXPECT_EQ(r.out, kBanner + kProcessing + Summary(3));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read, ConvertAlone(Puzzles(3), "Fifo").database);
  // A rename over the name would have left a regular file here.
  EXPECT_TRUE(fs::is_fifo(box.Path("out.pdb")));
}

// Ctrl-C or SIGTERM while the source is still coming ends the run at once,
// with the signal's own status and no name of the run's left behind.
TEST(SafeFiles, AStopSignalDuringASlowSourceEndsTheRun) {
  SKIP_ON_WINDOWS("signals and a FIFO");
  if (!Runner().empty()) GTEST_SKIP() << "an emulator takes the signal and forwards it on its own terms";
  for (int signal : {SIGINT, SIGTERM}) {
    Sandbox box;
    ASSERT_EQ(mkfifo(box.Path("in.vdb").c_str(), 0600), 0);
    const int pid = StartVelmoDB(box, {"in.vdb", "out.pdb", "Slow"});
    int writer = -1;
    for (int i = 0; i < 1000 && writer < 0; ++i) {
      // A nonblocking open for writing fails while no one has the FIFO open for reading, so
      // success tells that the run has reached its source. The wait is at most about 1000 times 10
      // ms, ten seconds.
      writer = open(box.Path("in.vdb").c_str(), O_WRONLY | O_NONBLOCK);
      if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(writer, 0) << "VelmoDB never opened its source";
    const std::string some = Puzzles(2);
    ASSERT_EQ(write(writer, some.data(), some.size()), static_cast<ssize_t>(some.size()));
    // Time for the run to take in the two puzzles and wait for more, so that the signal finds it
    // in the middle of its source.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, signal);
    // The writer stays open: the run must not wait for the end of its source.
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 1000 && ended == 0; ++i) {
      // WNOHANG lets the test give up after about ten seconds, where a plain wait would hang on a
      // run that ignores the signal.
      ended = waitpid(pid, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(writer);
    if (ended == 0) {
      // The run is killed and reaped first, because FAIL returns from the test at once and would
      // leave it behind.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "signal " << signal << " did not end the run";
    }
    // The run must die of the signal itself; an ordinary exit, even with a status such as 130,
    // does not count.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
    EXPECT_EQ(box.Files(), Names{"in.vdb"}) << "signal " << signal;
  }
}

TEST(SafeFiles, AKilledRunLeavesOldOrWholeFiles) {
  SKIP_ON_WINDOWS("signals");
  // The largest source a database can hold makes the run long enough for signals to land in it.
  const std::string source = Puzzles(65534);
  const Alone fresh = ConvertAlone(source, "Killed");
  const std::string oldDatabase = ConvertAlone(Puzzles(3), "Old").database;
  const std::string oldWork = Records(3);
  std::mt19937 random(20261222);
  for (int signal : {SIGKILL, SIGINT, SIGTERM}) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      Sandbox box;
      box.Put("in.vdb", source);
      box.Put("out.pdb", oldDatabase);
      box.Put("velmodb.tmp", oldWork);
      const int pid = StartVelmoDB(box, {"in.vdb", "out.pdb", "Killed"});
      // A delay of 0 to 59,999 microseconds spreads the signals over the run's stages; some may
      // come before its work begins or after it is done, and the checks hold there too.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
      kill(pid, signal);
      // The status is not checked, since the run may have finished before the signal. Waiting
      // matters all the same: the files are final only once the process is gone.
      Finish(pid);
      const std::string db = box.Get("out.pdb");
      const std::string work = box.Get("velmodb.tmp");
      // The two files are judged apart, because a run stopped between its replacements may leave a
      // new one beside an old one.
      EXPECT_TRUE(db == oldDatabase || db == fresh.database) << "signal " << signal << ", " << db.size() << " bytes";
      EXPECT_TRUE(work == oldWork || work == fresh.work) << "signal " << signal << ", " << work.size() << " bytes";
      for (const std::string& name : box.Files()) {
        if (name == "in.vdb" || name == "out.pdb" || name == "velmodb.tmp") continue;
        // Only SIGKILL, which nothing can catch, may leave a name, and it says what it is.
        EXPECT_EQ(signal, SIGKILL) << name;
        EXPECT_EQ(name.rfind("velmodb-partial-", 0), 0u) << name;
      }
    }
  }
}

}  // namespace
}  // namespace velmotest
