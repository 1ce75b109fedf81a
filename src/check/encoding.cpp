#include "check/encoding.h"

#include <cstring>

namespace velmo {

namespace {

// Pairs enough to tell: text of any script has far fewer NULs than this.
constexpr std::size_t kPairs = 512;

// Whether most of the 16-bit units from `at` have their high byte, at
// `high`, zero and their low byte not: Latin text in UTF-16.
bool Units(const unsigned char* bytes, std::size_t n, std::size_t at, int high) {
  std::size_t pairs = 0, latin = 0;
  for (std::size_t i = at; i + 1 < n && pairs < kPairs; i += 2, ++pairs) {
    const unsigned char hi = bytes[i + high], lo = bytes[i + 1 - high];
    latin += hi == 0 && lo != 0;
  }
  return pairs >= 2 && latin * 10 >= pairs * 9;
}

}  // namespace

Encoding SniffEncoding(const unsigned char* bytes, std::size_t n) {
  const bool little = n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool big = n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (little || big) {
    // A mark alone, or one followed by the text it announces.
    if (n < 6 || Units(bytes, n, 2, little ? 1 : 0)) return {little ? Utf16::kLittleEndian : Utf16::kBigEndian, true, false};
    return {Utf16::kNone, false, false};
  }
  if (Units(bytes, n, 0, 1)) return {Utf16::kLittleEndian, false, false};
  if (Units(bytes, n, 0, 0)) return {Utf16::kBigEndian, false, false};
  return {Utf16::kNone, false, n > 0 && !std::memchr(bytes, '\n', n) && std::memchr(bytes, '\r', n)};
}

void SayEncoding(Voice& v, Encoding e, unsigned long stop) {
  const Reading was = TurnTo(v, stop > 0 ? stop : 1, nullptr, 0);
  if (e.returnsOnly) {
    // Under a line of its own the caret would stand under the whole file.
    Say(v, stop > 0 ? Severity::kError : Severity::kWarning, stop > 0,
        "the file's lines end in carriage returns alone, which VelmoDB drops: lines end at line feeds only, so it "
        "reads the text as one line%s, and cannot use the file as it is",
        stop > 0 ? ", cut every 254 characters" : " without a line feed, which it ignores");
    TurnBack(v, was);
    return;
  }
  const char* const order = e.utf16 == Utf16::kLittleEndian ? "little-endian" : "big-endian";
  const char* const mark = e.mark ? ", with a byte-order mark" : "";
  const char* const format =
      "the file is in UTF-16 (%s%s), and VelmoDB reads one byte a character: every other byte is a NUL, "
      "which ends a line's text, so it cannot use the file as it is: save it as Windows-1252";
  if (stop > 0) Say(v, Severity::kError, 1, format, order, mark);
  else Say(v, Severity::kWarning, 0, format, order, mark);
  TurnBack(v, was);
}

}  // namespace velmo
