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

// The sink's bytes carry no ending NUL, so each search for a line feed is bounded by `end`. Once
// one is found, the compares and the digit loop below stop at it at the latest.
OUTPUT_CHECK void CheckDiagnostics(const Sink& diagnostics) {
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

OUTPUT_CHECK void CheckLines(const Sink& source) {
  const char* p = source.data;
  const char* const end = p + source.size;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    Require(lf != nullptr, "every line ends with a line feed");
    // `lf - p` leaves out the line feed, so the longest line allowed takes 254 bytes with it.
    Require(lf - p <= 253, "every line is read back as one line");
    for (const char* c = p; c < lf; ++c) Require(*c != '\0' && *c != '\r' && *c != 0x1A, "no byte that ends or cuts a line");
    p = lf + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bytes in;
  static Sink source;
  static Sink diagnostics;
  static LayoutSpace* space = new LayoutSpace;
  // Fresh for each input, because its count and flag are compared below with this input's output
  // alone.
  LayoutRun run{0, false, false};
  Require(LayOutInput(Point(in, data, size), "in", *space, run, Empty(source), Empty(diagnostics)) == InputEnd::kRead,
          "memory streams do not fail");
  // Both streams are buffered: until flushed, `data` and `size` may lack the last bytes, and the
  // checks below read them directly.
  Flush(source);
  Flush(diagnostics);
  CheckDiagnostics(diagnostics);
  Require(run.refused == (diagnostics.size > 0), "refused exactly when reported");
  CheckLines(source);

  static Sink work;
  // `work` is a sink of its own, so writing records cannot move the buffer that the pass is
  // reading.
  const Pass pass = RunSourcePass(source.data, source.size, work);
  Require(pass.result.end == PassEnd::kEndOfSource, "the source pass ends at the end, with no invalid line");
  Require(pass.records == run.puzzles, "every laid-out phrase is one stored puzzle");
  return 0;
}
