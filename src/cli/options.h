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

// "PROGRAM (VelmoDB) VERSION" and the licence, on standard output.
void PrintVersion(const char* program);

// "PROGRAM: TEXT" and where to find help, on standard error.
void UsageError(const char* program, const char* text, const char* arg);

}  // namespace velmo
