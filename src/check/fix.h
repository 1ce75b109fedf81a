// A fix as a value: the bytes of the file it changes and how sure it is,
// as rustc classes its suggestions. Made only where the check has made it
// on the line and VelmoDB's line test takes the result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmo {

enum class Applicability : unsigned char {
  kMachineApplicable,  // the only repair, and VelmoDB takes the result: --fix makes it
  kMaybeIncorrect,     // one of several that tie, or a move: the author chooses
  kHasPlaceholders,    // an inserted line whose text the author must write
};

// "machine-applicable", "maybe-incorrect", "has-placeholders".
const char* ApplicabilityName(Applicability a);

// Bytes [start, end) of the file, as it is on disk, replaced by `length` bytes of `text`.
struct Edit {
  std::uint64_t start;
  std::uint64_t end;
  unsigned char length;
  char text[7];
};

struct Fix {
  Applicability applicability;
  unsigned char edits;  // 0: none
  Edit edit[4];  // as many as the breaks of five lines joined
};

// A machine-applicable fix of one edit: bytes [start, end) replaced by `text` (at most 7 bytes).
Fix EditFix(std::uint64_t start, std::uint64_t end, const char* text);

// The file offset of a line whose place in the file is not known.
constexpr std::uint64_t kNoOffset = ~std::uint64_t{0};
// No carriage return dropped in the line.
constexpr std::size_t kNoReturn = ~std::size_t{0};

}  // namespace velmo
