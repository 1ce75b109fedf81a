// Arbitrary bytes as VelmoLayout's phrases. Whatever comes in, what comes
// out is puzzle source that the real source pass takes whole, one stored
// puzzle per laid-out phrase, and every diagnostic is one GNU-form line.
#include <cstdint>
#include <cstring>

#include "layout/layoutpass.h"
#include "memory_streams.h"

namespace {

using namespace velmo;
using namespace velmofuzz;

void CheckDiagnostics(const Memory& diagnostics) {
  const char* p = diagnostics.data;
  const char* const end = p + diagnostics.size;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    Require(lf != nullptr, "every diagnostic ends with a line feed");
    Require(std::strncmp(p, "in:", 3) == 0, "a diagnostic starts with the input's name");
    const char* q = p + 3;
    Require(*q >= '1' && *q <= '9', "then a line number");
    while (*q >= '0' && *q <= '9') ++q;
    Require(std::strncmp(q, ": error: ", 9) == 0, "then the severity");
    p = lf + 1;
  }
}

void CheckLines(const Memory& source) {
  const char* p = source.data;
  const char* const end = p + source.size;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    Require(lf != nullptr, "every line ends with a line feed");
    Require(lf - p <= 253, "every line is read back as one line");
    for (const char* c = p; c < lf; ++c) Require(*c != '\0' && *c != '\r' && *c != 0x1A, "no byte that ends or cuts a line");
    p = lf + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* in = OpenBytes(data, size);
  Memory source;
  Memory diagnostics;
  std::FILE* out = open_memstream(&source.data, &source.size);
  std::FILE* err = open_memstream(&diagnostics.data, &diagnostics.size);
  LayoutRun run{0, false, false};
  Require(LayOutInput(in, "in", run, out, err) == InputEnd::kRead, "memory streams do not fail");
  std::fclose(out);
  std::fclose(err);
  std::fclose(in);
  CheckDiagnostics(diagnostics);
  Require(run.refused == (diagnostics.size > 0), "refused exactly when reported");
  CheckLines(source);

  Memory work;
  const Pass pass = RunSourcePass(source.data, source.size, work);
  Require(pass.result.end == PassEnd::kEndOfSource, "the source pass ends at the end, with no invalid line");
  Require(pass.records == run.puzzles, "every laid-out phrase is one stored puzzle");
  return 0;
}
