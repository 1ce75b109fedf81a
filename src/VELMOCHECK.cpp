// VelmoCheck: every problem of a puzzle source in one run, one diagnostic a
// line on standard output in the form editors and CI read. It writes no
// file, but with --fix, which makes the machine-applicable fixes in place.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "check/checker.h"
#include "fix/fixing.h"
#include "fix/unified.h"
#include "cli/names.h"
#include "cli/options.h"
#include "os/fileid.h"
#include "os/memory.h"
#include "os/console.h"
#include "os/system.h"
#include "os/terminal.h"

namespace {

using namespace velmo;

enum Status : int {
  kClean = 0,    // no error; warnings allowed
  kErrors = 1,   // at least one error: VelmoDB would stop at the first; or a file it cannot use as it is
  kTrouble = 2,  // usage, or a file that cannot be opened, read or fixed
};

constexpr char kProgram[] = "VelmoCheck";

constexpr char kHelp[] =
    "Usage: VelmoCheck [OPTION]... FILE...\n"
    "Check puzzle sources as VelmoDB reads them and report every problem at\n"
    "once: the errors VelmoDB stops at, and what it silently drops or changes.\n"
    "With FILE -, read standard input.\n"
    "\n"
    "      --fix          make the machine-applicable fixes in each FILE, then\n"
    "                     report what is left; with -, write the fixed file to\n"
    "                     standard output and the diagnostics to standard error\n"
    "      --diff         write those fixes as a unified diff instead, for patch\n"
    "      --format=FORM  write the diagnostics as text (the default), json (JSON\n"
    "                     Lines, one object a diagnostic, with its fixes' edits) or\n"
    "                     sarif (a SARIF 2.1.0 log)\n"
    "      --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Diagnostics go to standard output as FILE:LINE:COLUMN: error: TEXT or\n"
    "FILE:LINE: warning: TEXT; on a terminal each shows its line and a caret,\n"
    "in colour unless NO_COLOR is set.\n"
    "\n"
    "Exit status: 0 no error (warnings allowed), 1 at least one error or a file\n"
    "in UTF-16, 2 usage, a file that cannot be opened or read, or diagnostics\n"
    "that cannot be written. With --fix or --diff, 0 and 1 tell of the file as\n"
    "fixed; 2 also a file not fixed: a symbolic link, a file of several hard\n"
    "links, one not a regular file or too large, a file changed while it was\n"
    "fixed, or one that cannot be written.\n";

void Plural(unsigned long n, const char* what) { std::fprintf(stderr, "%lu %s%s", n, what, n == 1 ? "" : "s"); }

// "VelmoCheck: FILE: TEXT", the name escaped as diagnostics give it.
void Tell(const char* path, const char* text) {
  std::fprintf(stderr, "%s: ", kProgram);
  PrintName(stderr, path, NameUse::kMessage);
  std::fprintf(stderr, ": %s\n", text);
}

// The same with what errno says.
void FileTrouble(const char* path) { Tell(path, std::strerror(errno)); }

enum class Mode { kCheck, kFix, kDiff };

// What one file gave: whether it was troubled, and whether VelmoDB can use it.
struct Outcome {
  bool trouble;
  bool unusable;
};

Outcome CheckOne(const char* path, CheckSpace& space, Reporter& reporter) {
  const bool standardInput = std::strcmp(path, "-") == 0;
  std::FILE* in = standardInput ? stdin : OpenFile(path, "rb");
  if (!in) {
    FileTrouble(path);
    return {true, false};
  }
  const char* name = standardInput ? "<stdin>" : path;
  if (reporter.form != Form::kText) {
    // Fixes given as edits to apply are those --fix makes: one the whole
    // file refuses is offered as maybe-incorrect.
    Bytes bytes;
    std::vector<Edit> refused;
    CheckResult result{};
    const bool read = ReadAll(in, bytes);
    if (!standardInput) std::fclose(in);
    if (!read || !RefusedFixes(bytes, space, refused)) {
      FileTrouble(path);
      return {true, false};
    }
    reporter.refused = refused.empty() ? nullptr : IsRefused;
    reporter.refusedContext = &refused;
    const bool checked = CheckBytes(bytes, name, space, reporter, result);
    reporter.refused = nullptr;
    if (!checked) FileTrouble(path);
    return {!checked, result.unusable};
  }
  const CheckResult result = CheckSource(in, name, space, reporter);
  EndReport(reporter);
  if (!standardInput) std::fclose(in);
  if (result.readFailed) FileTrouble(path);
  return {result.readFailed, result.unusable};
}

// JSON Lines or SARIF on standard error, where standard input is fixed,
// stay that alone: the counts are left out.
bool PlainOnError(const Reporter& r) { return r.form == Form::kText || r.out != stderr; }

void SayMade(const Reporter& r, const char* path, unsigned long made) {
  if (made == 0 || !PlainOnError(r)) return;
  char text[64];
  std::snprintf(text, sizeof text, "%lu fix%s made", made, made == 1 ? "" : "es");
  Tell(path, text);
}

// Standard input fixed to standard output; `reporter` writes to standard error.
Outcome FixStream(CheckSpace& space, Reporter& reporter) {
  Bytes before, after;
  unsigned long made = 0;
  CheckResult left{};
  if (!ReadAll(stdin, before) || !MakeFixes(before, space, after, made)) {
    FileTrouble("-");
    return {true, false};
  }
  std::fwrite(after.data(), 1, after.size(), stdout);
  const bool checked = CheckBytes(after, "<stdin>", space, reporter, left);
  if (!checked) FileTrouble("-");
  SayMade(reporter, "<stdin>", made);
  return {!checked, left.unusable};
}

Outcome FixOne(const char* path, CheckSpace& space, Reporter& reporter) {
  if (std::strcmp(path, "-") == 0) return FixStream(space, reporter);
  unsigned long made = 0;
  CheckResult left{};
  switch (FixInPlace(path, space, reporter, made, left)) {
    case FixEnd::kFixed: SayMade(reporter, path, made); break;
    case FixEnd::kUnchanged: break;
    case FixEnd::kLink:
      Tell(path, "a symbolic link, not fixed: fix the file it leads to by its own name");
      return {true, false};
    case FixEnd::kNames:
      Tell(path, "has other hard links, which would keep the old bytes: not fixed (see --diff)");
      return {true, left.unusable};
    case FixEnd::kNotRegular: Tell(path, "not a regular file, not fixed"); return {true, false};
    case FixEnd::kGroup:
      Tell(path, "its group could not be kept, which would change who may use it: not fixed (see --diff)");
      return {true, left.unusable};
    case FixEnd::kChanged: Tell(path, "changed while it was being fixed, so left alone"); return {true, false};
    case FixEnd::kFailed: FileTrouble(path); return {true, false};
  }
  return {left.readFailed, left.unusable};
}

// The fixes of one file as a diff on standard output; what is left is
// counted, not said.
Outcome DiffOne(const char* path, CheckSpace& space, Reporter& reporter) {
  const bool standardInput = std::strcmp(path, "-") == 0;
  // patch does not change a link, so a diff of one would not apply.
  if (!standardInput && IsLink(path)) {
    Tell(path, "a symbolic link, which patch does not change: give the file it leads to by its own name");
    return {true, false};
  }
  std::FILE* in = standardInput ? stdin : OpenFile(path, "rb");
  Bytes before, after;
  unsigned long made = 0;
  const bool read = in && ReadAll(in, before);
  if (in && !standardInput) std::fclose(in);
  if (!read || !MakeFixes(before, space, after, made)) {
    FileTrouble(path);
    return {true, false};
  }
  WriteUnifiedDiff(stdout, standardInput ? "<stdin>" : path, before, after);
  Reporter counted{nullptr, false, false, 0, 0};
  CheckResult left{};
  const bool checked = CheckBytes(after, path, space, counted, left);
  reporter.errors += counted.errors;
  reporter.warnings += counted.warnings;
  if (!checked) FileTrouble(path);
  return {!checked, left.unusable};
}

}  // namespace

