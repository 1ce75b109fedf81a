#include "cli/options.h"

#include <cstdio>
#include <cstring>

#include "cli/names.h"
#include "cli/version.h"

namespace velmo {

OptionKind KindOf(const char* arg) {
  if (std::strcmp(arg, "--help") == 0) return OptionKind::kHelp;
  if (std::strcmp(arg, "--version") == 0) return OptionKind::kVersion;
  if (std::strcmp(arg, "--") == 0) return OptionKind::kEndOfOptions;
  if (arg[0] == '-' && arg[1] != '\0') return OptionKind::kUnknown;
  return OptionKind::kOperand;
}

OptionKind ReadOptions(const char* program, int argc, char** argv, int& operands) {
  operands = 0;
  bool operandsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const OptionKind kind = operandsOnly ? OptionKind::kOperand : KindOf(argv[i]);
    switch (kind) {
      case OptionKind::kHelp:
      case OptionKind::kVersion: return kind;
      case OptionKind::kUnknown: UsageError(program, "unrecognized option", argv[i]); return kind;
      case OptionKind::kEndOfOptions: operandsOnly = true; break;
      case OptionKind::kOperand: argv[operands++] = argv[i]; break;
    }
  }
  return OptionKind::kOperand;
}

void PrintVersion(const char* program) {
  std::printf("%s (VelmoDB) %s\n%s\nMIT License.\n", program, kVersion, kCopyright);
}

void UsageError(const char* program, const char* text, const char* arg) {
  if (arg) {
    std::fprintf(stderr, "%s: %s '", program, text);
    PrintName(stderr, arg, NameUse::kMessage);
    std::fputs("'\n", stderr);
  } else {
    std::fprintf(stderr, "%s: %s\n", program, text);
  }
  std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
}

}  // namespace velmo
