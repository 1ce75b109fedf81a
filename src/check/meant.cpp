#include "check/meant.h"

#include <cstdio>
#include <cstring>

#include "source/cleanup.h"
#include "source/linetest.h"
#include "source/record.h"

namespace velmo {

namespace {

constexpr std::size_t kReadable = kMeantWithin;

// Whether the line `text` (`length` characters) passes VelmoDB's line test
// as a line of `kind` after the kinds of `c`.
bool Takes(const Collecting& c, int kind, const char* text, std::size_t length) {
  int k = -1;
  return TestLine(text, length, c.linecheck, k) == LineVerdict::kPuzzleLine && k == kind;
}

Meant Joined(const Collecting& c, int kind, const char* text, std::size_t length) {
  constexpr std::size_t kRowLine = kCells + 1;
  // A row's line is 15 characters: after a row, the rest begins past the
  // blanks there; before one, the category's line ends there.
  std::size_t at;
  if (length <= kRowLine) return kNothingMeant;
  if (kind < static_cast<int>(kBoardRows)) {
    for (at = kRowLine; at < length && at < kReadable && (text[at] == ' ' || text[at] == '\t');) ++at;
  } else if (length >= kRowLine + 2) {
    at = length - kRowLine;
  } else {
    return kNothingMeant;
  }
  if (at >= kReadable || at >= length) return kNothingMeant;
  // The break made, each part trimmed and tested as VelmoDB tests it.
  if (!Takes(c, kind, text, Trim(text, at).length)) return kNothingMeant;
  if (kind < static_cast<int>(kBoardRows) && at + 1 < length && text[at] == '/' && text[at + 1] == '/') {
    return {Proof::kJoined, kind, at, -1, false};
  }
  Collecting after = c;
  if (Arrive(after, kind, 0)) StartPuzzle(after);
  const int then = text[at] - '1';
  if (then < 0 || then >= kLineKinds || !Takes(after, then, text + at, length - at)) return kNothingMeant;
  return {Proof::kJoined, kind, at, then, false};
}

Meant LookAlike(const Collecting& c, const char* text, std::size_t length) {
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  int kind = -1;
  std::size_t mark = 0;  // the look-alike's bytes
  bool before = false;   // it stands before the digit, which follows it
  if (length >= 1 && (u[0] == 'l' || u[0] == 'I')) {
    kind = 0, mark = 1;
  } else if (length >= 3 && u[0] == 0xEF && u[1] == 0xBC && u[2] >= 0x91 && u[2] <= 0x95) {
    kind = u[2] - 0x91, mark = 3;
  } else if (length >= 3 && u[0] == 0xC2 && u[1] == 0xA0) {
    kind = u[2] - '1', mark = 2, before = true;
  } else if (length >= 2 && u[0] == 0xA0) {
    kind = u[1] - '1', mark = 1, before = true;
  }
  if (kind < 0 || kind >= kLineKinds) return kNothingMeant;
  const std::size_t at = mark + before;
  const std::size_t rest = length - at;
  if (rest > kReadable - at) return kNothingMeant;
  // The digit typed in its place, and the line tested as VelmoDB tests it.
  char fixed[kReadable + 1];
  fixed[0] = static_cast<char>('1' + kind);
  std::memcpy(fixed + 1, text + at, rest);
  if (!Takes(c, kind, fixed, rest + 1)) return kNothingMeant;
  return {Proof::kLookAlike, kind, at, -1, false};
}

}  // namespace

Meant LineMeant(const Collecting* c, int kind, const char* text, std::size_t length) {
  const Collecting none{};
  const Collecting& before = c ? *c : none;
  return kind >= 0 ? Joined(before, kind, text, length) : LookAlike(before, text, length);
}

void SayMeant(Voice& v, std::size_t lead, const char* text, std::size_t length, const Meant& m) {
  char what[16];
  if (m.kind == static_cast<int>(kCategoryRow)) std::snprintf(what, sizeof what, "the category");
  else std::snprintf(what, sizeof what, "row %d", m.kind + 1);
  if (m.proof == Proof::kLookAlike) {
    const auto first = static_cast<unsigned char>(text[0]);
    // A no-break space before the digit is deleted; a look-alike of it is typed as the digit.
    const char digit[2] = {static_cast<char>('1' + m.kind), '\0'};
    const bool before = first == 0xC2 || first == 0xA0;
    const Fix fix = before ? LineFix(v, lead, lead + m.at - 1, "") : LineFix(v, lead, lead + m.at, digit);
    char typed[24];
    if (first > 0x20 && first < 0x7F) std::snprintf(typed, sizeof typed, "'%c'", first);
    else std::snprintf(typed, sizeof typed, "byte 0x%02X", unsigned{first});
    if (first == 0xEF) {
      SayFixed(v, fix, Severity::kError, lead + 1,
          "%s is not a line kind: puzzle lines start with 1 to 5, comments with //; it begins a full-width %d, "
          "which looks like %s's digit (type the digit)",
          typed, m.kind + 1, what);
    } else if (m.at == 1) {
      SayFixed(v, fix, Severity::kError, lead + 1,
          "%s is not a line kind: puzzle lines start with 1 to 5, comments with //; it looks like %s's digit %d "
          "(type the digit)",
          typed, what, m.kind + 1);
    } else {
      SayFixed(v, fix, Severity::kError, lead + 1,
          "%s is not a line kind: puzzle lines start with 1 to 5, comments with //; it %s a no-break space before "
          "%s's digit (delete it)",
          typed, first == 0xC2 ? "begins" : "is", what);
    }
    return;
  }
  char second[16];
  if (m.then < 0) std::snprintf(second, sizeof second, "a comment");
  else if (m.then == static_cast<int>(kCategoryRow)) std::snprintf(second, sizeof second, "the category");
  else std::snprintf(second, sizeof second, "row %d", m.then + 1);
  const std::size_t column = lead + m.at + 1;
  if (m.afterReturn) {
    // The carriage return that joins them becomes the line feed.
    const Fix fix = v.returnAt == lead + m.at ? ReturnFix(v, "\n") : Fix{};
    char length_text[96];  // room for the widest numbers
    if (m.kind < static_cast<int>(kBoardRows)) {
      std::snprintf(length_text, sizeof length_text, "row %d has %zu cells; a row needs exactly %zu", m.kind + 1,
                    length - 1, kCells);
    } else {
      std::snprintf(length_text, sizeof length_text, "category has %zu characters; at most %zu", length - 1,
                    kCategoryMax);
    }
    SayFixed(v, fix, Severity::kError, column,
        "%s: it is %s joined to %s, which begins here, after a carriage return that VelmoDB drops: lines end at "
        "line feeds only (put a line feed there)",
        length_text, what, second);
    return;
  }
  const Fix fix = LineFix(v, lead + m.at, lead + m.at, "\n");
  if (m.kind < static_cast<int>(kBoardRows)) {
    SayFixed(v, fix, Severity::kError, column,
        "row %d has %zu cells; a row needs exactly %zu: it is %s joined to %s, which begins here "
        "(break the line before it)",
        m.kind + 1, length - 1, kCells, what, second);
  } else {
    SayFixed(v, fix, Severity::kError, column,
        "category has %zu characters; at most %zu: it is the category joined to %s, which begins here "
        "(break the line before it)",
        length - 1, kCategoryMax, second);
  }
}

}  // namespace velmo
