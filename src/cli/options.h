// The command-line conventions every companion program shares: --help,
// --version and the form of a usage error.
#pragma once

namespace velmo {

enum class OptionKind {
  kOperand,  // a file name, "-" included
  kHelp,
  kVersion,
  kEndOfOptions,  // "--": what follows are operands
  kUnknown,
};

OptionKind KindOf(const char* arg);

// Reads the options the companions that take files share. Moves the
// operands, in order, to the front of `argv` (after "--" every argument is
// one) and counts them in `operands`. Returns kHelp or kVersion when one of
// them came, kUnknown for an unknown option (already reported), else kOperand.
OptionKind ReadOptions(const char* program, int argc, char** argv, int& operands);

// An option of one program's own: `--name` alone, or with a value, as
// `--name=VALUE` or `--name VALUE`, one of `values`.
struct ProgramOption {
  const char* name;           // with its dashes
  const char* const* values;  // what it takes, null-ended; null for an option without a value
  int given;                  // set by ReadOptions: -1 not given, else 0, or the index of its value
};

// The same, with the program's own options besides the shared ones; a
// wrong or missing value is a usage error (kUnknown, reported).
OptionKind ReadOptions(const char* program, int argc, char** argv, int& operands, ProgramOption* own, int count);

// "PROGRAM (VelmoDB) VERSION" and the licence, on standard output.
void PrintVersion(const char* program);

// "PROGRAM: TEXT" and where to find help, on standard error.
void UsageError(const char* program, const char* text, const char* arg);

}  // namespace velmo
