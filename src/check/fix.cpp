/*
 * Builds one-edit fixes, turning positions in the line a Voice is reading into offsets in the
 * file; where the position cannot be trusted the result is an empty Fix, whose zero edits mean
 * none.
 */
#include "check/fix.h"

#include <cstring>

#include "check/report.h"

namespace velmo {

const char* ApplicabilityName(Applicability a) {
  switch (a) {
    case Applicability::kMachineApplicable: return "machine-applicable";
    case Applicability::kMaybeIncorrect: return "maybe-incorrect";
    case Applicability::kHasPlaceholders: return "has-placeholders";
  }
  return "";
}

Fix EditFix(std::uint64_t start, std::uint64_t end, const char* text) {
  Fix f{Applicability::kMachineApplicable, 1, {}};
  Edit& e = f.edit[0];
  e.start = start;
  e.end = end;
  // Kept without its NUL; a length of 0 makes the edit a deletion.
  e.length = static_cast<unsigned char>(std::strlen(text));
  std::memcpy(e.text, text, e.length);
  return f;
}

Fix LineFix(const Voice& v, std::size_t from, std::size_t to, const char* text) {
  // Past a dropped carriage return the line's bytes are not the file's.
  if (v.offset == kNoOffset || !v.shown || to > v.shownLength || (v.returnAt != kNoReturn && to > v.returnAt)) {
    return Fix{};
  }
  // An offset of 100 with `from` 0 and `to` 3 gives [100, 103).
  return EditFix(v.offset + from, v.offset + to, text);
}

Fix ReturnFix(const Voice& v, const char* text) {
  if (v.offset == kNoOffset || v.returnAt == kNoReturn) return Fix{};
  return EditFix(v.offset + v.returnAt, v.offset + v.returnAt + 1, text);
}

}  // namespace velmo
