// VelmoLayout: plain phrases in, puzzle source that VelmoDB accepts out.
// Standard output carries the source alone; refused lines and other
// messages go to standard error.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/names.h"
#include "cli/options.h"
#include "os/console.h"
#include "os/system.h"
#include "layout/layoutpass.h"

namespace {

using namespace velmo;

enum Status : int {
  kLaidOut = 0,
  kRefused = 1,  // some input line was refused
  kTrouble = 2,  // usage, or a file that cannot be read, or output that cannot be written
};

constexpr char kProgram[] = "VelmoLayout";

constexpr char kHelp[] =
    "Usage: VelmoLayout [OPTION]... [FILE]...\n"
    "Lay out phrases on the puzzle board and write them as puzzle source that\n"
    "VelmoDB turns into a database. Each input line is CATEGORY | PHRASE, in\n"
    "UTF-8; blank lines and lines starting with // are skipped. With no FILE,\n"
    "or when FILE is -, read standard input.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "  VelmoLayout phrases.txt > pack.vdb && VelmoDB pack.vdb pack.pdb \"My pack\"\n"
    "\n"
    "Exit status: 0 every line laid out, 1 some line refused (see standard\n"
    "error), 2 usage, or a file that cannot be read or written.\n";

}  // namespace

int main(int argc, char** argv) {
  HoldOwnConsole();
  Arguments(argc, argv);
  BlockOutput();
  BinaryInput();
  int files = 0;
  switch (ReadOptions(kProgram, argc, argv, files)) {
    case OptionKind::kHelp: std::fputs(kHelp, stdout); return kLaidOut;
    case OptionKind::kVersion: PrintVersion(kProgram); return kLaidOut;
    case OptionKind::kUnknown: return kTrouble;
    default: break;
  }
  // No file is standard input.
  char standardInput[] = "-";
  // ReadOptions leaves the operands from argv[0] on, as the loop below reads them, so with none
  // given this reuses the program name's slot; messages take their name from kProgram.
  if (files == 0) argv[files++] = standardInput;

  const std::unique_ptr<LayoutSpace> space(new LayoutSpace);
  // One run serves all inputs: a refusal in the first file still decides the exit status after the
  // last, and run.full set by one file keeps the next from being opened.
  LayoutRun run{0, false, false};
  bool trouble = false;
  // The text for errno is taken before anything is printed, since the printing calls may change
  // errno. The loop goes on to the next file; only the exit status remembers the trouble.
  const auto fileTrouble = [&](const char* path) {
    const char* why = std::strerror(errno);
    std::fprintf(stderr, "%s: ", kProgram);
    PrintName(stderr, path, NameUse::kMessage);
    std::fprintf(stderr, ": %s\n", why);
    trouble = true;
  };
  // Returns whether output can go on, not whether the input was good: a failed read is reported
  // and still gives true, so later files are laid out, while a failed write gives false and ends
  // the loop.
  auto layOut = [&](std::FILE* in, const char* path, const char* name) {
    switch (LayOutInput(in, name, *space, run, stdout, stderr)) {
      case InputEnd::kRead: return true;
      case InputEnd::kReadFailed: fileTrouble(path); return true;
      case InputEnd::kWriteFailed: return false;
    }
    return false;
  };

  bool writable = true;
  for (int i = 0; i < files && writable && !run.full; ++i) {
    const char* path = argv[i];
    if (std::strcmp(path, "-") == 0) {
      writable = layOut(stdin, "-", "<stdin>");
      continue;
    }
    std::FILE* in = OpenFile(path, "rb");
    if (!in) {
      fileTrouble(path);
      continue;
    }
    writable = layOut(in, path, path);
    std::fclose(in);
  }
  // stdout may still hold buffered text, so a full disk can show up only at this flush; without it
  // the run could end with status 0 and a truncated source.
  if (!writable || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: unable to write the puzzle source: %s\n", kProgram, std::strerror(errno));
    return kTrouble;
  }
  // Trouble outranks refusal: one missing file and one refused line give 2, not 1.
  if (trouble) return kTrouble;
  return run.refused ? kRefused : kLaidOut;
}
