// Runs the real VelmoDB in a fresh temporary directory and captures what it
// prints and leaves behind.
#pragma once

#include <string>
#include <vector>

namespace velmotest {

// A fresh directory, removed with everything in it at the end of the test.
struct Sandbox {
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) const;
  std::string Get(const std::string& name) const;  // "<missing>" when absent
  std::vector<std::string> Files() const;          // names, sorted

  std::string dir;
};

struct RunResult {
  std::string out;
  std::string err;
  int status;  // the exit status, or 128 + the signal
};

// What a run gave, for a failed assertion: its status, then both streams.
std::string Described(const char* program, const RunResult& r);

struct RunOptions {
  long long fileSizeLimit = -1;  // RLIMIT_FSIZE for the child
  bool signalsIgnored = true;    // SIGXFSZ ignored under a limit; else it and SIGPIPE as a shell leaves them
  bool outputClosed = false;     // standard output a pipe whose reader has gone
  std::string input;             // a file of the sandbox as standard input; else /dev/null
  bool pipeInput = false;        // `input` through a pipe, which cannot seek
};

inline RunOptions SizeLimit(long long bytes, bool signalsIgnored = true) {
  RunOptions o;
  o.fileSizeLimit = bytes;
  o.signalsIgnored = signalsIgnored;
  return o;
}

inline RunOptions Input(const std::string& name) {
  RunOptions o;
  o.input = name;
  return o;
}

// The program under test: VELMODB_BIN if set, else the one of this build;
// VELMODB_RUNNER (words split at blanks) goes in front of it.
RunResult RunVelmoDB(const Sandbox& box, const std::vector<std::string>& args, RunOptions options = {});

// The same for VelmoDump (VELMODUMP_BIN).
RunResult RunVelmoDump(const Sandbox& box, const std::vector<std::string>& args, RunOptions options = {});

// The same for VelmoLayout (VELMOLAYOUT_BIN).
RunResult RunVelmoLayout(const Sandbox& box, const std::vector<std::string>& args, RunOptions options = {});

// The same for VelmoCheck (VELMOCHECK_BIN).
RunResult RunVelmoCheck(const Sandbox& box, const std::vector<std::string>& args, RunOptions options = {});

// Any program of the suite, with the runner in front.
RunResult RunProgram(const std::string& program, const Sandbox& box, const std::vector<std::string>& args,
                     RunOptions options = {});

// Runs any command in the sandbox, with no runner.
RunResult RunCommand(const Sandbox& box, const std::vector<std::string>& argv, RunOptions options = {});

// Runs `program` in the sandbox with its standard output on /dev/full.
RunResult RunIntoFullDevice(const Sandbox& box, const std::string& program, const std::vector<std::string>& args);

// Starts VelmoDB in the sandbox without waiting, its output and errors
// written to `output` (a path outside the sandbox), by default thrown away;
// Finish waits for it and gives its exit status, or 128 + the signal.
int StartVelmoDB(const Sandbox& box, const std::vector<std::string>& args, const std::string& output = "/dev/null");
int Finish(int pid);

std::vector<std::string> Runner();

// The programs under test are Windows programs (VELMODB_WINDOWS is set):
// their text output comes with CR LF line ends, which RunProgram checks and
// turns into LF, and what only POSIX systems can do is skipped.
bool OnWindows();
#define SKIP_ON_WINDOWS(why) \
  if (::velmotest::OnWindows()) GTEST_SKIP() << "POSIX only: " << (why)
// The programs under test are the web build's, run by Node.js (VELMODB_WEB
// is set): what needs a FIFO or a pseudo-terminal is skipped.
bool OnWeb();
#define SKIP_ON_WEB(why) \
  if (::velmotest::OnWeb()) GTEST_SKIP() << "not in the web build: " << (why)
// Windows and the web hand the programs text, not bytes: the description is
// stored in Windows-1252.
inline bool ArgumentsAreText() { return OnWindows() || OnWeb(); }
std::string ProgramUnderTest();
std::string DumpUnderTest();
std::string LayoutUnderTest();
std::string CheckUnderTest();

// What every run prints first.
extern const std::string kBanner;
extern const std::string kUsage;
extern const std::string kProcessing;

// "Finished!" and the summary for n puzzles.
std::string Summary(unsigned n);


// Where the puzzle records start in a database of n puzzles.
inline std::size_t DatabaseHeaderBytes(unsigned n) { return 96 + 8 * std::size_t{n}; }

}  // namespace velmotest
