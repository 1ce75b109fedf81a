#include "check/linechecks.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "charset/charset.h"
#include "check/saving.h"
#include "source/linetest.h"
#include "source/record.h"
#include "source/textreader.h"

namespace velmo {

namespace {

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
bool Printable(const unsigned char* text, std::size_t length) {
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

bool Unmarked(unsigned char cell) { return cell != kCorner && cell != kBlankCell; }

// Whether VelmoDB takes a mended line, `length` characters at `line`, as
// a puzzle line, its puzzle having the kinds `linecheck` marks.
bool Takes(const char* line, std::size_t length, const unsigned char* linecheck) {
  int index;
  return TestLine(line, length, linecheck, index) == LineVerdict::kPuzzleLine;
}

// Whether saving the whole file as Windows-1252, the fix for a line in
// UTF-8, leaves every line VelmoDB takes taken.
bool FileSaves(Voice& v) { return v.savesAs1252 && v.savesAs1252(v.context); }

// The bytes of a line that is not printable ASCII through and through: apart,
// since most lines are, and the common path stays short.
__attribute__((noinline, cold)) void CheckUnusualText(Voice& v, std::size_t lead, int index,
                                                      const unsigned char* text, std::size_t length) {
  // Saving as Windows-1252 shortens the text: a row no longer has its 14 cells.
  char line[kBufferSize] = {static_cast<char>('1' + index)};
  std::size_t saved;
  const unsigned char none[kKinds] = {};
  const bool mended =
      SavedAsWindows1252(text, length, line + 1, saved) && Takes(line, saved + 1, none) && FileSaves(v);
  const bool row = index < static_cast<int>(kBoardRows);
  const bool corners = row && (index == 0 || index == static_cast<int>(kBoardRows) - 1);
  std::size_t i = 0;
  // Put together by hand: a formatted print for every such line was a sixth
  // of the time the page took to check a source of many warnings.
  char where[16] = "the category";
  if (row) {
    std::memcpy(where, "row 1", sizeof "row 1");
    where[4] = static_cast<char>('1' + index);
  }
  bool control = false;
  bool utf8 = false;
  for (; i < length; ++i) {
    const unsigned char b = text[i];
    if (corners && (i == 0 || i == kCells - 1)) continue;
    if (!control && (b < 0x20 || b == 0x7F)) {
      control = true;
      if (b == '\t') {
        Say(v, Severity::kWarning, lead + 2 + i,
            "a tab in %s is stored as a character of its own, which the handheld cannot show%s", where,
            row ? "; write '*' for a blank cell" : "");
      } else {
        Say(v, Severity::kWarning, lead + 2 + i,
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
      // Quoted, a no-break space would read as a plain one.
      char quoted[32];
      if (code == 0xA0) std::snprintf(quoted, sizeof quoted, "U+00A0 (no-break space)");
      else std::snprintf(quoted, sizeof quoted, "'%.*s'", static_cast<int>(size), reinterpret_cast<const char*>(text + i));
      Say(v, Severity::kWarning, lead + 2 + i,
          "%s is written in UTF-8, as %zu bytes, but the handheld shows one byte a cell in its own Latin "
          "character set, close to Windows-1252: it shows as %zu wrong characters%s",
          quoted, size, size, mended ? "; save the file as Windows-1252" : "");
    }
  }
}

}  // namespace

namespace {

// Whether the `length` bytes at `text`, 16 readable, hold a '&': a
// category's, one lane, as Printable reads them.
bool HasAmpersand(const unsigned char* text, std::size_t length) {
#if defined(__SSE2__)
  if (length <= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('&'))));
    return (found & ((1u << length) - 1)) != 0;
  }
#endif
  return std::memchr(text, '&', length) != nullptr;
}

// What a spreadsheet or a web page leaves in a category VelmoDB takes: a
// column's separator first, or an HTML entity.
__attribute__((noinline, cold)) void SayExportedCategory(Voice& v, std::size_t lead, const unsigned char* text,
                                                         std::size_t length) {
  if (text[0] == ',' || text[0] == ';') {
    Say(v, Severity::kWarning, lead + 2,
        "the category begins with '%c', which VelmoDB stores as its first character; a spreadsheet puts one between "
        "the digit and the text where it saves them in two columns", text[0]);
    return;
  }
  static const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#39;", "&nbsp;"};
  static const char kMeant[] = "&<>\"'' ";
  for (std::size_t i = 0; i < length; ++i) {
    for (std::size_t e = 0; text[i] == '&' && e < sizeof kEntities / sizeof kEntities[0]; ++e) {
      const std::size_t n = std::strlen(kEntities[e]);
      if (n > length - i || std::memcmp(text + i, kEntities[e], n) != 0) continue;
      if (kMeant[e] == ' ') {
        Say(v, Severity::kWarning, lead + 2 + i, "'&nbsp;' is an HTML entity, which VelmoDB stores as its 6 "
            "characters, not as a space");
      } else {
        Say(v, Severity::kWarning, lead + 2 + i, "'%s' is an HTML entity, which VelmoDB stores as its %zu characters, "
            "not as '%c'", kEntities[e], n, kMeant[e]);
      }
      return;
    }
  }
}

}  // namespace

void CheckCategory(Voice& v, std::size_t lead, const unsigned char* text, std::size_t length) {
  if (length > 0 && (text[0] == ',' || text[0] == ';' || HasAmpersand(text, length))) {
    SayExportedCategory(v, lead, text, length);
  }
}

void CheckText(Voice& v, std::size_t lead, int index, const unsigned char* text, std::size_t length) {
  if (!Printable(text, length)) CheckUnusualText(v, lead, index, text, length);

}

std::size_t UnmarkedCorner(std::size_t lead, int index, const unsigned char* text, unsigned char& cell) {
  if (index != 0 && index != static_cast<int>(kBoardRows) - 1) return 0;
  if (Unmarked(text[0])) {
    cell = text[0];
    return lead + 2;
  }
  if (Unmarked(text[kCells - 1])) {
    cell = text[kCells - 1];
    return lead + 2 + kCells - 1;
  }
  return 0;
}

void SayCorner(Voice& v, std::size_t column, unsigned char cell) {
  if (cell > 0x20 && cell < 0x7F) {
    Say(v, Severity::kWarning, column,
        "corner cell holds '%c'; the corners are not part of the board, and VelmoDB stores them as '*'", cell);
  } else {
    Say(v, Severity::kWarning, column,
        "corner cell holds byte 0x%02X; the corners are not part of the board, and VelmoDB stores them as '*'",
        unsigned{cell});
  }
}

bool StartsWithByteOrderMark(const Voice& v, std::size_t lead, const char* text, std::size_t length) {
  return v.line == 1 && lead == 0 && length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
}

void SayByteOrderMark(Voice& v, const char* rest, std::size_t length, const unsigned char* linecheck) {
  const auto takes = [&](const char* line, std::size_t size) {
    int index;
    const LineVerdict verdict = linecheck ? TestLine(line, size, linecheck, index) : LineVerdict::kInvalidNumber;
    return verdict == LineVerdict::kSkip || verdict == LineVerdict::kPuzzleLine;
  };
  // The line as saved without the mark: in Windows-1252 where the whole file
  // saves so, else as it is, which leaves every other line as it is.
  char line[kBufferSize];
  std::size_t saved;
  const auto* text = reinterpret_cast<const unsigned char*>(rest);
  if (!SavedAsWindows1252(text, length, line, saved)) {
    std::memcpy(line, rest, length);
    saved = length;
  }
  const char* mend = "";
  const bool alone = takes(rest, length);
  if (takes(line, saved) && FileSaves(v)) mend = ": save the file without it, as Windows-1252";
  else if (alone) mend = ": save the file without it";
  // Saving as Windows-1252 changes the whole file, no edit of a line: the
  // fix is the mark's deletion, offered where the line is taken without it.
  const Fix fix = alone ? LineFix(v, 0, 3, "") : Fix{};
  SayFixed(v, fix, Severity::kError, 1, "the file starts with a UTF-8 byte-order mark, which VelmoDB reads as text%s",
           mend);
}

void SayNotALineKind(Voice& v, std::size_t lead, const char* text) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (first > 0x20 && first < 0x7F) {
    Say(v, Severity::kError, lead + 1, "'%c' is not a line kind: puzzle lines start with 1 to 5, comments with //",
        first);
  } else {
    Say(v, Severity::kError, lead + 1,
        "byte 0x%02X is not a line kind: puzzle lines start with 1 to 5, comments with //", unsigned{first});
  }
}

