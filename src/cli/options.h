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

// "PROGRAM (VelmoDB) VERSION" and the licence, on standard output.
void PrintVersion(const char* program);

// "PROGRAM: TEXT" and where to find help, on standard error.
void UsageError(const char* program, const char* text, const char* arg);

}  // namespace velmo
