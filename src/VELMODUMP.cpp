// VelmoDump: writes a puzzle database back as puzzle source, which VelmoDB
// turns into the same database again. Standard output carries the source
// alone; messages go to standard error.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "charset/charset.h"
#include "cli/names.h"
#include "cli/options.h"
#include "os/console.h"
#include "os/format.h"
#include "os/system.h"
#include "os/fileid.h"
#include "pdb/pdbreader.h"
#include "source/puzzletext.h"

namespace {

using namespace velmo;

enum Status : int {
  kDumped = 0,
  kInvalid = 1,     // the game could not read the file (with --strict: or VelmoDB would write it otherwise)
  kNoDump = 2,      // usage, or a file that cannot be opened, read or written
};

// Takes --strict out of the arguments, before any "--".
bool TakeStrict(int& argc, char** argv) {
  bool strict = false;
  int kept = 1;
  bool operands = false;
  for (int i = 1; i < argc; ++i) {
    if (!operands && std::strcmp(argv[i], "--strict") == 0) {
      strict = true;
      continue;
    }
    operands = operands || std::strcmp(argv[i], "--") == 0;
    argv[kept++] = argv[i];
  }
  argc = kept;
  return strict;
}

// A message on standard error about the file: `head`, its name as messages
// give it, then `tail` and what follows in `args`.
VELMO_PRINTF(3, 4) void Tell(const char* head, const char* path, const char* tail, ...) {
  std::fputs(head, stderr);
  PrintName(stderr, path, NameUse::kMessage);
  std::va_list args;
  va_start(args, tail);
  std::vfprintf(stderr, tail, args);
  va_end(args);
}

// Standard input as a file the reader can seek in: a temporary copy of all
// it gives, since a pipe cannot seek and some systems' streams only seem to.
// `unreadable` tells a failed read from a copy that could not be made.
std::FILE* SeekableInput(bool& unreadable) {
  BinaryInput();
  unreadable = false;
  std::FILE* copy = TemporaryFile();
  if (!copy) return nullptr;
  char block[1 << 16];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, stdin)) > 0) {
    if (std::fwrite(block, 1, got, copy) != got) break;
  }
  unreadable = std::ferror(stdin) != 0;
  if (unreadable || !std::feof(stdin) || std::fflush(copy) != 0) {
    std::fclose(copy);
    return nullptr;
  }
  return copy;
}

}  // namespace

// One form of the command line, for the usage error and the help.
#define SYNOPSIS "VelmoDump [--strict] DATABASE.pdb"

constexpr char kHelp[] =
    "Usage: " SYNOPSIS "\n"
    "Write a puzzle database back as puzzle source on standard output, in\n"
    "Windows-1252 as VelmoDB reads it. VelmoDB turns the source into the same\n"
    "database again, given the same description, unless a warning names a\n"
    "field where the file differs from what VelmoDB writes (as the handheld's\n"
    "backups change them). With DATABASE.pdb -, reads standard input.\n"
    "\n"
    "      --strict   make every such difference an error\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 dumped, 1 not a puzzle database the game reads (or, with\n"
    "--strict, not one as VelmoDB writes it), 2 usage or a file that cannot be\n"
    "opened, read or written.\n";

int main(int argc, char** argv) {
  HoldOwnConsole();
  Arguments(argc, argv);
  BlockOutput();
  const bool strict = TakeStrict(argc, argv);
  const OptionKind kind = argc == 2 ? KindOf(argv[1]) : OptionKind::kOperand;
  if (kind == OptionKind::kHelp) {
    std::fputs(kHelp, stdout);
    return kDumped;
  }
  if (kind == OptionKind::kVersion) {
    PrintVersion("VelmoDump");
    return kDumped;
  }
  if (kind == OptionKind::kUnknown) {
    UsageError("VelmoDump", "unrecognized option", argv[1]);
    return kNoDump;
  }
  if (argc == 3 && KindOf(argv[1]) == OptionKind::kEndOfOptions) {
    argv[1] = argv[2];
    argc = 2;
  }
  if (argc != 2) {
    std::fputs("USAGE:  " SYNOPSIS "\n\n", stderr);
    return kNoDump;
  }
  const bool standardInput = std::strcmp(argv[1], "-") == 0;
  const char* path = standardInput ? "<stdin>" : argv[1];
  std::FILE* file = nullptr;
  if (standardInput) {
    bool unreadable;
    file = SeekableInput(unreadable);
    if (!file) {
      Tell(unreadable ? "ERROR:  Unable to read " : "ERROR:  Unable to copy ", path,
           unreadable ? "!\n\n" : " to a temporary file!\n\n");
      return kNoDump;
    }
  } else {
    file = OpenFile(path, "rb");
    if (file && IdOf(file).directory) {
      std::fclose(file);
      file = nullptr;
    }
    if (!file) {
      Tell("ERROR:  Unable to open ", path, "!\n\n");
      return kNoDump;
    }
  }
  DatabaseView view;
  Fault fault;
  Differences differences;
  if (!CheckDatabase(file, view, fault, differences)) {
    std::fclose(file);
    if (fault.unreadable) {
      Tell("ERROR:  Unable to read ", path, "!\n\n");
      return kNoDump;
    }
    if (fault.record < 0) {
      Tell("ERROR:  ", path, " is no puzzle database: %s!\n\n", fault.what);
    } else {
      std::fprintf(stderr, "ERROR:  Invalid record %ld in ", fault.record);
      Tell("", path, ": %s!\n\n", fault.what);
    }
    return kInvalid;
  }
  // VelmoDB stores a description's bytes as given, which a UTF-8 terminal
  // gives as UTF-8: the bytes the handheld shows one a cell.
  if (IsUtf8BeyondAscii(view.name)) {
    Tell("", path, ": warning: the name is UTF-8, which the handheld shows as other letters, a byte a cell; "
                   "give VelmoDB the description in Windows-1252\n");
  }
  for (std::size_t i = 0; i < differences.count; ++i) {
    Tell("", path, ": %s: %s\n", strict ? "error" : "warning", differences.text[i]);
  }
  if (differences.count > 0) {
    if (strict) {
      std::fclose(file);
      return kInvalid;
    }
    Tell("", path, ": note: VelmoDB builds the same puzzles from this source, but not the same bytes\n");
  }

  std::fputs("// VelmoDump of \"", stdout);
  PrintName(stdout, view.name, NameUse::kComment);
  std::printf("\": %u puzzles\n", unsigned{view.puzzles});
  const bool positioned = SeekPuzzles(file, view);
  bool written = true;
  for (std::uint32_t k = 1; k <= view.puzzles; ++k) {
    unsigned char record[kRecordSize];
    if (!positioned || !ReadPuzzle(file, record)) {
      std::fclose(file);
      Tell("ERROR:  Unable to read ", path, "!\n\n");
      return kNoDump;
    }
    char lines[kSourceMax];
    const std::size_t length = WriteSource(record, lines);
    std::printf("\n// Puzzle %u\n", unsigned{k});
    written = PutText(stdout, lines, length, Charset::kWindows1252) && written;
  }
  std::fclose(file);
  if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("ERROR:  Unable to write the puzzle source!\n\n", stderr);
    return kNoDump;
  }
  return kDumped;
}
