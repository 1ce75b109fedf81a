// VelmoDump: writes a puzzle database back as puzzle source, which VelmoDB
// turns into the same database again. Standard output carries the source
// alone; messages go to standard error.

#include <cstdio>
#include <cstring>

#include "cli/options.h"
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

// The name inside a comment line: control bytes would end or cut the line,
// so they are escaped, and so is the escape character itself.
void PrintName(const char* name) {
  for (const char* p = name; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      std::printf("\\x%02X", c);
    } else if (c == '\\') {
      std::fputs("\\\\", stdout);
    } else {
      std::putchar(c);
    }
  }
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
      std::fprintf(stderr, unreadable ? "ERROR:  Unable to read %s!\n\n" : "ERROR:  Unable to copy %s to a temporary file!\n\n", path);
      return kNoDump;
    }
  } else {
    file = OpenFile(path, "rb");
    if (file && IdOf(file).directory) {
      std::fclose(file);
      file = nullptr;
    }
    if (!file) {
      std::fprintf(stderr, "ERROR:  Unable to open %s!\n\n", path);
      return kNoDump;
    }
  }
  DatabaseView view;
  Fault fault;
  Differences differences;
  if (!CheckDatabase(file, view, fault, differences)) {
    std::fclose(file);
    if (fault.unreadable) {
      std::fprintf(stderr, "ERROR:  Unable to read %s!\n\n", path);
      return kNoDump;
    }
    if (fault.record < 0) {
      std::fprintf(stderr, "ERROR:  %s is no puzzle database: %s!\n\n", path, fault.what);
    } else {
      std::fprintf(stderr, "ERROR:  Invalid record %ld in %s: %s!\n\n", fault.record, path, fault.what);
    }
    return kInvalid;
  }
  for (std::size_t i = 0; i < differences.count; ++i) {
    std::fprintf(stderr, "%s: %s: %s\n", path, strict ? "error" : "warning", differences.text[i]);
  }
  if (differences.count > 0) {
    if (strict) {
      std::fclose(file);
      return kInvalid;
    }
    std::fprintf(stderr, "%s: note: VelmoDB builds the same puzzles from this source, but not the same bytes\n", path);
  }

  std::fputs("// VelmoDump of \"", stdout);
  PrintName(view.name);
  std::printf("\": %u puzzles\n", unsigned{view.puzzles});
  const bool positioned = SeekPuzzles(file, view);
  for (std::uint32_t k = 1; k <= view.puzzles; ++k) {
    unsigned char record[kRecordSize];
    if (!positioned || !ReadPuzzle(file, record)) {
      std::fclose(file);
      std::fprintf(stderr, "ERROR:  Unable to read %s!\n\n", path);
      return kNoDump;
    }
    char lines[kSourceMax];
    const std::size_t length = WriteSource(record, lines);
    std::printf("\n// Puzzle %u\n", unsigned{k});
    std::fwrite(lines, 1, length, stdout);
  }
  std::fclose(file);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("ERROR:  Unable to write the puzzle source!\n\n", stderr);
    return kNoDump;
  }
  return kDumped;
}
