/*
 * Sorts a program's arguments into options and operands and words the usage errors. One pass from
 * left to right tries the program's own options first, then the shared ones, and stops at the
 * first help or version request or error, so what follows goes unread. Own options leave their
 * result in the caller's table, while operands are packed into the front of argv itself.
 */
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
  // A lone "-" and an empty argument both fall through to operands.
  if (arg[0] == '-' && arg[1] != '\0') return OptionKind::kUnknown;
  return OptionKind::kOperand;
}

namespace {

// Reads `argv[i]` (and the next, for a value given apart) as one of `own`;
// false where it is none of them. `bad` is set for a wrong or missing value.
bool ReadOwn(const char* program, int argc, char** argv, int& i, ProgramOption* own, int count, bool& bad) {
  for (int k = 0; k < count; ++k) {
    ProgramOption& o = own[k];
    const std::size_t n = std::strlen(o.name);
    // The byte after the name must end the argument or be '=', so an option --form does not match
    // --format.
    if (std::strncmp(argv[i], o.name, n) != 0 || (argv[i][n] != '\0' && argv[i][n] != '=')) continue;
    if (!o.values) {
      if (argv[i][n] == '=') continue;
      o.given = 0;
      return true;
    }
    // Taking the next argument moves the caller's index on, so the value is not read again as an
    // operand; it is taken even when it starts with a dash.
    const char* value = argv[i][n] == '=' ? argv[i] + n + 1 : (i + 1 < argc ? argv[++i] : nullptr);
    if (!value) {
      std::fprintf(stderr, "%s: option '%s' requires an argument\n", program, o.name);
      std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
      bad = true;
      return true;
    }
    for (int v = 0; o.values[v]; ++v) {
      if (std::strcmp(value, o.values[v]) == 0) {
        o.given = v;
        return true;
      }
    }
    char what[64];
    std::snprintf(what, sizeof what, "invalid argument for '%s':", o.name);
    UsageError(program, what, value);
    bad = true;
    return true;
  }
  return false;
}

}  // namespace

OptionKind ReadOptions(const char* program, int argc, char** argv, int& operands) {
  return ReadOptions(program, argc, argv, operands, nullptr, 0);
}

OptionKind ReadOptions(const char* program, int argc, char** argv, int& operands, ProgramOption* own, int count) {
  operands = 0;
  bool operandsOnly = false;
  for (int k = 0; k < count; ++k) own[k].given = -1;
  for (int i = 1; i < argc; ++i) {
    bool bad = false;
    if (!operandsOnly && argv[i][0] == '-' && ReadOwn(program, argc, argv, i, own, count, bad)) {
      if (bad) return OptionKind::kUnknown;
      continue;
    }
    const OptionKind kind = operandsOnly ? OptionKind::kOperand : KindOf(argv[i]);
    switch (kind) {
      case OptionKind::kHelp:
      case OptionKind::kVersion: return kind;
      case OptionKind::kUnknown: UsageError(program, "unrecognized option", argv[i]); return kind;
      case OptionKind::kEndOfOptions: operandsOnly = true; break;
      // The count stays below i, so this overwrites only arguments already read: from "prog a
      // --x=v b", a lands in argv[0] and b in argv[1].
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
