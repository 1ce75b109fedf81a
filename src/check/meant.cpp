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

// What stands between two lines joined: blanks, or a word processor's
// line or page break.
bool Between(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

Meant Joined(const Collecting& c, int kind, const char* text, std::size_t length) {
  constexpr std::size_t kRowLine = kCells + 1;
  // A row's line is 15 characters: after a row, the rest begins past the
  // blanks there; before one, the category's line ends there.
  std::size_t at;
  if (length <= kRowLine) return kNothingMeant;
  if (kind < static_cast<int>(kBoardRows)) {
    for (at = kRowLine; at < length && at < kReadable && Between(text[at]);) ++at;
  } else if (length >= kRowLine + 2) {
    at = length - kRowLine;
  } else {
    return kNothingMeant;
  }
  if (at >= kReadable || at >= length) return kNothingMeant;
  // The break made, each part trimmed and tested as VelmoDB tests it.
  std::size_t end = at;
  while (end > 0 && Between(text[end - 1])) --end;
  if (!Takes(c, kind, text, end)) return kNothingMeant;
  if (kind < static_cast<int>(kBoardRows) && at + 1 < length && text[at] == '/' && text[at + 1] == '/') {
    return {Proof::kJoined, kind, at, -1, false};
  }
  Collecting after = c;
  if (Arrive(after, kind, 0)) StartPuzzle(after);
  const int then = text[at] - '1';
  if (then < 0 || then >= kLineKinds || !Takes(after, then, text + at, length - at)) return kNothingMeant;
  return {Proof::kJoined, kind, at, then, false};
}

// The kind a character typed in place of a kind digit stands for, and its
// bytes: a look-alike (l or I for 1, a full-width digit), the key of the
// digit with shift held (US), or without shift on a French keyboard.
int TypedFor(const unsigned char* u, std::size_t length, std::size_t& mark, Typed& how) {
  mark = 1;
  if (length >= 3 && u[0] == 0xEF && u[1] == 0xBC && u[2] >= 0x91 && u[2] <= 0x95) {
    mark = 3, how = Typed::kFullWidth;
    return u[2] - 0x91;
  }
  if (length >= 2 && u[0] == 0xC3 && u[1] == 0xA9) {
    mark = 2, how = Typed::kFrench;
    return 1;
  }
  static const char kShifted[] = "!@#$%", kFrench[] = "&\xE9\"'(";
  if (u[0] == 'l' || u[0] == 'I') {
    how = Typed::kLookAlike;
    return 0;
  }
  if (const char* at = u[0] ? std::strchr(kShifted, u[0]) : nullptr) {
    how = Typed::kShifted;
    return static_cast<int>(at - kShifted);
  }
  if (const char* at = u[0] ? std::strchr(kFrench, u[0]) : nullptr) {
    how = Typed::kFrench;
    return static_cast<int>(at - kFrench);
  }
  return -1;
}

// How many bytes before a kind digit a list, a word processor or a
// terminal leaves: a list number ("12. ", "1)"), or bullets, control bytes
// (a page break, a line break) and no-break spaces; then blanks.
std::size_t MarksBefore(const unsigned char* u, std::size_t length) {
  std::size_t i = 0;
  if (u[0] >= '0' && u[0] <= '9') {
    while (i < length && i < 4 && u[i] >= '0' && u[i] <= '9') ++i;
    if (i == length || (u[i] != '.' && u[i] != ')')) return 0;
    ++i;
  } else {
    for (;;) {
      if (i < length && ((u[i] < 0x20 && u[i] != '\t') || u[i] == 0x7F || u[i] == 0xA0 || u[i] == 0xB7 ||
                         u[i] == '-' || u[i] == '*' || u[i] == '+' || u[i] == 0x95)) {
        ++i;
      } else if (i + 1 < length && u[i] == 0xC2 && (u[i + 1] == 0xA0 || u[i + 1] == 0xB7)) {
        i += 2;
      } else if (i + 2 < length && u[i] == 0xE2 && u[i + 1] == 0x80 && u[i + 2] == 0xA2) {
        i += 3;
      } else {
        break;
      }
    }
  }
  while (i < length && (u[i] == ' ' || u[i] == '\t')) ++i;
  return i;
}

// A kind digit typed as another character, or bytes before it.
Meant Retyped(const Collecting& c, int kind, const char* text, std::size_t length) {
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  if (length < 2) return kNothingMeant;
  std::size_t mark = 0;
  Typed how = Typed::kNone;
  if (kind < 0) {
    const int typed = TypedFor(u, length, mark, how);
    if (typed >= 0 && mark < length && length - mark <= kReadable - mark) {
      // The digit typed in its place, and the line tested as VelmoDB tests it.
      char fixed[kReadable + 1];
      fixed[0] = static_cast<char>('1' + typed);
      std::memcpy(fixed + 1, text + mark, length - mark);
      if (Takes(c, typed, fixed, length - mark + 1)) return {Proof::kLookAlike, typed, mark, -1, false, how};
    }
  }
  mark = MarksBefore(u, length < kReadable ? length : kReadable);
  if (mark == 0 || mark >= length || mark >= kReadable) return kNothingMeant;
  const int meant = u[mark] - '1';
  if (meant < 0 || meant >= kLineKinds || !Takes(c, meant, text + mark, length - mark)) return kNothingMeant;
  return {Proof::kBefore, meant, mark + 1, -1, false, Typed::kNone};
}

}  // namespace

Meant LineMeant(const Collecting* c, int kind, const char* text, std::size_t length) {
  const Collecting none{};
  const Collecting& before = c ? *c : none;
  if (kind >= 0) {
    const Meant joined = Joined(before, kind, text, length);
    if (joined.proof != Proof::kNone) return joined;
  }
  return Retyped(before, kind, text, length);
}