const char* WrongLengthMend(Voice& v, std::size_t lead, int index, std::size_t cells,
                            const unsigned char* linecheck, Fix& fix) {
  if (!linecheck || !v.shown || lead + 1 + cells > v.shownLength) return "";
  const char* const text = v.shown + lead;
  char line[kBufferSize];
  // A blank last cell that trimming took, written as '*'.
  const std::size_t end = lead + 1 + cells;
  if (index < static_cast<int>(kBoardRows) && cells + 1 == kCells && end < v.shownLength &&
      (v.shown[end] == ' ' || v.shown[end] == '\t')) {
    std::memcpy(line, text, cells + 1);
    line[cells + 1] = kCorner;
    if (Takes(line, cells + 2, linecheck)) {
      fix = LineFix(v, end, end + 1, "*");
      return " (write a blank last cell as '*')";
    }
  }
  // UTF-8 text that saved in Windows-1252 has a character a cell; saving
  // so changes the whole file, no edit of a line, so no fix carries it.
  line[0] = text[0];
  std::size_t saved;
  if (SavedAsWindows1252(reinterpret_cast<const unsigned char*>(text + 1), cells, line + 1, saved) &&
      Takes(line, saved + 1, linecheck) && FileSaves(v)) {
    return index < static_cast<int>(kBoardRows) ? " (its cells are written in UTF-8: save the file as Windows-1252)"
                                                 : " (its characters are written in UTF-8: save the file as Windows-1252)";
  }
  return "";
}

