#include "check/meant.h"

#include <algorithm>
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
  // The kind found must also be the one expected: a puzzle line of another kind does not count.
  int k = -1;
  return TestLine(text, length, c.linecheck, k) == LineVerdict::kPuzzleLine && k == kind;
}

// What stands between two lines joined: blanks, or a word processor's
// line or page break.
bool Between(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

constexpr std::size_t kRowLine = kCells + 1;

// The lines joined in `text` from `from` on, of which `m` holds those
// before, the kinds of `c` collected before them: true where each is a
// line VelmoDB takes, and the last a comment or one of them. A row's line
// is 15 characters, and the next begins past the blanks or breaks after it;
// a category's ends, at most 14 characters on, before a kind digit.
bool Parts(const Collecting& c, const char* text, std::size_t length, std::size_t from, Meant& m) {
  const int kind = from < kReadable ? text[from] - '1' : -1;
  if (m.parts == kJoinedMost || kind < 0 || kind >= kLineKinds) return false;
  const int i = m.parts++;
  m.starts[i] = static_cast<unsigned char>(from);
  m.kinds[i] = static_cast<signed char>(kind);
  Collecting after = c;
  if (Arrive(after, kind, 0)) StartPuzzle(after);
  if (kind < static_cast<int>(kBoardRows)) {
    std::size_t next = from + kRowLine;
    if (next > length || !Takes(c, kind, text + from, kRowLine)) return --m.parts, false;
    if (next == length) return i > 0 || (--m.parts, false);
    while (next < length && next < kReadable && Between(text[next])) ++next;
    if (next + 1 < length && next < kReadable && text[next] == '/' && text[next + 1] == '/' && m.parts < kJoinedMost) {
      m.starts[m.parts] = static_cast<unsigned char>(next);
      m.kinds[m.parts++] = -1;
      return true;
    }
    return (next < length && Parts(after, text, length, next, m)) || (--m.parts, false);
  }
  if (i > 0 && Takes(c, kind, text + from, length - from)) return true;
  // A comment after it, where it reads so.
  for (std::size_t next = from + 2; next + 1 < length && next < kReadable && next <= from + kCategoryMax + 1; ++next) {
    if (text[next] != '/' || text[next + 1] != '/' || m.parts == kJoinedMost) continue;
    std::size_t stop = next;
    while (stop > from + 1 && Between(text[stop - 1])) --stop;
    if (!Takes(c, kind, text + from, stop - from)) break;
    m.starts[m.parts] = static_cast<unsigned char>(next);
    m.kinds[m.parts++] = -1;
    return true;
  }
  // The nearest row after it that reads so, else the nearest category.
  const std::size_t last = std::min(length - 1, kReadable - 1);
  for (const char* kinds : {"1234", "5"}) {
    for (std::size_t next = from + 1; next <= last; ++next) {
      if (!std::strchr(kinds, text[next]) || text[next] == '\0') continue;
      std::size_t stop = next;
      while (stop > from + 1 && Between(text[stop - 1])) --stop;
      if (stop - from > kCategoryMax + 1) break;
      if (Takes(c, kind, text + from, stop - from) && Parts(after, text, length, next, m)) return true;
    }
  }
  return --m.parts, false;
}

Meant Joined(const Collecting& c, int kind, const char* text, std::size_t length) {
  if (length <= kRowLine) return kNothingMeant;
  Meant m = kNothingMeant;
  if (!Parts(c, text, length, 0, m)) return kNothingMeant;
  m.proof = Proof::kJoined;
  m.kind = kind;
  m.at = m.starts[1];
  m.then = m.kinds[1];
  return m;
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

// A line as a spreadsheet or a web page gives it: in double quotes, its
// digit and text in two columns (a ',', ';' or tab between them), or a tab
// between each two of its cells, as a table is copied.
Meant Exported(const Collecting& c, int kind, const char* text, std::size_t length) {
  if (length < 3 || length > kReadable) return kNothingMeant;
  if (kind < 0 && text[0] == '"' && text[length - 1] == '"') {
    // A quote inside is written twice.
    std::size_t doubled = 0;
    for (std::size_t i = 1; i + 1 < length; ++i) {
      if (text[i] != '"') continue;
      if (text[i + 1] != '"' || i + 2 == length) return kNothingMeant;
      ++doubled, ++i;
    }
    const int meant = text[1] - '1';
    if (meant < 0 || meant >= kLineKinds || !Takes(c, meant, text + 1, length - 2 - doubled)) return kNothingMeant;
    Meant m{Proof::kQuoted, meant, 2, -1, 0};
    m.then = static_cast<int>(doubled);
    return m;
  }
  if (kind < 0) return kNothingMeant;
  if (std::memchr(text, '&', length)) {
    // HTML entities, as a web page writes the characters.
    static const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#39;", "&nbsp;"};
    static const char kMeant[] = "&<>\"'' ";
    char line[kReadable];
    std::size_t n = 0;
    for (std::size_t i = 0; i < length;) {
      std::size_t e = 0, size = 0;
      for (; text[i] == '&' && e < sizeof kEntities / sizeof kEntities[0]; ++e) {
        size = std::strlen(kEntities[e]);
        if (size <= length - i && std::memcmp(text + i, kEntities[e], size) == 0) break;
      }
      const bool entity = text[i] == '&' && e < sizeof kEntities / sizeof kEntities[0];
      line[n++] = entity ? kMeant[e] : text[i];
      i += entity ? size : 1;
    }
    if (n < length && Takes(c, kind, line, n)) return {Proof::kEscaped, kind, 1, -1, 0};
  }
  // The separator after the digit deleted, or every tab.
  for (const bool separated : {true, false}) {
    if (separated && text[1] != ',' && text[1] != ';' && text[1] != '\t') continue;
    char line[kReadable];
    std::size_t n = 1;
    line[0] = text[0];
    for (std::size_t i = 1 + separated; i < length; ++i) {
      if (text[i] != '\t' || separated) line[n++] = text[i];
    }
    if (n == length || !Takes(c, kind, line, n)) continue;
    Meant m{separated ? Proof::kSeparated : Proof::kTabbed, kind, 2, -1, 0};
    m.then = text[1];
    return m;
  }
  return kNothingMeant;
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
      if (Takes(c, typed, fixed, length - mark + 1)) return {Proof::kLookAlike, typed, mark, -1, 0, how};
    }
  }
  mark = MarksBefore(u, length < kReadable ? length : kReadable);
  if (mark == 0 || mark >= length || mark >= kReadable) return kNothingMeant;
  const int meant = u[mark] - '1';
  if (meant < 0 || meant >= kLineKinds || !Takes(c, meant, text + mark, length - mark)) return kNothingMeant;
  return {Proof::kBefore, meant, mark + 1, -1, 0, Typed::kNone};
}

