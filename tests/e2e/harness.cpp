/*
 * Starts the programs under test as child processes in a temporary directory and gathers their
 * output, error text and exit status. The program wrappers pass through RunProgram, which puts the
 * runner's words in front and, for Windows programs, turns line ends into LF; RunCommand below it
 * does the fork, the redirections and the reading. StartVelmoDB takes a separate path without
 * waiting, and its pid must go to Finish. Environment variables choose the binaries, the runner
 * and the platform.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "bytes.h"
#include "pdb/layout.h"

namespace velmotest {

namespace fs = std::filesystem;

const std::string kBanner =
    "\n\n"
    "=================================\n"
    "Velmo Database Creator\n"
    "Version 1.00\n"
    "\n"
    "Turns puzzle source files into\n"
    "puzzle databases for the game.\n"
    "\n"
    "Written by the VelmoDB developers.\n"
    "Free to use, copy and share.\n"
    "=================================\n"
    "\n";
const std::string kUsage = "USAGE:  VelmoDB [inputfile.vdb] [outputfile.pdb] [\"Description\"]\n\n";
// Ends in two blanks and no line feed, because the next text follows on the same line: "Finished!"
// from Summary, or "\n\nERROR:" in the fault tests.
const std::string kProcessing = "Processing...  ";

Sandbox::Sandbox() {
  // mkdtemp overwrites the six X in place, so it needs a writable string; the changed pattern is
  // then the directory's path.
  std::string pattern = (fs::temp_directory_path() / "velmodb-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir = pattern;
}

Sandbox::~Sandbox() {
  // Taking an error code keeps remove_all from reporting a failure by exception, which would end
  // the test process when thrown from a destructor.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

void Sandbox::Put(const std::string& name, const std::string& bytes) const { WriteFile(Path(name), bytes); }

std::string Sandbox::Get(const std::string& name) const { return ReadFile(Path(name)); }

std::vector<std::string> Sandbox::Files() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no specified order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Runner() {
  std::vector<std::string> words;
  if (const char* r = std::getenv("VELMODB_RUNNER")) {
    std::istringstream in(r);
    for (std::string w; in >> w;) words.push_back(w);
  }
  return words;
}

namespace {

std::string Program(const char* variable, const char* built) {
  const char* bin = std::getenv(variable);
  // An empty variable counts as unset. A relative path is resolved here, against the test's own
  // directory, because the child changes into the sandbox before it executes the program.
  return bin && *bin ? fs::absolute(bin).string() : std::string(built);
}

}  // namespace

std::string ProgramUnderTest() { return Program("VELMODB_BIN", VELMODB_DEFAULT_BIN); }
std::string DumpUnderTest() { return Program("VELMODUMP_BIN", VELMODUMP_DEFAULT_BIN); }
std::string LayoutUnderTest() { return Program("VELMOLAYOUT_BIN", VELMOLAYOUT_DEFAULT_BIN); }
std::string CheckUnderTest() { return Program("VELMOCHECK_BIN", VELMOCHECK_DEFAULT_BIN); }

RunResult RunCommand(const Sandbox& box, const std::vector<std::string>& argv, RunOptions options) {
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves by _exit, so it neither flushes stdio buffers copied from the test process
  // nor runs its exit handlers. Status 125 means input or a pipe could not be set up, 126 the
  // sandbox could not be entered, 127 the program could not be executed.
  if (pid == 0) {
    const std::string input = options.input.empty() ? "/dev/null" : box.Path(options.input);
    const int in = open(input.c_str(), O_RDONLY);
    if (in < 0) _exit(125);
    int feed[2];
    if (options.pipeInput && pipe(feed) == 0 && fork() == 0) {
      // If the feeder kept this read end, a program that quit early would leave it blocked on a
      // full pipe instead of failing its write.
      close(feed[0]);
      char block[65536];
      ssize_t n;
      while ((n = read(in, block, sizeof block)) > 0) {
        if (write(feed[1], block, static_cast<std::size_t>(n)) != n) _exit(1);
      }
      _exit(0);
    }
    if (options.pipeInput) {
      // The program must not hold a write end of its own input, or it would never see the end of
      // it.
      close(feed[1]);
      dup2(feed[0], 0);
    } else {
      dup2(in, 0);
    }
    if (options.outputClosed) {
      int gone[2];
      if (pipe(gone) != 0) _exit(125);
      close(gone[0]);
      dup2(gone[1], 1);
    } else {
      dup2(out[1], 1);
    }
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (chdir(box.dir.c_str()) != 0) _exit(126);
    // Ignored signals stay ignored across fork and exec, so the defaults must be restored
    // explicitly. With SIGXFSZ ignored, a write beyond the limit fails with an error instead of
    // killing the program.
    if (!options.signalsIgnored) {
      signal(SIGPIPE, SIG_DFL);
      signal(SIGXFSZ, SIG_DFL);
    } else if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
    }
    if (options.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // While the parent holds the write ends, read can never report end of file and the loop below
  // would not finish.
  close(out[1]);
  close(err[1]);
  RunResult result{"", "", -1};
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    // Both pipes are served together: draining one to its end first could leave the program
    // blocked on the other once that is full. An interrupted poll is simply retried.
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char block[65536];
      const ssize_t n = read(fds[i].fd, block, sizeof block);
      if (n > 0) {
        sinks[i]->append(block, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so a finished stream drops out while the other is still
        // read.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program that exits with 2 gives 2; one killed by signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string Described(const char* program, const RunResult& r) {
  return std::string(program) + " exited " + std::to_string(r.status) + "\n--- standard output:\n" + r.out +
         "--- standard error:\n" + r.err + "---\n";
}

RunResult RunVelmoDB(const Sandbox& box, const std::vector<std::string>& args, RunOptions options) {
  return RunProgram(ProgramUnderTest(), box, args, options);
}

bool OnWindows() {
  const char* windows = std::getenv("VELMODB_WINDOWS");
  return windows && *windows;
}

bool OnWeb() {
  const char* web = std::getenv("VELMODB_WEB");
  return web && *web;
}

namespace {

// A Windows console program writes its text with CR LF line ends; the
// tests compare the text itself.
void FromTextMode(std::string& text, const char* stream) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      plain += '\n';
      ++i;
      continue;
    }
    // Recorded as a test failure, but the line feed is kept and the conversion goes on: "a\r\nb\n"
    // becomes "a\nb\n" with one failure. A carriage return without a line feed after it stays in
    // the text.
    if (text[i] == '\n') ADD_FAILURE() << "a line feed without its carriage return on " << stream;
    plain += text[i];
  }
  text = plain;
}

}  // namespace

RunResult RunVelmoDump(const Sandbox& box, const std::vector<std::string>& args, RunOptions options) {
  return RunProgram(DumpUnderTest(), box, args, options);
}

RunResult RunVelmoLayout(const Sandbox& box, const std::vector<std::string>& args, RunOptions options) {
  return RunProgram(LayoutUnderTest(), box, args, options);
}

RunResult RunVelmoCheck(const Sandbox& box, const std::vector<std::string>& args, RunOptions options) {
  return RunProgram(CheckUnderTest(), box, args, options);
}

RunResult RunProgram(const std::string& program, const Sandbox& box, const std::vector<std::string>& args,
                     RunOptions options) {
  std::vector<std::string> argv = Runner();
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r = RunCommand(box, argv, options);
  if (OnWindows()) {
    FromTextMode(r.out, "standard output");
    FromTextMode(r.err, "standard error");
  }
  return r;
}

RunResult RunIntoFullDevice(const Sandbox& box, const std::string& program, const std::vector<std::string>& args) {
  std::string command;
  // The runner's words stay unquoted so the shell splits them again; program and arguments are
  // quoted to keep their blanks, and so must contain no single quote. The runner is already inside
  // the command, hence RunCommand rather than RunProgram.
  for (const std::string& word : Runner()) command += word + " ";
  command += "'" + program + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  return RunCommand(box, {"sh", "-c", command + " > /dev/full"});
}

int StartVelmoDB(const Sandbox& box, const std::vector<std::string>& args, const std::string& output) {
  std::vector<std::string> argv = Runner();
  argv.push_back(ProgramUnderTest());
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> words;
  for (const std::string& a : argv) words.push_back(const_cast<char*>(a.c_str()));
  words.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDWR);
    // Opened before the chdir, so a relative path refers to the test's directory and not to the
    // sandbox.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(devnull, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (chdir(box.dir.c_str()) != 0) _exit(126);
    execvp(words[0], words.data());
    _exit(127);
  }
  return pid;
}

int Finish(int pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Summary(unsigned n) {
  // For three puzzles this gives 225 puzzle bytes; the total comes from the layout code.
  return "Finished!\n\n- " + std::to_string(n) + " puzzles written.\n- 75 bytes each.\n- " +
         std::to_string(75 * n) + " puzzle bytes.\n- " + std::to_string(velmo::DatabaseSize(n)) +
         " total bytes.\n\n";
}

}  // namespace velmotest
