#include "check/checker.h"

#include <cstdarg>
#include <cstring>

#include "charset/charset.h"
#include "source/cleanup.h"
#include "source/linetest.h"
#include "source/puzzle.h"
#include "source/sourcepass.h"
#include "format.h"

namespace velmo {

namespace {

constexpr std::size_t kReturnsCapacity = sizeof(CheckSpace::returns) / sizeof(CheckSpace::returns[0]);
constexpr std::uint32_t kSlotMask = sizeof(CheckSpace::slots) / sizeof(CheckSpace::slots[0]) - 1;
static_assert(kSlotMask + 1 >= 2 * kMaxPuzzles, "the duplicate table stays at most half full");

void OnDrop(void* context, Dropped what, std::uint64_t at) {
  auto& s = *static_cast<CheckSpace*>(context);
  if (what != Dropped::kLoneReturn) {
    s.ctrlZ = true;
    s.ctrlZLast = what == Dropped::kLastCtrlZ;
    s.ctrlZAt = at;
    return;
  }
  // Only a run of returns inside one line can fill the queue: its first is kept.
  if (s.returnsTail - s.returnsHead == kReturnsCapacity) {
    s.returnsLost = true;
    return;
  }
  s.returns[s.returnsTail++ % kReturnsCapacity] = at;
}

// The puzzle being collected. Up to the first error it is exactly what
// VelmoDB collects; after it, what this check's recovery makes of it.
struct Puzzle {
  unsigned char linecheck[5];
  unsigned long kindLine[5];  // where each kind arrived
  unsigned char order[5];     // the kinds in the order they arrived
  int arrived;
  unsigned char record[kRecordSize];
  unsigned long start;  // the line of its first line
  bool damaged;         // an erroneous line belongs to it: already reported
};

struct Check {
  const char* name;
  CheckSpace& space;
  Reporter& reporter;
  Puzzle p;
  unsigned long firstError;
  unsigned long completed;
  unsigned long stored;  // records in the duplicate table
  bool limitReported;
  // The order of the file's first puzzle, and how many puzzles in a row
  // followed it: a file whose puzzles keep one order shows where a line was
  // left out or written twice.
  unsigned char pattern[5];
  bool havePattern;
  unsigned conforming;
  int anchor;  // the kind index that leads the file's puzzles, or -1
  // The line being checked.
  unsigned long line;
  std::size_t lead;  // blanks before its text
  const char* shown;
  std::size_t shownLength;
};

void StartOver(Puzzle& p) { std::memset(&p, 0, sizeof p); }

int Anchor(const Check& c) { return c.anchor < 0 ? 0 : c.anchor; }

VELMO_PRINTF(4, 5) void Say(Check& c, Severity severity, std::size_t column, const char* format, ...) {
  const Place at{c.name, c.line, column, column > 0 ? c.shown : nullptr, c.shownLength};
  std::va_list args;
  va_start(args, format);
  ReportList(c.reporter, at, severity, format, args);
  va_end(args);
  if (severity == Severity::kError && c.firstError == 0) c.firstError = c.line;
}

// A diagnostic about another line than the one being read.
VELMO_PRINTF(4, 5) void SayAt(Check& c, unsigned long line, Severity severity, const char* format, ...) {
  const Place at{c.name, line, 0, nullptr, 0};
  std::va_list args;
  va_start(args, format);
  ReportList(c.reporter, at, severity, format, args);
  va_end(args);
}

// "kind 3", "kinds 3 and 5", "kinds 2, 3 and 5".
const char* Lacking(const Puzzle& p, char* out) {
  int missing[5];
  int n = 0;
  for (int k = 0; k < 5; ++k) {
    if (!p.linecheck[k]) missing[n++] = k + 1;
  }
  char* at = out + std::sprintf(out, n == 1 ? "kind" : "kinds");
  for (int i = 0; i < n; ++i) {
    at += std::sprintf(at, "%s%d", i == 0 ? " " : i == n - 1 ? " and " : ", ", missing[i]);
  }
  return out;
}

std::uint64_t Hash(const unsigned char* record) {
  std::uint64_t h = 1469598103934665603ull;
  std::size_t i = 0;
  for (; i + 8 <= kRecordSize; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, record + i, sizeof v);
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  for (; i < kRecordSize; ++i) h = (h ^ record[i]) * 1099511628211ull;
  return h ^ (h >> 32);
}

void CheckTwice(Check& c) {
  CheckSpace& s = c.space;
  const std::uint64_t hash = Hash(c.p.record);
  const std::uint64_t tag = hash & 0xFFFFFFFF00000000ull;
  for (std::uint32_t slot = static_cast<std::uint32_t>(hash) & kSlotMask;; slot = (slot + 1) & kSlotMask) {
    const std::uint64_t entry = s.slots[slot];
    const auto held = static_cast<std::uint32_t>(entry);
    if (held == 0) {
      std::memcpy(s.records[c.stored], c.p.record, kRecordSize);
      s.firstLines[c.stored] = c.p.start;
      s.slots[slot] = tag | ++c.stored;
      return;
    }
    if ((entry & 0xFFFFFFFF00000000ull) == tag && std::memcmp(s.records[held - 1], c.p.record, kRecordSize) == 0) {
      SayAt(c, c.p.start, Severity::kWarning,
            "this puzzle is the same as the one begun on line %lu, as stored (letters lowered, corners marked)",
            s.firstLines[held - 1]);
      return;
    }
  }
}

void Finish(Check& c) {
  Puzzle& p = c.p;
  if (++c.completed == kMaxPuzzles + 1 && !c.limitReported) {
    c.limitReported = true;
    Say(c, Severity::kError, c.lead + 1,
        "this line completes puzzle %u, but a database holds at most %u puzzles: VelmoDB stops here", kMaxPuzzles + 1,
        kMaxPuzzles);
  }
  if (!p.damaged) {
    if (!c.havePattern) {
      std::memcpy(c.pattern, p.order, sizeof c.pattern);
      c.havePattern = true;
      c.conforming = 1;
    } else if (std::memcmp(c.pattern, p.order, sizeof c.pattern) == 0) {
      ++c.conforming;
    } else {
      c.conforming = 0;
    }
    if (c.completed <= kMaxPuzzles) {
      NormaliseBoard(p.record);
      CheckTwice(c);
    }
  }
  StartOver(p);
}

// Flags, in bit 7 of each byte, the bytes outside ' ' to '~'. No carry
// crosses a byte: each sum stays below 0x100.
std::uint64_t Unprintable(std::uint64_t x) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t low = x & ~kHigh;
  const std::uint64_t below = ~(low + 0x6060606060606060ull) & kHigh;  // under 0x20
  const std::uint64_t del = (low + 0x0101010101010101ull) & kHigh;     // 0x7F
  return (x & kHigh) | below | del;
}

// Whether the `length` bytes at `text` are all printable ASCII, read a word
// at a time: two overlapping words cover 8 to 16 bytes.
bool Printable(const unsigned char* text, std::size_t length) {
  if (length < 8) {
    for (std::size_t i = 0; i < length; ++i) {
      if (static_cast<unsigned char>(text[i] - 0x20) >= 0x5F) return false;
    }
    return true;
  }
  std::size_t i = 0;
  for (; i + 8 < length; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text + i, sizeof w);
    if (Unprintable(w) != 0) return false;
  }
  std::uint64_t w;
  std::memcpy(&w, text + length - 8, sizeof w);
  return Unprintable(w) == 0;
}