// The name of joined line `i` of `m`, in `out` (16 bytes).
const char* PartName(const Meant& m, int i, char* out) {
  if (m.kinds[i] < 0) std::snprintf(out, 16, "a comment");
  else if (m.kinds[i] == static_cast<int>(kCategoryRow)) std::snprintf(out, 16, "the category");
  else std::snprintf(out, 16, "row %d", m.kinds[i] + 1);
  return out;
}

// Three lines or more joined: a line feed in place of each carriage return
// or line break between them, or before each where none stands.
void SayJoined(Voice& v, std::size_t lead, const char* lengthText, const char* what, const Meant& m,
               std::size_t column) {
  Fix fix{Applicability::kMachineApplicable, 0, {}};
  // Other carriage returns on the line move its bytes in the file.
  const bool placed = v.offset != kNoOffset && v.shown && (m.afterReturn || v.returnAt == kNoReturn);
  std::uint64_t returns = 0;
  char list[96] = "";
  for (int i = 1; i < m.parts; ++i) {
    char name[16];
    std::snprintf(list + std::strlen(list), sizeof list - std::strlen(list), "%s%s",
                  i == 1 ? "" : i + 1 == m.parts ? " and " : ", ", PartName(m, i, name));
    const std::size_t at = lead + m.starts[i];
    Edit& e = fix.edit[fix.edits++];
    e.length = static_cast<unsigned char>(std::strlen(v.ending));
    std::memcpy(e.text, v.ending, e.length);
    if (m.afterReturn & (1u << (i - 1))) {
      e.start = v.offset + at + returns++;
      e.end = e.start + 1;
      continue;
    }
    // The blanks or breaks between them go with the line feed.
    std::size_t from = at;
    while (placed && from > lead && Between(v.shown[from - 1])) --from;
    e.start = v.offset + from + returns;
    e.end = v.offset + at + returns;
  }
  if (!placed) fix.edits = 0;
  const unsigned all = (1u << (m.parts - 1)) - 1;
  SayFixed(v, fix, Severity::kError, column, "%s: it is %d lines joined, %s, then %s%s (put a line feed before each)",
           lengthText, m.parts, what, list,
           m.afterReturn == all ? ", with carriage returns between them that VelmoDB drops: lines end at line feeds only"
           : m.afterReturn  ? ", with carriage returns between some that VelmoDB drops: lines end at line feeds only"
                            : "");
}

}  // namespace