namespace {

// The characters of the `cells` bytes after the kind digit where they are
// UTF-8 holding more than ASCII, in a file that is UTF-8: the author counts
// those, VelmoDB the bytes. 0 for any other text.
std::size_t Utf8Characters(const Voice& v, std::size_t lead, std::size_t cells) {
  if (!v.utf8 || !v.shown || lead + 1 + cells > v.shownLength) return 0;
  const auto* text = reinterpret_cast<const unsigned char*>(v.shown + lead + 1);
  std::size_t characters = 0;
  for (std::size_t i = 0, size; i < cells; i += size, ++characters) {
    if (DecodeUtf8(text + i, cells - i, size) != kInvalidUtf8) continue;
    // A character cut where VelmoDB cut the line is one still.
    if (v.shownLength < kLineMax || text[i] < 0xC2 || cells - i >= 4) return 0;
    for (std::size_t j = i + 1; j < cells; ++j) {
      if ((text[j] & 0xC0) != 0x80) return 0;
    }
    size = cells - i;
  }
  return characters < cells ? characters : 0;
}

}  // namespace

void SayWrongLength(Voice& v, std::size_t lead, int index, std::size_t cells, const unsigned char* linecheck) {
  Fix fix{};
  const char* const mend = WrongLengthMend(v, lead, index, cells, linecheck, fix);
  const std::size_t characters = Utf8Characters(v, lead, cells);
  if (index < static_cast<int>(kBoardRows)) {
    const std::size_t at = cells < kCells ? cells : kCells;
    if (characters > 0) {
      SayFixed(v, fix, Severity::kError, lead + 2 + at,
          "row %d has %zu bytes (%zu characters in UTF-8); a row needs exactly %zu cells, a byte each%s", index + 1,
          cells, characters, kCells, mend);
    } else {
      SayFixed(v, fix, Severity::kError, lead + 2 + at, "row %d has %zu cells; a row needs exactly %zu%s", index + 1,
          cells, kCells, mend);
    }
  } else if (characters > 0) {
    SayFixed(v, fix, Severity::kError, lead + 2 + kCategoryMax,
        "category has %zu bytes (%zu characters in UTF-8); at most %zu, a byte each%s", cells, characters,
        kCategoryMax, mend);
  } else {
    SayFixed(v, fix, Severity::kError, lead + 2 + kCategoryMax, "category has %zu characters; at most %zu%s", cells,
        kCategoryMax, mend);
  }
}

}  // namespace velmo