void Corner(Check& c, unsigned char cell, std::size_t column) {
  if (cell == kCorner || cell == kBlankCell) return;
  if (cell > 0x20 && cell < 0x7F) {
    Say(c, Severity::kWarning, column,
        "corner cell holds '%c'; the corners are not part of the board, and VelmoDB stores them as '*'", cell);
  } else {
    Say(c, Severity::kWarning, column,
        "corner cell holds byte 0x%02X; the corners are not part of the board, and VelmoDB stores them as '*'",
        unsigned{cell});
  }
}

// What VelmoDB takes from a valid line but stores otherwise than its author may think.
void CheckText(Check& c, int index, const unsigned char* text, std::size_t length) {
  const bool row = index < static_cast<int>(kBoardRows);
  const bool corners = row && (index == 0 || index == static_cast<int>(kBoardRows) - 1);
  if (corners) {
    const std::size_t warned = c.reporter.warnings;
    Corner(c, text[0], c.lead + 2);
    if (c.reporter.warnings == warned) Corner(c, text[kCells - 1], c.lead + 2 + kCells - 1);
  }
  // Most lines are printable ASCII through and through.
  if (Printable(text, length)) return;
  std::size_t i = 0;
  char where[16];
  if (row) {
    std::snprintf(where, sizeof where, "row %d", index + 1);
  } else {
    std::strcpy(where, "the category");
  }
  bool control = false;
  bool utf8 = false;
  for (; i < length; ++i) {
    const unsigned char b = text[i];
    if (corners && (i == 0 || i == kCells - 1)) continue;
    if (!control && (b < 0x20 || b == 0x7F)) {
      control = true;
      if (b == '\t') {
        Say(c, Severity::kWarning, c.lead + 2 + i,
            "a tab in %s is stored as a character of its own, which the handheld cannot show%s", where,
            row ? "; write '*' for a blank cell" : "");
      } else {
        Say(c, Severity::kWarning, c.lead + 2 + i,
            "control byte 0x%02X in %s is stored as it is; the handheld cannot show it", unsigned{b}, where);
      }
    }
    std::size_t size;
    if (!utf8 && b >= 0xC2 && DecodeUtf8(text + i, length - i, size) != kInvalidUtf8) {
      utf8 = true;
      Say(c, Severity::kWarning, c.lead + 2 + i,
          "'%.*s' is written in UTF-8, as %zu bytes, but the handheld shows one byte a cell in its own Latin "
          "character set, close to Windows-1252: it shows as %zu wrong characters; save the file as Windows-1252",
          static_cast<int>(size), reinterpret_cast<const char*>(text + i), size, size);
    }
  }
}

