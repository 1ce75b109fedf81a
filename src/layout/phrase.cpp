/*
 * Turns one line of UTF-8 input into a drawn board with its category and phrase text, or into a
 * message that refuses it. The line is cut at its first '|', and each side is trimmed and
 * converted to Windows-1252 in the same scratch, `cells`, so the category is copied out before the
 * phrase overwrites it. The phrase's words then stay in that scratch as pointers and lengths: the
 * lengths choose the layout, the typed text is copied out, and only then are the words changed in
 * place for drawing.
 */
#include "layout/phrase.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "charset/charset.h"
#include "os/format.h"

namespace velmo {

namespace {

constexpr std::uint32_t kSoftHyphen = 0xAD;
constexpr unsigned char kNoBreakSpace = 0xA0;  // U+00A0, the same byte in Windows-1252

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

struct Span {
  const unsigned char* text;
  std::size_t length;
  std::size_t column;  // of text[0] in the line, from 1
};

// The column moves with the text: "  AB " from column 1 gives "AB" at column 3. Text that is all
// blanks ends with length 0.
Span Trim(const unsigned char* text, std::size_t length, std::size_t column) {
  while (length > 0 && IsBlank(text[0])) ++text, --length, ++column;
  while (length > 0 && IsBlank(text[length - 1])) --length;
  return {text, length, column};
}

// Returns kError in every case, so a caller can refuse in one statement; a message too long for
// its buffer is cut short.
VELMO_PRINTF(2, 3) PhraseVerdict Refuse(LaidOut& out, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(out.message, sizeof out.message, format, args);
  va_end(args);
  return PhraseVerdict::kError;
}

// The phrase alone lets tabs through, refuses '*' and drops soft hyphens.
enum class Side { kCategory, kPhrase };

// Converts `span` to Windows-1252 in `to`, a byte per character; blanks of
// the phrase are kept as they are, for the caller to split words at.
// Returns the bytes written, or -1 with the message set.
long Convert(const Span& span, Side side, unsigned char* to, LaidOut& out) {
  const char* where = side == Side::kCategory ? "category" : "phrase";
  long n = 0;
  for (std::size_t i = 0; i < span.length;) {
    // Printable ASCII, most of a phrase, stands for itself.
    const unsigned char b = span.text[i];
    // A '*' in the phrase fails this test on purpose, to be refused with its column further down.
    if (b >= 0x20 && b < 0x7F && !(b == '*' && side == Side::kPhrase)) {
      to[n++] = b;
      ++i;
      continue;
    }
    std::size_t size;
    const std::uint32_t code = DecodeUtf8(span.text + i, span.length - i, size);
    // Columns count bytes, not characters: after a two-byte letter at column 5 the next character
    // is at column 7.
    const std::size_t column = span.column + i;
    if (code == kInvalidUtf8) {
      Refuse(out, "invalid UTF-8 in the %s at column %zu (byte 0x%02X); save the file as UTF-8", where, column,
             unsigned{span.text[i]});
      return -1;
    }
    if (IsControl(code) && !(side == Side::kPhrase && code == '\t')) {
      Refuse(out, "control character U+%04X in the %s at column %zu", unsigned{code}, where, column);
      return -1;
    }
    if (side == Side::kPhrase && code == '*') {
      Refuse(out, "'*' in the phrase at column %zu: it stands for a blank cell; write a blank instead", column);
      return -1;
    }
    // Words are never split, so a soft hyphen has nothing to show.
    if (side == Side::kPhrase && code == kSoftHyphen) {
      i += size;
      continue;
    }
    const int byte = ToWindows1252(code);
    if (byte < 0) {
      Refuse(out,
             "'%.*s' (U+%04X) in the %s at column %zu has no cell on the handheld, which shows "
             "Windows-1252 characters only",
             static_cast<int>(size), reinterpret_cast<const char*>(span.text + i), unsigned{code}, where, column);
      return -1;
    }
    to[n++] = static_cast<unsigned char>(byte);
    i += size;
  }
  return n;
}

}  // namespace

PhraseVerdict ReadPhrase(const unsigned char* line, std::size_t length, LaidOut& out) {
  const Span whole = Trim(line, length, 1);
  if (whole.length == 0 || (whole.length >= 2 && whole.text[0] == '/' && whole.text[1] == '/')) {
    return PhraseVerdict::kSkip;
  }
  const auto* bar = static_cast<const unsigned char*>(std::memchr(whole.text, '|', whole.length));
  if (!bar) return Refuse(out, "no '|' between category and phrase: write CATEGORY | PHRASE");
  // Counted from `line`, not from the trimmed text, to keep columns true: in "A | B" the bar is at
  // index 2, so the text after it starts at column 4.
  const std::size_t barAt = static_cast<std::size_t>(bar - line);
  const Span category = Trim(line, barAt, 1);
  const Span phrase = Trim(bar + 1, length - barAt - 1, barAt + 2);

  unsigned char* const cells = out.cells;
  const long categoryLength = Convert(category, Side::kCategory, cells, out);
  if (categoryLength < 0) return PhraseVerdict::kError;
  // The limit is on characters, so it can be checked only after conversion, and must be before the
  // copy into `category`.
  if (static_cast<std::size_t>(categoryLength) > kCategoryMax) {
    return Refuse(out, "category has %ld characters; at most %zu", categoryLength, kCategoryMax);
  }
  std::memcpy(out.category, cells, static_cast<std::size_t>(categoryLength));
  out.categoryLength = static_cast<std::size_t>(categoryLength);

  if (phrase.length == 0) return Refuse(out, "the phrase after '|' is empty");
  const long converted = Convert(phrase, Side::kPhrase, cells, out);
  if (converted < 0) return PhraseVerdict::kError;
  // Soft hyphens and no-break spaces alone show nothing.
  bool shown = false;
  for (long i = 0; i < converted && !shown; ++i) shown = !IsBlank(cells[i]) && cells[i] != kNoBreakSpace;
  if (!shown) return Refuse(out, "the phrase after '|' is empty");

  // Split into words.
  unsigned char* starts[kMaxWords];
  std::size_t lengths[kMaxWords];
  std::size_t words = 0;
  std::size_t longest = 0;
  std::size_t total = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(converted);) {
    while (i < static_cast<std::size_t>(converted) && IsBlank(cells[i])) ++i;
    // A soft hyphen dropped after the last blank leaves that blank last.
    if (i == static_cast<std::size_t>(converted)) break;
    const std::size_t start = i;
    while (i < static_cast<std::size_t>(converted) && !IsBlank(cells[i])) ++i;
    const std::size_t word = i - start;
    // A no-break space counts here as part of its word, so the words it joins must fit one row
    // together.
    if (word > kCells) {
      return Refuse(out, "word %zu of the phrase has %zu characters; at most %zu fit a row", words + 1, word,
                    kCells);
    }
    // Words past the limit are still counted and measured, for the message, but not stored.
    if (words < kMaxWords) {
      starts[words] = cells + start;
      lengths[words] = word;
    }
    ++words;
    if (word > longest) longest = word;
    // Adds one blank between words: lengths 3 and 5 give 3, then 9.
    total += word + (total > 0 ? 1 : 0);
  }

  Layout layout;
  // The word count is tested first, so ChooseLayout never reads lengths that were not stored.
  if (words > kMaxWords || !ChooseLayout(lengths, words, layout)) {
    return Refuse(out, "does not fit on the board: %zu characters in the longest word, %zu in all", longest, total);
  }
  out.phraseLength = 0;
  // Must come before the loop below, which overwrites the typed letters in `cells`.
  for (std::size_t w = 0; w < words; ++w) {
    if (w > 0) out.phrase[out.phraseLength++] = ' ';
    std::memcpy(out.phrase + out.phraseLength, starts[w], lengths[w]);
    out.phraseLength += lengths[w];
  }
  for (std::size_t w = 0; w < words; ++w) {
    // A no-break space is a blank cell that keeps its two words in one row.
    for (std::size_t k = 0; k < lengths[w]; ++k) {
      starts[w][k] = starts[w][k] == kNoBreakSpace ? '*' : LowerWindows1252(starts[w][k]);
    }
  }
  DrawBoard(layout, starts, lengths, out.board);
  return PhraseVerdict::kPuzzle;
}

}  // namespace velmo