int main(int argc, char** argv) {
  HoldOwnConsole();
  Arguments(argc, argv);
  BlockOutput();
  BinaryInput();
  int files = 0;
  static const char* const kForms[] = {"text", "json", "sarif", nullptr};
  ProgramOption own[] = {{"--format", kForms, -1}, {"--fix", nullptr, -1}, {"--diff", nullptr, -1}};
  switch (ReadOptions(kProgram, argc, argv, files, own, 3)) {
    case OptionKind::kHelp: std::fputs(kHelp, stdout); return kClean;
    case OptionKind::kVersion: PrintVersion(kProgram); return kClean;
    case OptionKind::kUnknown: return kTrouble;
    default: break;
  }
  if (own[1].given >= 0 && own[2].given >= 0) {
    UsageError(kProgram, "--fix and --diff cannot be given together", nullptr);
    return kTrouble;
  }
  const Mode mode = own[1].given >= 0 ? Mode::kFix : own[2].given >= 0 ? Mode::kDiff : Mode::kCheck;
  if (files == 0) {
    UsageError(kProgram, "no file to check", nullptr);
    return kTrouble;
  }

  // Where standard input is fixed, standard output holds the fixed file
  // alone, and the diagnostics of every file go to standard error.
  bool fixedOut = false;
  for (int i = 0; i < files && mode == Mode::kFix; ++i) fixedOut = fixedOut || std::strcmp(argv[i], "-") == 0;
  std::FILE* const out = fixedOut ? stderr : stdout;
  const bool terminal = IsTerminal(out) && mode != Mode::kDiff;
  const char* noColour = std::getenv("NO_COLOR");
  const Form form = own[0].given > 0 ? static_cast<Form>(own[0].given) : Form::kText;
  const bool text = form == Form::kText;
  Reporter reporter{out, terminal && text, terminal && text && !(noColour && *noColour), 0, 0};
  reporter.form = form;
  void* room = AllocateSpace(sizeof(CheckSpace));
  if (!room) {
    std::fprintf(stderr, "%s: %s\n", kProgram, std::strerror(ENOMEM));
    return kTrouble;
  }
  // Default-initialised: the pass sets up what it reads.
  CheckSpace* const space = new (room) CheckSpace;
  bool trouble = false;
  bool unusable = false;
  if (mode != Mode::kDiff) StartLog(reporter);
  for (int i = 0; i < files; ++i) {
    Outcome o{true, false};
    try {
      o = mode == Mode::kFix    ? FixOne(argv[i], *space, reporter)
          : mode == Mode::kDiff ? DiffOne(argv[i], *space, reporter)
                                : CheckOne(argv[i], *space, reporter);
    } catch (const std::bad_alloc&) {
      // --fix and --diff hold a file whole: one too large for memory is refused, not half done.
      errno = ENOMEM;
      FileTrouble(argv[i]);
    }
    trouble = trouble || o.trouble;
    unusable = unusable || o.unusable;
  }
  if (mode != Mode::kDiff) EndLog(reporter);
  ReleaseSpace(room, sizeof(CheckSpace));
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: unable to write the %s: %s\n", kProgram,
                 mode == Mode::kCheck ? "diagnostics" : mode == Mode::kDiff ? "diff" : "output", std::strerror(errno));
    return kTrouble;
  }
  if (reporter.errors + reporter.warnings > 0 && PlainOnError(reporter)) {
    Plural(reporter.errors, "error");
    std::fputs(" and ", stderr);
    Plural(reporter.warnings, "warning");
    std::fputs(".\n", stderr);
  }
  // Diagnostics sent to standard error that could not be written: nothing is left to tell it on.
  if (out == stderr && (std::fflush(stderr) != 0 || std::ferror(stderr))) return kTrouble;
  if (trouble) return kTrouble;
  return reporter.errors > 0 || unusable ? kErrors : kClean;
}