// A line VelmoDB takes as the next line of kind `index` of the puzzle.
void Accept(Check& c, int index, const char* text, std::size_t length) {
  Puzzle& p = c.p;
  if (p.arrived == 0) {
    p.start = c.line;
    if (index == Anchor(c)) p.damaged = false;
    if (c.anchor < 0 && !p.damaged) c.anchor = index;
    if (!p.damaged && c.havePattern && index != c.pattern[0] && c.conforming >= 2) {
      Say(c, Severity::kWarning, 0,
          "line kind %d starts a puzzle, but the puzzles before it start with kind %d: VelmoDB pairs this line with "
          "lines of the next puzzle (is a line written twice, or a line of kind %d left out?)",
          index + 1, c.pattern[0] + 1, c.pattern[0] + 1);
    }
    if (c.havePattern && index != c.pattern[0]) c.conforming = 0;
  } else if (c.firstError != 0 && p.damaged && index == Anchor(c)) {
    // Recovery: a damaged puzzle ends where the next one begins.
    StartOver(p);
    p.start = c.line;
  }
  p.linecheck[index] = 1;
  p.kindLine[index] = c.line;
  p.order[p.arrived++] = static_cast<unsigned char>(index);
  PlaceLine(p.record, index, text, length);
  CheckText(c, index, reinterpret_cast<const unsigned char*>(text), length);
  if (Complete(p.linecheck)) Finish(c);
}

void NotALineKind(Check& c, const char* text, std::size_t length) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (c.line == 1 && c.lead == 0 && length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    Say(c, Severity::kError, 1,
        "the file starts with a UTF-8 byte-order mark, which VelmoDB reads as text: save the file without it, "
        "as Windows-1252");
  } else if (first > 0x20 && first < 0x7F) {
    Say(c, Severity::kError, c.lead + 1, "'%c' is not a line kind: puzzle lines start with 1 to 5, comments with //",
        first);
  } else {
    Say(c, Severity::kError, c.lead + 1,
        "byte 0x%02X is not a line kind: puzzle lines start with 1 to 5, comments with //", unsigned{first});
  }
  c.p.damaged = true;
}

void WrongLength(Check& c, int index, std::size_t text) {
  if (index < static_cast<int>(kBoardRows)) {
    const std::size_t at = text < kCells ? text : kCells;
    Say(c, Severity::kError, c.lead + 2 + at,
        "row %d has %zu cells; a row needs exactly %zu (write a blank last cell as '*')", index + 1, text, kCells);
  } else {
    Say(c, Severity::kError, c.lead + 2 + kCategoryMax, "category has %zu characters; at most %zu", text,
        kCategoryMax);
  }
  // Recovery: the line stands for its kind, so the rest of its puzzle pairs as written.
  Puzzle& p = c.p;
  if (p.linecheck[index] && index == Anchor(c)) StartOver(p);
  p.damaged = true;
  if (p.linecheck[index]) return;
  if (p.arrived == 0) p.start = c.line;
  p.linecheck[index] = 1;
  p.kindLine[index] = c.line;
  p.order[p.arrived++] = static_cast<unsigned char>(index);
  if (Complete(p.linecheck)) Finish(c);
}

void Twice(Check& c, int index, const char* text, std::size_t length) {
  Puzzle& p = c.p;
  const bool anchor = index == Anchor(c);
  if (anchor && p.damaged && c.firstError != 0) {
    // Recovery: a damaged puzzle ends where the next one begins.
    StartOver(p);
    Accept(c, index, text, length);
    return;
  }
  if (anchor) {
    char lacking[32];
    Say(c, Severity::kError, c.lead + 1,
        "line kind %d came twice before its puzzle was complete (first on line %lu); the puzzle begun on line %lu "
        "lacks %s",
        index + 1, p.kindLine[index], p.start, Lacking(p, lacking));
    // Recovery: this line begins the next puzzle.
    StartOver(p);
    Accept(c, index, text, length);
    return;
  }
  Say(c, Severity::kError, c.lead + 1, "line kind %d came twice before its puzzle was complete (first on line %lu)",
      index + 1, p.kindLine[index]);
  p.damaged = true;
}

