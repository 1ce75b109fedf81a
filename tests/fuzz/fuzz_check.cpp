// Arbitrary bytes as a puzzle source for the checker and for the real
// source pass: the checker reports an error exactly when the pass ends at
// one, its first error is on the pass's line, and every diagnostic it
// writes is one line in the GNU form.
#include <cstdint>
#include <cstring>
#include <memory>

#include "check/checker.h"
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

CheckSpace* Space() {
  static CheckSpace* space = new CheckSpace;
  return space;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Sink work;
  const Pass pass = RunSourcePass(data, size, work);
  const bool passError = pass.result.end == PassEnd::kInvalidNumber || pass.result.end == PassEnd::kInvalidLength ||
                         pass.result.end == PassEnd::kDuplicate || pass.result.end == PassEnd::kTooMany;

  static Bytes in;
  static Sink out;
  Reporter reporter{Empty(out), false, false, 0, 0};
  const CheckResult result = CheckSource(Point(in, data, size), "in", *Space(), reporter);
  Flush(out);
  Require(!result.readFailed, "memory streams do not fail");
  CheckForm(out);
  Require((reporter.errors > 0) == passError, "an error exactly when the pass ends at one");
  Require((result.firstError != 0) == passError, "a first error exactly when the pass ends at one");
  Require(!passError || result.firstError == pass.result.line, "the first error on the pass's line");
  return 0;
}
