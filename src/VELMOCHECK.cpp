// VelmoCheck: every problem of a puzzle source in one run, one diagnostic a
// line on standard output in the form editors and CI read. It writes no file.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "check/checker.h"
#include "cli/names.h"
#include "cli/options.h"
#include "os/memory.h"
#include "os/console.h"
#include "os/system.h"
#include "os/terminal.h"

namespace {

using namespace velmo;

enum Status : int {
  kClean = 0,    // no error; warnings allowed
  kErrors = 1,   // at least one error: VelmoDB would stop at the first; or a file it cannot use as it is
  kTrouble = 2,  // usage, or a file that cannot be opened or read
};

constexpr char kProgram[] = "VelmoCheck";

constexpr char kHelp[] =
    "Usage: VelmoCheck [OPTION]... FILE...\n"
    "Check puzzle sources as VelmoDB reads them and report every problem at\n"
    "once: the errors VelmoDB stops at, and what it silently drops or changes.\n"
    "With FILE -, read standard input.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Diagnostics go to standard output as FILE:LINE:COLUMN: error: TEXT or\n"
    "FILE:LINE: warning: TEXT; on a terminal each shows its line and a caret,\n"
    "in colour unless NO_COLOR is set.\n"
    "\n"
    "Exit status: 0 no error (warnings allowed), 1 at least one error or a file\n"
    "in UTF-16, 2 usage, a file that cannot be opened or read, or diagnostics\n"
    "that cannot be written.\n";

void Plural(unsigned long n, const char* what) { std::fprintf(stderr, "%lu %s%s", n, what, n == 1 ? "" : "s"); }

// "VelmoCheck: FILE: what errno says", the name escaped as diagnostics give it.
void FileTrouble(const char* path) {
  const char* why = std::strerror(errno);
  std::fprintf(stderr, "%s: ", kProgram);
  PrintName(stderr, path, NameUse::kMessage);
  std::fprintf(stderr, ": %s\n", why);
}

}  // namespace

int main(int argc, char** argv) {
  HoldOwnConsole();
  Arguments(argc, argv);
  BlockOutput();
  BinaryInput();
  int files = 0;
  switch (ReadOptions(kProgram, argc, argv, files)) {
    case OptionKind::kHelp: std::fputs(kHelp, stdout); return kClean;
    case OptionKind::kVersion: PrintVersion(kProgram); return kClean;
    case OptionKind::kUnknown: return kTrouble;
    default: break;
  }
  if (files == 0) {
    UsageError(kProgram, "no file to check", nullptr);
    return kTrouble;
  }

  const bool terminal = IsTerminal(stdout);
  const char* noColour = std::getenv("NO_COLOR");
  Reporter reporter{stdout, terminal, terminal && !(noColour && *noColour), 0, 0};
  void* room = AllocateSpace(sizeof(CheckSpace));
  if (!room) {
    std::fprintf(stderr, "%s: %s\n", kProgram, std::strerror(ENOMEM));
    return kTrouble;
  }
  // Default-initialised: the pass sets up what it reads.
  CheckSpace* const space = new (room) CheckSpace;
  bool trouble = false;
  bool unusable = false;
  for (int i = 0; i < files; ++i) {
    const char* path = argv[i];
    const bool standardInput = std::strcmp(path, "-") == 0;
    std::FILE* in = standardInput ? stdin : OpenFile(path, "rb");
    if (!in) {
      FileTrouble(path);
      trouble = true;
      continue;
    }
    const CheckResult result = CheckSource(in, standardInput ? "<stdin>" : path, *space, reporter);
    unusable = unusable || result.unusable;
    if (result.readFailed) {
      FileTrouble(path);
      trouble = true;
    }
    if (!standardInput) std::fclose(in);
  }
  ReleaseSpace(room, sizeof(CheckSpace));
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: unable to write the diagnostics: %s\n", kProgram, std::strerror(errno));
    return kTrouble;
  }
  if (reporter.errors + reporter.warnings > 0) {
    Plural(reporter.errors, "error");
    std::fputs(" and ", stderr);
    Plural(reporter.warnings, "warning");
    std::fputs(".\n", stderr);
  }
  if (trouble) return kTrouble;
  return reporter.errors > 0 || unusable ? kErrors : kClean;
}