std::size_t PartLength(const Meant& m, int i, const char* text, std::size_t length) {
  if (i + 1 == m.parts) return length - m.starts[i] - 1;
  std::size_t end = m.starts[i + 1];
  while (end > m.starts[i] + 1u && Between(text[end - 1])) --end;
  return end - m.starts[i] - 1;
}

Meant LineMeant(const Collecting* c, int kind, const char* text, std::size_t length) {
  const Collecting none{};
  const Collecting& before = c ? *c : none;
  // A line in quotes is a spreadsheet's before its quote is a French keyboard's 3.
  if (kind < 0 && length >= 3 && text[0] == '"' && text[length - 1] == '"') {
    const Meant quoted = Exported(before, kind, text, length);
    if (quoted.proof != Proof::kNone) return quoted;
  }
  // A list number before the digit reads as a line of its own kind first.
  const Meant retyped = Retyped(before, kind, text, length);
  if (retyped.proof != Proof::kNone) return retyped;
  const Meant exported = Exported(before, kind, text, length);
  return kind < 0 || exported.proof != Proof::kNone ? exported : Joined(before, kind, text, length);
}

void SayMeant(Voice& v, std::size_t lead, const char* text, std::size_t length, const Meant& m) {
  char what[16];
  if (m.kind == static_cast<int>(kCategoryRow)) std::snprintf(what, sizeof what, "the category");
  else std::snprintf(what, sizeof what, "row %d", m.kind + 1);
  const auto first = static_cast<unsigned char>(text[0]);
  // VelmoDB's error: the line is of no kind, or of the wrong length for its digit's.
  char error[128];
  const std::size_t lengthAt = lead + 2 + (length - 1 < kCells ? length - 1 : kCells);
  if (first < '1' || first > '5') {
    if (first > 0x20 && first < 0x7F) std::snprintf(error, sizeof error, "'%c'", first);
    else std::snprintf(error, sizeof error, "byte 0x%02X", unsigned{first});
    std::strcat(error, " is not a line kind: puzzle lines start with 1 to 5, comments with //; ");
  } else if (first - '1' < static_cast<int>(kBoardRows)) {
    std::snprintf(error, sizeof error, "row %c has %zu cells; a row needs exactly %zu: ", first, length - 1, kCells);
  } else {
    std::snprintf(error, sizeof error, "category has %zu characters; at most %zu: ", length - 1, kCategoryMax);
  }
  const bool noKind = first < '1' || first > '5';
  const std::size_t column = noKind ? lead + 1 : lengthAt;
  if (m.proof == Proof::kLookAlike || m.proof == Proof::kBefore) {
    // Bytes before the digit are deleted, with the blanks before them, a
    // list's indent; a character typed for it is typed as the digit.
    const char digit[2] = {static_cast<char>('1' + m.kind), '\0'};
    const bool before = m.proof == Proof::kBefore;
    const Fix fix = before ? LineFix(v, 0, lead + m.at - 1, "") : LineFix(v, lead, lead + m.at, digit);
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
    } else if (!noKind) {
      // A list number: VelmoDB reads its first digit as the line's kind.
      std::snprintf(said, sizeof said, "the line begins with a list number, %zu bytes before %s's digit (delete them)",
                    m.at - 1, what);
    } else if ((first == 0xC2 || first == 0xA0) && m.at - 1 <= 2) {
      std::snprintf(said, sizeof said, "it %s a no-break space before %s's digit (delete it)",
                    first == 0xC2 ? "begins" : "is", what);
    } else if (m.at == 2) {
      std::snprintf(said, sizeof said, "it stands before %s's digit (delete it)", what);
    } else {
      std::snprintf(said, sizeof said, "it begins %zu bytes that stand before %s's digit (delete them)", m.at - 1,
                    what);
    }
    SayFixed(v, fix, Severity::kError, column, "%s%s", error, said);
    return;
  }
  if (m.proof == Proof::kQuoted) {
    // The quotes about it deleted, and the first of each quote written twice inside.
    Fix fix{Applicability::kMachineApplicable, 0, {}};
    bool whole = v.shown != nullptr;
    const auto cut = [&](std::size_t at) {
      const Fix one = LineFix(v, lead + at, lead + at + 1, "");
      whole = whole && one.edits > 0 && fix.edits < sizeof fix.edit / sizeof fix.edit[0];
      if (whole) fix.edit[fix.edits++] = one.edit[0];
    };
    cut(0);
    for (std::size_t i = 1; whole && i + 1 < length; ++i) {
      if (v.shown[lead + i] == '"') cut(i++);
    }
    cut(length - 1);
    if (!whole) fix.edits = 0;
    SayFixed(v, fix, Severity::kError, column, "%sit quotes %s's line, as a spreadsheet saves a field (delete the "
             "quotes%s)", error, what, m.then > 0 ? ", and one of each quote written twice in it" : "");
    return;
  }
  if (m.proof == Proof::kEscaped) {
    Say(v, Severity::kError, column, "%sits text holds HTML entities, as a web page writes characters ('&amp;' for "
        "'&') (write the characters)", error);
    return;
  }
  if (m.proof == Proof::kSeparated || m.proof == Proof::kTabbed) {
    char sep[8] = "a tab";
    if (m.then != '\t') std::snprintf(sep, sizeof sep, "'%c'", m.then);
    if (m.proof == Proof::kSeparated) {
      SayFixed(v, LineFix(v, lead + 1, lead + 2, ""), Severity::kError, column,
               "%s%s stands after its digit, as a spreadsheet saves the digit and the text in two columns (delete "
               "it)", error, sep);
    } else {
      Say(v, Severity::kError, column, "%sa tab stands between its cells, as a web page's table is copied (delete the "
          "tabs)", error);
    }
    return;
  }
  // Lines joined: VelmoDB's error is the first one's length.
  error[std::strlen(error) - 2] = '\0';
  char second[16];
  if (m.then < 0) std::snprintf(second, sizeof second, "a comment");
  else if (m.then == static_cast<int>(kCategoryRow)) std::snprintf(second, sizeof second, "the category");
  else std::snprintf(second, sizeof second, "row %d", m.then + 1);
  const std::size_t begins = lead + m.at + 1;
  if (m.parts > 2) {
    SayJoined(v, lead, error, what, m, lengthAt);
    return;
  }
  if (m.afterReturn) {
    // The carriage return that joins them becomes the line feed.
    const Fix fix = v.returnAt == lead + m.at ? ReturnFix(v, v.ending) : Fix{};
    SayFixed(v, fix, Severity::kError, begins,
        "%s: it is %s joined to %s, which begins here, after a carriage return that VelmoDB drops: lines end at "
        "line feeds only (put a line feed there)",
        error, what, second);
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
    SayFixed(v, LineFix(v, from, lead + m.at, v.ending), Severity::kError, lengthAt,
        "%s: it is %s joined to %s by a %s, which VelmoDB does not read as a line end (put a line feed in its "
        "place)", error, what, second, breaks == '\v' ? "vertical tab (a line break)" : "form feed (a page break)");
    return;
  }
  // The blank that joining lines puts between them goes with the join.
  SayFixed(v, LineFix(v, from, lead + m.at, v.ending), Severity::kError, begins,
           "%s: it is %s joined to %s, which begins here (break the line before it)", error, what, second);
}

}  // namespace velmo
