#include "check/report.h"

#include <cstdarg>
#include <cstdio>

namespace velmo {

namespace {

constexpr const char* kBold = "\033[1m";
constexpr const char* kReset = "\033[0m";

const char* Name(Severity s) {
  switch (s) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  return "";
}

const char* Colour(Severity s) {
  switch (s) {
    case Severity::kError: return "\033[1;31m";
    case Severity::kWarning: return "\033[1;35m";
    case Severity::kNote: return "\033[1;36m";
  }
  return "";
}

// The line under its number, control bytes shown as '?' so that they cannot
// move the terminal's cursor, and the caret under the column.
void ShowLine(Reporter& r, const Place& at) {
  std::FILE* out = r.out;
  const int width = std::fprintf(out, " %5lu", at.line);
  std::fputs(" | ", out);
  for (std::size_t i = 0; i < at.length; ++i) {
    const auto c = static_cast<unsigned char>(at.text[i]);
    std::fputc(c == '\t' || (c >= 0x20 && c != 0x7F) ? c : '?', out);
  }
  std::fprintf(out, "\n%*s | ", width, "");
  for (std::size_t i = 0; i + 1 < at.column && i < at.length; ++i) std::fputc(at.text[i] == '\t' ? '\t' : ' ', out);
  std::fprintf(out, "%s^%s\n", r.colour ? "\033[1;32m" : "", r.colour ? kReset : "");
}

}  // namespace

void PrintFileName(std::FILE* out, const char* name) {
  for (const char* p = name; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      std::fprintf(out, "\\x%02X", unsigned{c});
    } else {
      std::fputc(c, out);
    }
  }
}

void ReportList(Reporter& r, const Place& at, Severity severity, const char* format, std::va_list args) {
  if (severity == Severity::kError) ++r.errors;
  if (severity == Severity::kWarning) ++r.warnings;
  std::FILE* out = r.out;
  if (r.colour) std::fputs(kBold, out);
  PrintFileName(out, at.file);
  std::fprintf(out, ":%lu:", at.line);
  if (at.column > 0) std::fprintf(out, "%zu:", at.column);
  if (r.colour) std::fprintf(out, " %s%s:%s ", Colour(severity), Name(severity), kReset);
  else std::fprintf(out, " %s: ", Name(severity));
  std::vfprintf(out, format, args);
  std::fputc('\n', out);
  if (r.caret && at.text && at.column > 0) ShowLine(r, at);
}

namespace {

void Tell(Voice& v, const Place& at, Severity severity, const char* format, std::va_list args) {
  if (v.before) v.before(v.context);
  ReportList(*v.reporter, at, severity, format, args);
  if (severity == Severity::kError && v.firstError == 0) v.firstError = at.line;
}

}  // namespace

void Say(Voice& v, Severity severity, std::size_t column, const char* format, ...) {
  const Place at{v.file, v.line, column, column > 0 ? v.shown : nullptr, v.shownLength};
  std::va_list args;
  va_start(args, format);
  Tell(v, at, severity, format, args);
  va_end(args);
}

void SayAt(Voice& v, unsigned long line, std::size_t column, Severity severity, const char* format, ...) {
  const Place at{v.file, line, column, nullptr, 0};
  std::va_list args;
  va_start(args, format);
  Tell(v, at, severity, format, args);
  va_end(args);
}

const char* KindsText(unsigned mask, char* out) {
  int kinds[5];
  int n = 0;
  for (int k = 0; k < 5; ++k) {
    if (mask & (1u << k)) kinds[n++] = k + 1;
  }
  char* at = out + std::sprintf(out, n == 1 ? "kind" : "kinds");
  for (int i = 0; i < n; ++i) {
    at += std::sprintf(at, "%s%d", i == 0 ? " " : i == n - 1 ? " and " : ", ", kinds[i]);
  }
  return out;
}

}  // namespace velmo