// What the last read of the source left: a line without its line feed, a
// Ctrl-Z with text after it, a puzzle not complete.
void CheckEnd(Check& c, std::FILE* in, const char* buffer, std::size_t taken, std::uint64_t start) {
  if (c.p.arrived > 0 && !c.p.damaged) {
    char lacking[32];
    SayAt(c, c.p.start, Severity::kWarning, "puzzle begun on line %lu is incomplete at the end: it lacks %s, so VelmoDB drops it",
          c.p.start, Lacking(c.p, lacking));
  }
  ++c.line;
  CheckSpace& s = c.space;
  // A Ctrl-Z as the file's last byte is the old end-of-file mark, and harmless.
  const bool ctrlZ = s.ctrlZ && (!s.ctrlZLast || std::fgetc(in) != EOF);
  c.shown = buffer;
  c.shownLength = taken;
  if (ctrlZ) {
    Say(c, Severity::kWarning, static_cast<std::size_t>(s.ctrlZAt - start) + 1,
        "a Ctrl-Z ends the text here: VelmoDB ignores everything after it");
    return;
  }
  if (taken > 0) {
    if (Trim(buffer, std::strlen(buffer)).length > 0) {
      Say(c, Severity::kWarning, 0, "the last line has no line feed, so VelmoDB ignores it: end it with a line feed");
    }
  }
}

}  // namespace

CheckResult CheckSource(std::FILE* in, const char* name, CheckSpace& space, Reporter& reporter) {
  TextReader& reader = space.reader;
  StartText(reader, in, OnDrop, &space);
  space.returnsHead = space.returnsTail = 0;
  space.returnsLost = false;
  space.ctrlZ = false;
  std::memset(space.slots, 0, sizeof space.slots);

  Check c{name, space, reporter, {}, 0, 0, 0, false, {}, false, 0, -1, 0, 0, nullptr, 0};
  char buffer[kBufferSize];
  bool cutBefore = false;
  unsigned long line = 0;
  for (;;) {
    const std::uint64_t start = reader.before + reader.pos;
    SourceLine l;
    const LineRead read = ReadSourceLine(reader, buffer, line, l);
    if (read == LineRead::kFailed) return {true, c.firstError};
    if (read == LineRead::kEnd) {
      c.line = line;
      if (l.taken == 0) buffer[0] = '\0';
      CheckEnd(c, in, buffer, l.taken, start);
      return {false, c.firstError};
    }
    const std::uint64_t end = reader.before + reader.pos;
    const std::size_t taken = l.taken;
    c.line = line;
    c.shown = l.text;
    c.shownLength = taken - (l.text[taken - 1] == '\n');

    if (taken == kLineMax && l.text[kLineMax - 1] != '\n') {
      if (!cutBefore) {
        Say(c, Severity::kWarning, 0,
            "line has more than %zu characters: VelmoDB cuts it after character %zu and reads the rest as line %lu",
            kLineMax - 1, kLineMax, line + 1);
      }
      cutBefore = true;
    } else {
      cutBefore = false;
    }

    std::size_t returns = 0;
    std::uint64_t firstReturn = 0;
    while (space.returnsHead < space.returnsTail && space.returns[space.returnsHead % kReturnsCapacity] < end) {
      const std::uint64_t at = space.returns[space.returnsHead++ % kReturnsCapacity];
      if (at < start) continue;
      if (returns++ == 0) firstReturn = at;
    }
    if (returns > 0) {
      const bool more = returns > 1 || space.returnsLost;
      space.returnsLost = false;
      Say(c, Severity::kWarning, static_cast<std::size_t>(firstReturn - start) + 1,
          "a carriage return without a line feed stood before this character%s and is dropped: lines end at line "
          "feeds only",
          more ? " (one of several on this line)" : "");
    }

    if (l.length < taken) {
      for (std::size_t i = l.length + 1; i < taken; ++i) {
        const char ch = l.text[i];
        if (ch != '\0' && ch != ' ' && ch != '\t' && ch != '\n') {
          Say(c, Severity::kWarning, l.length + 1,
              "a NUL byte ends this line's text here: VelmoDB ignores the rest of the line");
          break;
        }
      }
    }
    c.lead = l.lead;
    const char* text = l.text + l.lead;
    const std::size_t length = l.trimmed;
    int index = 0;
    switch (TestLine(text, length, c.p.linecheck, index)) {
      case LineVerdict::kSkip: break;
      case LineVerdict::kInvalidNumber: NotALineKind(c, text, length); break;
      case LineVerdict::kInvalidLength: WrongLength(c, index, length - 1); break;
      case LineVerdict::kDuplicate: Twice(c, index, text + 1, length - 1); break;
      case LineVerdict::kPuzzleLine: Accept(c, index, text + 1, length - 1); break;
    }
  }
}

}  // namespace velmo
