// Arbitrary bytes as a puzzle source for the checker and for the real
// source pass: the checker reports an error exactly when the pass ends at
// one, its first error is on the pass's line, and every diagnostic it
// writes is one line in the GNU form. The same diagnostics written as JSON
// Lines or a SARIF log are JSON in UTF-8; the fixes --fix makes edit bytes
// of the source, and the source so fixed is held to the same as any, its
// diff written.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "charset/charset.h"
#include "check/checker.h"
#include "fix/fixing.h"
#include "fix/unified.h"
#include "memory_streams.h"

namespace {

using namespace velmo;
using namespace velmofuzz;

OUTPUT_CHECK bool Digits(const char*& p) {
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return true;
}

OUTPUT_CHECK void CheckForm(const Sink& out) {
  const char* p = out.data;
  const char* const end = p + out.size;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    Require(lf != nullptr, "every diagnostic ends with a line feed");
    Require(std::strncmp(p, "in:", 3) == 0, "the file first");
    const char* q = p + 3;
    Require(Digits(q), "then the line");
    Require(*q++ == ':', "a colon after the line");
    const bool column = Digits(q);
    if (column) Require(*q++ == ':', "a colon after the column");
    Require(*q++ == ' ', "a blank before the severity");
    const bool error = std::strncmp(q, "error: ", 7) == 0;
    Require(error || std::strncmp(q, "warning: ", 9) == 0 || std::strncmp(q, "note: ", 6) == 0, "a severity");
    Require(!error || column, "every error has a column");
    p = lf + 1;
  }
}

// One JSON value at `p`, skipped; false where it is not one.
OUTPUT_CHECK bool Value(const char*& p, const char* end, int depth);

OUTPUT_CHECK void Blanks(const char*& p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\n')) ++p;
}

OUTPUT_CHECK bool String(const char*& p, const char* end) {
  if (p == end || *p++ != '"') return false;
  while (p < end && *p != '"') {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x20) return false;
    if (b == '\\') {
      if (++p == end) return false;
      if (*p == 'u') {
        if (end - p < 5) return false;
        for (int i = 1; i <= 4; ++i) {
          if (!std::strchr("0123456789abcdefABCDEF", p[i]) || p[i] == '\0') return false;
        }
        p += 5;
      } else if (std::strchr("\"\\/bfnrt", *p) && *p != '\0') {
        ++p;
      } else {
        return false;
      }
    } else if (b >= 0x80) {
      std::size_t size = 1;
      if (DecodeUtf8(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(end - p), size) ==
          kInvalidUtf8) {
        return false;
      }
      p += size;
    } else {
      ++p;
    }
  }
  return p < end && *p++ == '"';
}

OUTPUT_CHECK bool Items(const char*& p, const char* end, char close, bool named, int depth) {
  Blanks(p, end);
  if (p < end && *p == close) return ++p, true;
  for (;;) {
    Blanks(p, end);
    if (named) {
      if (!String(p, end)) return false;
      Blanks(p, end);
      if (p == end || *p++ != ':') return false;
    }
    if (!Value(p, end, depth + 1)) return false;
    Blanks(p, end);
    if (p == end) return false;
    if (*p == close) return ++p, true;
    if (*p++ != ',') return false;
  }
}

OUTPUT_CHECK bool Value(const char*& p, const char* end, int depth) {
  Blanks(p, end);
  if (p == end || depth > 32) return false;
  if (*p == '{') return Items(++p, end, '}', true, depth);
  if (*p == '[') return Items(++p, end, ']', false, depth);
  if (*p == '"') return String(p, end);
  for (const char* word : {"null", "true", "false"}) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(end - p) >= n && std::memcmp(p, word, n) == 0) return p += n, true;
  }
  const char* const start = p;
  while (p < end && *p >= '0' && *p <= '9') ++p;
  return p > start;
}