void SayMeant(Voice& v, std::size_t lead, const char* text, std::size_t length, const Meant& m) {
  char what[16];
  if (m.kind == static_cast<int>(kCategoryRow)) std::snprintf(what, sizeof what, "the category");
  else std::snprintf(what, sizeof what, "row %d", m.kind + 1);
  if (m.proof == Proof::kLookAlike || m.proof == Proof::kBefore) {
    const auto first = static_cast<unsigned char>(text[0]);
    // Bytes before the digit are deleted; a character typed for it is typed as the digit.
    const char digit[2] = {static_cast<char>('1' + m.kind), '\0'};
    const bool before = m.proof == Proof::kBefore;
    const Fix fix = before ? LineFix(v, lead, lead + m.at - 1, "") : LineFix(v, lead, lead + m.at, digit);
    char typed[24];
    if (first > 0x20 && first < 0x7F) std::snprintf(typed, sizeof typed, "'%c'", first);
    else std::snprintf(typed, sizeof typed, "byte 0x%02X", unsigned{first});
    char said[160];
    if (m.how == Typed::kFullWidth) {
      std::snprintf(said, sizeof said, "it begins a full-width %d, which looks like %s's digit (type the digit)",
                    m.kind + 1, what);
    } else if (m.how == Typed::kLookAlike) {
      std::snprintf(said, sizeof said, "it looks like %s's digit %d (type the digit)", what, m.kind + 1);
    } else if (m.how == Typed::kShifted) {
      std::snprintf(said, sizeof said, "it is the key of %s's digit %d typed with shift held (type the digit)", what,
                    m.kind + 1);
    } else if (m.how == Typed::kFrench) {
      std::snprintf(said, sizeof said,
                    "a French keyboard types it on the key of %s's digit %d without shift (type the digit)", what,
                    m.kind + 1);
    } else if ((first == 0xC2 || first == 0xA0) && m.at - 1 <= 2) {
      std::snprintf(said, sizeof said, "it %s a no-break space before %s's digit (delete it)",
                    first == 0xC2 ? "begins" : "is", what);
    } else if (m.at == 2) {
      std::snprintf(said, sizeof said, "it stands before %s's digit (delete it)", what);
    } else {
      std::snprintf(said, sizeof said, "it begins %zu bytes that stand before %s's digit (delete them)", m.at - 1,
                    what);
    }
    if (first < '1' || first > '5') {
      SayFixed(v, fix, Severity::kError, lead + 1, "%s is not a line kind: puzzle lines start with 1 to 5, comments "
               "with //; %s", typed, said);
    } else if (first - '1' < static_cast<int>(kBoardRows)) {
      // A list number: VelmoDB reads its first digit as the line's kind.
      SayFixed(v, fix, Severity::kError, lead + 1 + (length - 1 < kCells ? length : kCells + 1),
               "row %c has %zu cells; a row needs exactly %zu: the line begins with a list number, %zu bytes before "
               "%s's digit (delete them)", first, length - 1, kCells, m.at - 1, what);
    } else {
      SayFixed(v, fix, Severity::kError, lead + 2 + kCategoryMax,
               "category has %zu characters; at most %zu: the line begins with a list number, %zu bytes before %s's "
               "digit (delete them)", length - 1, kCategoryMax, m.at - 1, what);
    }
    return;
  }
  char second[16];
  if (m.then < 0) std::snprintf(second, sizeof second, "a comment");
  else if (m.then == static_cast<int>(kCategoryRow)) std::snprintf(second, sizeof second, "the category");
  else std::snprintf(second, sizeof second, "row %d", m.then + 1);
  const std::size_t column = lead + m.at + 1;
  char lengthText[96];  // room for the widest numbers
  if (m.kind < static_cast<int>(kBoardRows)) {
    std::snprintf(lengthText, sizeof lengthText, "row %d has %zu cells; a row needs exactly %zu", m.kind + 1,
                  length - 1, kCells);
  } else {
    std::snprintf(lengthText, sizeof lengthText, "category has %zu characters; at most %zu", length - 1,
                  kCategoryMax);
  }
  if (m.afterReturn) {
    // The carriage return that joins them becomes the line feed.
    const Fix fix = v.returnAt == lead + m.at ? ReturnFix(v, "\n") : Fix{};
    SayFixed(v, fix, Severity::kError, column,
        "%s: it is %s joined to %s, which begins here, after a carriage return that VelmoDB drops: lines end at "
        "line feeds only (put a line feed there)",
        lengthText, what, second);
    return;
  }
  // A word processor's line or page break, which VelmoDB does not read as
  // a line end, becomes the line feed, with the blanks about it.
  std::size_t from = lead + m.at;
  char breaks = 0;
  for (; v.shown && from > lead && Between(v.shown[from - 1]); --from) {
    if (v.shown[from - 1] == '\v' || v.shown[from - 1] == '\f') breaks = v.shown[from - 1];
  }
  if (breaks) {
    SayFixed(v, LineFix(v, from, lead + m.at, "\n"), Severity::kError,
        lead + 2 + (length - 1 < kCells ? length - 1 : kCells),
        "%s: it is %s joined to %s by a %s, which VelmoDB does not read as a line end (put a line feed in its "
        "place)", lengthText, what, second, breaks == '\v' ? "vertical tab (a line break)" : "form feed (a page break)");
    return;
  }
  SayFixed(v, LineFix(v, lead + m.at, lead + m.at, "\n"), Severity::kError, column,
           "%s: it is %s joined to %s, which begins here (break the line before it)", lengthText, what, second);
}

}  // namespace velmo
