#include "check/checker.h"

#include <cstdarg>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "charset/charset.h"
#include "source/cleanup.h"
#include "source/linetest.h"
#include "source/puzzle.h"
#include "source/sourcepass.h"
#include "os/format.h"

namespace velmo {

namespace {

// Every puzzle line passes through the few functions marked so: they are
// inlined into the pass, which the compiler would otherwise not do for a
// function this big.
#define VELMO_HOT inline __attribute__((always_inline))

constexpr std::size_t kReturnsCapacity = sizeof(CheckSpace::returns) / sizeof(CheckSpace::returns[0]);
constexpr std::uint64_t kSeveral = 1ull << 63;  // marks a run of returns in the queue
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
  // A run of returns is one entry: they all stood before the same
  // character. Runs have characters between them, and a line holds at most
  // kLineMax, so one line's entries and a block's fit the queue.
  if (s.returnsTail > s.returnsHead) {
    std::uint64_t& last = s.returns[(s.returnsTail - 1) % kReturnsCapacity];
    if ((last & ~kSeveral) == at) {
      last |= kSeveral;
      return;
    }
  }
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
  unsigned char placeholder[5];  // the kind stands for a line of the wrong length
  unsigned long kindLine[5];     // where each kind arrived
  unsigned char order[5];        // the kinds in the order they arrived
  int arrived;
  int unknown;  // lines of no valid kind that took a place in it
  bool unknownFirst;
  unsigned char record[kRecordSize];
  unsigned long start;  // the line of its first line
  bool written;         // it begins where a written puzzle does: after a gap, or first in the file
  bool damaged;         // an erroneous line belongs to it: already reported
  // Once a gap has come inside it: where, and the written puzzle it began in.
  bool spans;
  unsigned long taken;  // its first line after the gap
  unsigned char blockCount[5];
};

// A written puzzle: the puzzle lines between two gaps (blank or comment lines).
struct Block {
  unsigned long start;
  unsigned char count[5];  // its lines of each kind
};

// VelmoDB completed a puzzle with lines after a gap. Whether that mixes two
// written puzzles shows at the next line (a gap there means a gap stood
// inside one puzzle), and once a gap closes a written puzzle of exactly
// five lines, one of each kind (the file separates its puzzles so).
struct Mix {
  bool pending;  // awaiting the next line
  bool suspect;  // ended inside a written puzzle
  unsigned long start;
  unsigned long taken;
  unsigned char blockCount[5];
};

// Stored puzzles whose kinds come in a rotation of the file's order, as when
// VelmoDB pairs lines of two puzzles written in that order; known for sure
// only when the rotation lasts to an incomplete puzzle at the end.
struct Rotation {
  bool active;
  int by;
  unsigned long start;  // the first puzzle so paired
  unsigned long taken;  // its first line of the next written puzzle
  unsigned char order[5];
};

struct Check {
  const char* name;
  CheckSpace& space;
  Reporter& reporter;
  Puzzle p{};
  unsigned long firstError{};
  unsigned long completed{};
  unsigned long stored{};  // records in the duplicate table
  // The last stored puzzle, copied after them, waits to be looked up there
  // until the next diagnostic or puzzle: its slot is fetched meanwhile.
  bool twicePending{};
  std::uint64_t twiceHash{};
  bool limitReported{};
  // Where written puzzles begin: after gaps, once the file separates its
  // puzzles so, and otherwise by the order of kinds its puzzles keep.
  bool seenLine{};  // a line of a puzzle has come
  bool gap{};       // a gap since the last line of a puzzle
  bool gapped{};    // a gap has come between lines of puzzles
  bool separates{};  // a gap closed a written puzzle of one line of each kind
  bool afterGap{};  // the line being checked begins a written puzzle
  Block block{};
  Mix mix{};
  bool outOfStep{};  // a mix was reported, and VelmoDB pairs out of step since
  unsigned char pattern[5]{};
  bool havePattern{};
  Rotation rotation{};
  bool firstSeen{};
  int firstKind{};  // the kind of the file's first puzzle line, -1 for one of none
  // The line being checked.
  unsigned long line{};
  std::size_t lead{};  // blanks before its text
  const char* shown{};
  std::size_t shownTaken{};  // its characters as read, a line feed included
};

void StartOver(Puzzle& p) { std::memset(&p, 0, sizeof p); }

int Lines(const Puzzle& p) { return p.arrived + p.unknown; }

// The kind that begins the file's puzzles, -1 while not known.
int Anchor(const Check& c) { return c.havePattern ? c.pattern[0] : c.firstSeen ? c.firstKind : -1; }

void ResolveTwice(Check& c);

VELMO_PRINTF(4, 5) void Say(Check& c, Severity severity, std::size_t column, const char* format, ...) {
  if (c.twicePending) ResolveTwice(c);
  const std::size_t length = c.shownTaken - (c.shownTaken > 0 && c.shown[c.shownTaken - 1] == '\n');
  const Place at{c.name, c.line, column, column > 0 ? c.shown : nullptr, length};
  std::va_list args;
  va_start(args, format);
  ReportList(c.reporter, at, severity, format, args);
  va_end(args);
  if (severity == Severity::kError && c.firstError == 0) c.firstError = c.line;
}

// A diagnostic about another line than the one being read.
VELMO_PRINTF(4, 5) void SayAt(Check& c, unsigned long line, Severity severity, const char* format, ...) {
  if (c.twicePending) ResolveTwice(c);
  const Place at{c.name, line, 0, nullptr, 0};
  std::va_list args;
  va_start(args, format);
  ReportList(c.reporter, at, severity, format, args);
  va_end(args);
}

// "kind 3", "kinds 3 and 5", "kinds 2, 3 and 5": the kinds set in `mask`, bit 0 for kind 1.
const char* Kinds(unsigned mask, char* out) {
  int kinds[5];
  int n = 0;
  for (int k = 0; k < 5; ++k) {
    if (mask & (1u << k)) kinds[n++] = k + 1;
  }
  char* at = out + std::sprintf(out, n == 1 ? "kind" : "kinds");
  for (int i = 0; i < n; ++i) {
    at += std::sprintf(at, "%s%d", i == 0 ? " " : i == n - 1 ? " and " : ", ", kinds[i]);
  }
  return out;
}

unsigned Missing(const unsigned char linecheck[5]) {
  unsigned mask = 0;
  for (int k = 0; k < 5; ++k) mask |= linecheck[k] ? 0u : 1u << k;
  return mask;
}

const char* Lacking(const Puzzle& p, char* out) { return Kinds(Missing(p.linecheck), out); }

// VelmoDB pairs lines of two written puzzles from the puzzle begun on
// `start` on: said once, where it begins.
void Mixed(Check& c, unsigned long start, unsigned long taken, unsigned missing, unsigned doubled) {
  char kinds[32];
  if (missing != 0 && doubled == 0) {
    SayAt(c, start, Severity::kWarning,
          "puzzle begun on line %lu lacks %s: VelmoDB completes it with line %lu of the next puzzle and pairs every "
          "puzzle after it out of step",
          start, Kinds(missing, kinds), taken);
  } else if (doubled != 0 && missing == 0) {
    SayAt(c, start, Severity::kWarning,
          "line %lu repeats %s of the puzzle before it: VelmoDB pairs it with lines of the next puzzle and every "
          "puzzle after it out of step",
          start, Kinds(doubled, kinds));
  } else {
    SayAt(c, start, Severity::kWarning,
          "puzzle begun on line %lu takes lines of two puzzles: VelmoDB completes it with line %lu, after a blank or "
          "comment line, and pairs every puzzle after it out of step",
          start, taken);
  }
  c.outOfStep = true;
}

void ReportMix(Check& c) {
  c.mix.suspect = false;
  if (c.outOfStep) return;
  unsigned missing = 0;
  unsigned doubled = 0;
  for (int k = 0; k < 5; ++k) {
    missing |= c.mix.blockCount[k] == 0 ? 1u << k : 0u;
    doubled |= c.mix.blockCount[k] > 1 ? 1u << k : 0u;
  }
  Mixed(c, c.mix.start, c.mix.taken, missing, doubled);
}

// How far `order` is rotated from `pattern`: 1 to 4, or 0 when it is none of those.
int RotationOf(const unsigned char pattern[5], const unsigned char order[5]) {
  for (int by = 1; by < 5; ++by) {
    bool same = true;
    for (int i = 0; i < 5 && same; ++i) same = order[i] == pattern[(i + by) % 5];
    if (same) return by;
  }
  return 0;
}

// The order of a stored puzzle, against the order the file keeps.
void Ordered(Check& c, const Puzzle& p) {
  Rotation& r = c.rotation;
  if (c.havePattern && !c.gapped) {
    if (r.active && std::memcmp(r.order, p.order, sizeof r.order) == 0) return;
    const int by = r.active ? 0 : RotationOf(c.pattern, p.order);
    if (by > 0) {
      r = {true, by, p.start, p.kindLine[c.pattern[0]], {}};
      std::memcpy(r.order, p.order, sizeof r.order);
      return;
    }
  }
  // The file's own order, or another its author chose.
  r.active = false;
  std::memcpy(c.pattern, p.order, sizeof c.pattern);
  c.havePattern = true;
}

// Two chains of words, so that one multiplication need not wait for the
// other; the last word overlaps the one before it to end with the record.
std::uint64_t Hash(const unsigned char* record) {
  static_assert(kRecordSize > 64 && kRecordSize <= 72 + 8, "eight words, then two that reach the end");
  const auto word = [record](std::size_t at) {
    std::uint64_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
  };
  const auto mix = [](std::uint64_t h, std::uint64_t v, std::uint64_t k) {
    h = (h ^ v) * k;
    return h ^ (h >> 29);
  };
  constexpr std::uint64_t kA = 0x9E3779B97F4A7C15ull, kB = 0xC2B2AE3D27D4EB4Full;
  std::uint64_t a = 1469598103934665603ull, b = 0x27D4EB2F165667C5ull;
  for (std::size_t i = 0; i < 64; i += 16) {
    a = mix(a, word(i), kA);
    b = mix(b, word(i + 8), kB);
  }
  a = mix(a, word(64), kA);
  b = mix(b, word(kRecordSize - 8), kB);
  const std::uint64_t h = a ^ (b * kA);
  return h ^ (h >> 32);
}

// Looks the waiting puzzle up in the table: a warning if it was there,
// else it joins the table.
void ResolveTwice(Check& c) {
  c.twicePending = false;
  CheckSpace& s = c.space;
  const unsigned char* record = s.records[c.stored];
  const std::uint64_t tag = c.twiceHash & 0xFFFFFFFF00000000ull;
  for (std::uint32_t slot = static_cast<std::uint32_t>(c.twiceHash) & kSlotMask;; slot = (slot + 1) & kSlotMask) {
    const std::uint64_t entry = s.slots[slot];
    const auto held = static_cast<std::uint32_t>(entry);
    if (held == 0) {
      s.slots[slot] = tag | ++c.stored;
      return;
    }
    if ((entry & 0xFFFFFFFF00000000ull) == tag && std::memcmp(s.records[held - 1], record, kRecordSize) == 0) {
      SayAt(c, s.firstLines[c.stored], Severity::kWarning,
            "this puzzle is the same as the one begun on line %lu, as stored (letters lowered, corners marked)",
            s.firstLines[held - 1]);
      return;
    }
  }
}

// A stored puzzle that is the same as one before it draws a warning. The
// table is too big for the cache, so the lookup waits for the next puzzle
// or diagnostic, which comes after the warning it may give.
void CheckTwice(Check& c) {
  if (c.twicePending) ResolveTwice(c);
  CheckSpace& s = c.space;
  CopyRecord(s.records[c.stored], c.p.record);
  s.firstLines[c.stored] = c.p.start;
  c.twiceHash = Hash(c.p.record);
  c.twicePending = true;
  __builtin_prefetch(&s.slots[static_cast<std::uint32_t>(c.twiceHash) & kSlotMask]);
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

// Whether the `length` bytes at `text` are all printable ASCII. A puzzle
// line's text (at most 16 bytes, with 16 readable) is one lane; longer text
// is read a word at a time, two overlapping words covering 8 to 16 bytes.
VELMO_HOT bool Printable(const unsigned char* text, std::size_t length) {
#if defined(__SSE2__)
  if (length <= 16) {
    // Signed, bytes from 0x80 up fall below ' ' too.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
    return (static_cast<std::uint32_t>(_mm_movemask_epi8(bad)) & ((1u << length) - 1)) == 0;
  }
#endif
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

bool Unmarked(unsigned char cell) { return cell != kCorner && cell != kBlankCell; }

// The bytes of a line that is not printable ASCII through and through: apart,
// since most lines are, and the common path stays short.
__attribute__((noinline, cold)) void CheckUnusualText(Check& c, int index, const unsigned char* text,
                                                      std::size_t length) {
  const bool row = index < static_cast<int>(kBoardRows);
  const bool corners = row && (index == 0 || index == static_cast<int>(kBoardRows) - 1);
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
    // Only where the author meant a character the handheld has: other bytes
    // that happen to decode are Windows-1252 text as it should be.
    std::uint32_t code;
    if (!utf8 && b >= 0xC2 && (code = DecodeUtf8(text + i, length - i, size)) != kInvalidUtf8 &&
        ToWindows1252(code) >= 0x80) {
      utf8 = true;
      Say(c, Severity::kWarning, c.lead + 2 + i,
          "'%.*s' is written in UTF-8, as %zu bytes, but the handheld shows one byte a cell in its own Latin "
          "character set, close to Windows-1252: it shows as %zu wrong characters; save the file as Windows-1252",
          static_cast<int>(size), reinterpret_cast<const char*>(text + i), size, size);
    }
  }
}

// What VelmoDB takes from a valid line but stores otherwise than its author
// may think. `text` is a row's or a category's, with 16 readable bytes.
VELMO_HOT void CheckText(Check& c, int index, const unsigned char* text, std::size_t length) {
  if ((index == 0 || index == static_cast<int>(kBoardRows) - 1) && (Unmarked(text[0]) || Unmarked(text[kCells - 1]))) {
    const std::size_t warned = c.reporter.warnings;
    Corner(c, text[0], c.lead + 2);
    if (c.reporter.warnings == warned) Corner(c, text[kCells - 1], c.lead + 2 + kCells - 1);
  }
  if (!Printable(text, length)) CheckUnusualText(c, index, text, length);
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
    if (p.spans) {
      // The first of a run is the one to name.
      if (!c.mix.suspect && !c.outOfStep) {
        c.mix = {true, false, p.start, p.taken, {}};
        std::memcpy(c.mix.blockCount, p.blockCount, sizeof c.mix.blockCount);
      }
    } else {
      Ordered(c, p);
    }
    if (c.completed <= kMaxPuzzles) {
      MarkCorners(p.record);
      CheckTwice(c);
    }
  }
  StartOver(p);
}

void CloseBlock(Check& c) {
  bool one = true;
  for (unsigned char n : c.block.count) one = one && n == 1;
  c.separates = c.separates || one;
}

// Every line of a puzzle, valid or not, comes here first: gaps before it
// end written puzzles. True when the recovery dropped the puzzle being collected.
bool NextLine(Check& c) {
  if (c.mix.pending) {
    c.mix.pending = false;
    c.mix.suspect = !c.gap;
  }
  if (c.gap) CloseBlock(c);
  if (c.mix.suspect && c.separates) ReportMix(c);
  c.afterGap = c.gap || !c.seenLine;
  if (!c.seenLine) {
    c.seenLine = true;
    c.block.start = c.line;
  }
  if (!c.gap) return false;
  c.gap = false;
  c.gapped = true;
  c.block.start = c.line;
  Puzzle& p = c.p;
  const bool dropped = Lines(p) > 0 && p.damaged;
  if (Lines(p) == 0 || p.damaged) {
    // Recovery: a damaged puzzle ends with its written puzzle.
    StartOver(p);
    c.outOfStep = false;
  } else if (!p.spans) {
    p.spans = true;
    p.taken = c.line;
    std::memcpy(p.blockCount, c.block.count, sizeof p.blockCount);
  }
  std::memset(c.block.count, 0, sizeof c.block.count);
  return dropped;
}

// A line that stands for kind `index` of the puzzle; `text` null for one of
// the wrong length.
VELMO_HOT void Take(Check& c, int index, const char* text, std::size_t length) {
  Puzzle& p = c.p;
  if (Lines(p) == 0) {
    p.start = c.line;
    p.written = c.afterGap;
  }
  if (!c.firstSeen) {
    c.firstSeen = true;
    c.firstKind = index;
  }
  if (!p.linecheck[index]) {
    p.linecheck[index] = 1;
    p.order[p.arrived++] = static_cast<unsigned char>(index);
  }
  p.kindLine[index] = c.line;
  if (c.block.count[index] < 255) ++c.block.count[index];
  if (text) PlaceLine(p.record, index, text, length);
  if (Complete(p.linecheck)) Finish(c);
}

// Recovery: whether a line of kind `index` begins the next puzzle rather
// than belonging to the damaged one being collected.
VELMO_HOT bool BeginsAnew(const Check& c, int index) {
  const Puzzle& p = c.p;
  if (!p.damaged || Lines(p) == 0) return false;
  if (index < 0) return Lines(p) >= 5;
  if (p.linecheck[index] || index == Anchor(c)) return true;
  // Five lines in all, the first of no valid kind: that one stood for the
  // kind that begins the file's puzzles.
  return Lines(p) >= 5 && Anchor(c) < 0 && p.unknownFirst;
}

// A line VelmoDB takes as the next line of kind `index` of the puzzle.
VELMO_HOT void Accept(Check& c, int index, const char* text, std::size_t length) {
  if (BeginsAnew(c, index)) StartOver(c.p);
  Take(c, index, text, length);
  CheckText(c, index, reinterpret_cast<const unsigned char*>(text), length);
}

// A mistyped puzzle line is shaped like one: a row's length, or a digit and
// a category. Other text (a title, a note, a lone digit) belongs to no puzzle.
bool ShapedLikePuzzleLine(const char* text, std::size_t length) {
  return length == kCells + 1 || (length >= 2 && length <= kCategoryMax + 1 && text[0] >= '0' && text[0] <= '9');
}

void NotALineKind(Check& c, const char* text, std::size_t length) {
  const auto first = static_cast<unsigned char>(text[0]);
  const bool bom = c.line == 1 && c.lead == 0 && length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
  if (bom) {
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
  // Recovery: a mistyped line takes the place of the kind it lacks.
  if (!bom && !ShapedLikePuzzleLine(text, length)) return;
  Puzzle& p = c.p;
  if (!c.firstSeen) c.firstKind = -1;
  if (BeginsAnew(c, -1)) StartOver(p);
  if (Lines(p) == 0) {
    p.start = c.line;
    p.written = c.afterGap;
    p.unknownFirst = true;
  }
  c.firstSeen = true;
  p.damaged = true;
  ++p.unknown;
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
  // Recovery: the line stands for its kind, so the rest of its puzzle pairs
  // as written, until a line of its kind of the right length comes.
  Puzzle& p = c.p;
  if (p.linecheck[index]) {
    if (!p.damaged && index != Anchor(c) && !c.afterGap) {
      p.damaged = true;  // a line of a kind the puzzle has: one too many
      return;
    }
    StartOver(p);
  } else if (BeginsAnew(c, index)) {
    StartOver(p);
  }
  p.damaged = true;
  p.placeholder[index] = 1;
  Take(c, index, nullptr, 0);
}

void Twice(Check& c, int index, const char* text, std::size_t length) {
  Puzzle& p = c.p;
  if (p.placeholder[index]) {
    // Recovery: the right line of a kind after a wrong one takes its place.
    p.placeholder[index] = 0;
    Take(c, index, text, length);
    CheckText(c, index, reinterpret_cast<const unsigned char*>(text), length);
    return;
  }
  if (p.damaged) {
    // Recovery: a damaged puzzle ends before a kind it has.
    StartOver(p);
    Accept(c, index, text, length);
    return;
  }
  if (index == Anchor(c) || c.afterGap) {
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
  // A puzzle with a gap inside that ends with the file mixes nothing.
  c.mix.pending = false;
  CloseBlock(c);
  if (c.mix.suspect && c.separates) ReportMix(c);
  const Puzzle& p = c.p;
  const Rotation& r = c.rotation;
  if (Lines(p) > 0 && !p.damaged && !c.outOfStep) {
    if (r.active && std::memcmp(p.order, r.order, static_cast<std::size_t>(p.arrived)) == 0) {
      // Paired out of step from the first rotated puzzle on: a line left
      // out of the puzzle there, or written twice just before it.
      unsigned kinds = 0;
      for (int i = 0; i < 5; ++i) {
        if (r.by <= 2 ? i < r.by : i >= r.by) kinds |= 1u << c.pattern[i];
      }
      Mixed(c, r.start, r.taken, r.by <= 2 ? kinds : 0, r.by <= 2 ? 0 : kinds);
    } else {
      char lacking[32];
      // Where neither gaps nor an order of kinds tell where puzzles begin,
      // the line left out may be in any puzzle before.
      const bool told = p.written || (c.havePattern && p.order[0] == c.pattern[0]);
      SayAt(c, p.start, Severity::kWarning, "puzzle begun on line %lu is incomplete at the end: it lacks %s, so VelmoDB drops it%s",
            p.start, Lacking(p, lacking),
            told ? ""
                 : " (or a line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of "
                   "different puzzles from there on: blank lines between puzzles show where)");
    }
  }
  ++c.line;
  CheckSpace& s = c.space;
  // A Ctrl-Z as the file's last byte is the old end-of-file mark, and harmless.
  const bool ctrlZ = s.ctrlZ && (!s.ctrlZLast || std::fgetc(in) != EOF);
  c.shown = buffer;
  c.shownTaken = taken;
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

// The lone carriage returns the reader dropped from the line just read,
// which ends at text offset `end` and took `taken` characters: one
// warning, at the first.
void ReportReturns(Check& c, std::uint64_t end, std::size_t taken) {
  CheckSpace& space = c.space;
  const std::uint64_t start = end - taken;
  std::size_t returns = 0;
  std::uint64_t firstReturn = 0;
  while (space.returnsHead < space.returnsTail &&
         (space.returns[space.returnsHead % kReturnsCapacity] & ~kSeveral) < end) {
    const std::uint64_t entry = space.returns[space.returnsHead++ % kReturnsCapacity];
    const std::uint64_t at = entry & ~kSeveral;
    if (at < start) continue;
    if (returns == 0) firstReturn = at;
    returns += (entry & kSeveral) ? 2 : 1;
  }
  if (returns == 0) return;
  const bool more = returns > 1 || space.returnsLost;
  space.returnsLost = false;
  Say(c, Severity::kWarning, static_cast<std::size_t>(firstReturn - start) + 1,
      "a carriage return without a line feed stood before this character%s and is dropped: lines end at line "
      "feeds only",
      more ? " (one of several on this line)" : "");
}

// Empties the duplicate table. A small source leaves few slots behind, and
// clearing those is much cheaper than the whole megabyte.
void ClearSlots(CheckSpace& s) {
  constexpr std::uint32_t kFew = 1024;
  if (s.filled > kFew) {
    std::memset(s.slots, 0, sizeof s.slots);
    return;
  }
  for (std::uint32_t i = 0; i < s.filled; ++i) {
    const std::uint64_t hash = Hash(s.records[i]);
    std::uint32_t slot = static_cast<std::uint32_t>(hash) & kSlotMask;
    while (static_cast<std::uint32_t>(s.slots[slot]) != i + 1) slot = (slot + 1) & kSlotMask;
    s.slots[slot] = 0;
  }
}

// The pass's end, wherever it comes: the waiting lookup done, and the
// table's fill noted for the next pass.
CheckResult Finish(Check& c, bool readFailed) {
  if (c.twicePending) ResolveTwice(c);
  c.space.filled = static_cast<std::uint32_t>(c.stored);
  return {readFailed, c.firstError};
}

}  // namespace

CheckResult CheckSource(std::FILE* in, const char* name, CheckSpace& space, Reporter& reporter) {
  TextReader& reader = space.reader;
  StartText(reader, in, OnDrop, &space);
  space.returnsHead = space.returnsTail = 0;
  space.returnsLost = false;
  space.ctrlZ = false;
  ClearSlots(space);

  Check c{.name = name, .space = space, .reporter = reporter};
  char buffer[kBufferSize];
  bool cutBefore = false;
  unsigned long line = 0;
  for (;;) {
    SourceLine l;
    const LineRead read = ReadSourceLine(reader, buffer, line, l);
    if (read == LineRead::kFailed) return Finish(c, true);
    if (read == LineRead::kEnd) {
      c.line = line;
      if (l.taken == 0) buffer[0] = '\0';
      // The text's offset where the line began: before the characters it took.
      CheckEnd(c, in, buffer, l.taken, TextOffset(reader) - l.taken);
      return Finish(c, false);
    }
    const std::size_t taken = l.taken;
    c.line = line;
    c.shown = l.text;
    c.shownTaken = taken;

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

    if (space.returnsHead < space.returnsTail) ReportReturns(c, TextOffset(reader), taken);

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
    LineVerdict verdict = TestLine(text, length, c.p.linecheck, index);
    if (verdict == LineVerdict::kSkip) {
      c.gap = c.seenLine;
      continue;
    }
    if (NextLine(c)) verdict = TestLine(text, length, c.p.linecheck, index);
    switch (verdict) {
      case LineVerdict::kSkip: break;
      case LineVerdict::kInvalidNumber: NotALineKind(c, text, length); break;
      case LineVerdict::kInvalidLength: WrongLength(c, index, length - 1); break;
      case LineVerdict::kDuplicate: Twice(c, index, text + 1, length - 1); break;
      case LineVerdict::kPuzzleLine: Accept(c, index, text + 1, length - 1); break;
    }
  }
}

}  // namespace velmo