// JSON Lines: one value a line; a SARIF log: one value and its line feed.
OUTPUT_CHECK void CheckJson(const Sink& out, bool lines) {
  const char* p = out.data;
  const char* const end = p + out.size;
  while (p < end) {
    Require(Value(p, end, 0), "JSON in UTF-8");
    Require(p < end && *p++ == '\n', "a line feed after each value");
    Require(lines || p == end, "one SARIF log");
  }
  Require(lines || out.size > 0, "a SARIF log, even of no result");
}

// The form of a unified diff: its headers, then hunks of marked lines.
OUTPUT_CHECK void CheckDiff(const Sink& out) {
  const char* p = out.data;
  const char* const end = p + out.size;
  Require(out.size > 0, "a diff where a fix was made");
  for (int line = 0; p < end; ++line) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    Require(lf != nullptr, "every line of a diff ends with a line feed");
    if (line == 0) Require(std::strncmp(p, "--- in\n", 7) == 0, "the diff's first header");
    else if (line == 1) Require(std::strncmp(p, "+++ in\n", 7) == 0, "the diff's second header");
    else Require(std::strchr(" +-@\\", *p) != nullptr && *p != '\0', "a line of a hunk");
    p = lf + 1;
  }
}

CheckSpace* Space() {
  static CheckSpace* space = new CheckSpace;
  return space;
}

// The source's diagnostics in text, held to what the pass found; the
// machine-applicable fixes offered kept in `fixes`.
void CheckText(const void* data, std::size_t size, Reporter& reporter, std::vector<Fix>& fixes) {
  static Sink work;
  const Pass pass = RunSourcePass(data, size, work);
  const bool passError = pass.result.end == PassEnd::kInvalidNumber || pass.result.end == PassEnd::kInvalidLength ||
                         pass.result.end == PassEnd::kDuplicate || pass.result.end == PassEnd::kTooMany;

  static velmofuzz::Bytes in;
  static Sink out;
  reporter = Reporter{Empty(out), false, false, 0, 0};
  fixes.clear();
  reporter.onFix = velmo::GatherFix;
  reporter.fixContext = &fixes;
  const CheckResult result = CheckSource(Point(in, data, size), "in", *Space(), reporter);
  Flush(out);
  Require(!result.readFailed, "memory streams do not fail");
  CheckForm(out);
  Require((reporter.errors > 0) == passError, "an error exactly when the pass ends at one");
  Require((result.firstError != 0) == passError, "a first error exactly when the pass ends at one");
  Require(!passError || result.firstError == pass.result.line, "the first error on the pass's line");
  for (const Fix& f : fixes) {
    for (unsigned k = 0; k < f.edits; ++k) {
      Require(f.edit[k].start <= f.edit[k].end && f.edit[k].end <= size, "a fix edits bytes of the source");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<Fix> fixes;
  Reporter text{};
  CheckText(data, size, text, fixes);

  // One input in four written again as JSON Lines or a SARIF log, which
  // cost more than the text: chosen by its size, so that an input takes
  // the same path each time it is run.
  if (size % 4 == 0) {
    static velmofuzz::Bytes in;
    static Sink out;
    Reporter machine{Empty(out), false, false, 0, 0};
    machine.form = size % 8 == 0 ? Form::kJson : Form::kSarif;
    StartLog(machine);
    CheckSource(Point(in, data, size), "in", *Space(), machine);
    EndReport(machine);
    EndLog(machine);
    Flush(out);
    CheckJson(out, machine.form == Form::kJson);
    Require(machine.errors == text.errors && machine.warnings == text.warnings, "the same diagnostics in each form");
  }

  // One round of --fix: the fixed source is a source like any, and its diff is one patch reads.
  if (fixes.empty()) return 0;
  static velmo::Bytes source, fixed;
  source.assign(reinterpret_cast<const char*>(data), size);
  if (velmo::ApplyFixes(fixes, source, fixed) == 0) return 0;
  static Sink diff;
  WriteUnifiedDiff(Empty(diff), "in", source, fixed);
  Flush(diff);
  CheckDiff(diff);
  CheckText(fixed.data(), fixed.size(), text, fixes);
  return 0;
}
