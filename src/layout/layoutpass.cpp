#include "layout/layoutpass.h"

#include <cerrno>
#include <cstring>

#include "cli/digits.h"
#include "cli/names.h"
#include "layout/phrase.h"
#include "os/console.h"
#include "source/record.h"

namespace velmo {

namespace {

// Takes the next line, without its LF or CR LF, into `line` (room for
// max + 1 bytes): at most `max` bytes of it, the rest skipped (`cut` is
// set). False at the end.
bool NextLine(PhraseLines& in, unsigned char* line, std::size_t max, std::size_t& length, bool& cut) {
  length = 0;
  cut = false;
  bool any = false;
  for (;;) {
    if (in.pos == in.len) {
      in.pos = 0;
      in.len = std::fread(in.block, 1, sizeof in.block, in.file);
      if (in.len == 0) {
        in.failed = std::ferror(in.file) != 0;
        break;
      }
    }
    any = true;
    const unsigned char* from = in.block + in.pos;
    const std::size_t left = in.len - in.pos;
    const auto* lf = static_cast<const unsigned char*>(std::memchr(from, '\n', left));
    const std::size_t take = lf ? static_cast<std::size_t>(lf - from) : left;
    // One byte more for the CR of a CR LF, which is no part of the line.
    const std::size_t room = max + 1 - length;
    std::memcpy(line + length, from, take < room ? take : room);
    if (take > room) cut = true;
    length += take < room ? take : room;
    in.pos += take + (lf ? 1 : 0);
    if (lf) break;
  }
  if (!cut && length > 0 && line[length - 1] == '\r') --length;
  if (length > max) {
    cut = true;
    length = max;
  }
  return any;
}

bool IsComment(const unsigned char* line, std::size_t length) {
  std::size_t i = 0;
  while (i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
  return length - i >= 2 && line[i] == '/' && line[i + 1] == '/';
}

// The input's name inside a comment line, where a long name keeps its end.
// `out` has room for kNameRoom bytes; returns how many it holds.
std::size_t CommentName(const char* name, char* out) {
  constexpr NameUse kUse = NameUse::kForeignComment;
  std::size_t start = std::strlen(name);
  std::size_t used = 0;
  while (start > 0 && used + EscapedWidth(static_cast<unsigned char>(name[start - 1]), kUse) <=
                          LayoutSpace::kNameRoom - 3) {
    used += EscapedWidth(static_cast<unsigned char>(name[--start]), kUse);
  }
  std::size_t n = 0;
  if (start > 0) {
    std::memcpy(out, "...", 3);
    n = 3;
  }
  for (const char* p = name + start; *p; ++p) n += EscapeByte(static_cast<unsigned char>(*p), kUse, out + n);
  return n;
}

// "NAME:LINE: error: " on the diagnostics, the name as messages give it.
void ErrorAt(std::FILE* diagnostics, const char* name, unsigned long number) {
  PrintName(diagnostics, name, NameUse::kMessage);
  std::fprintf(diagnostics, ":%lu: error: ", number);
}

// A laid-out puzzle goes out in one write, not one for each piece.
bool PutPuzzle(const LaidOut& p, const LayoutSpace& space, unsigned long line, bool first, std::FILE* out) {
  char text[1 + 3 + LayoutSpace::kNameRoom + 24 + kPhraseTextMax + 1 + kBoardRows * (kCells + 2) + kCategoryMax + 2];
  std::size_t n = 0;
  const auto put = [&](const char* bytes, std::size_t length) {
    std::memcpy(text + n, bytes, length);
    n += length;
  };
  if (!first) text[n++] = '\n';
  put(kPhraseNote, sizeof kPhraseNote - 1);
  put(space.name, space.nameLength);
  text[n++] = ':';
  char digits[kDigitsRoom];
  const char* const number = Decimal(digits + sizeof digits, line);
  put(number, static_cast<std::size_t>(digits + sizeof digits - number));
  put(": ", 2);
  put(p.phrase, p.phraseLength);
  text[n++] = '\n';
  for (std::size_t row = 0; row < kBoardRows; ++row) {
    text[n++] = static_cast<char>('1' + row);
    put(p.board[row], kCells);
    text[n++] = '\n';
  }
  text[n++] = '5';
  put(p.category, p.categoryLength);
  text[n++] = '\n';
  return PutText(out, text, n, Charset::kWindows1252);
}

}  // namespace

InputEnd LayOutInput(std::FILE* in, const char* name, LayoutSpace& space, LayoutRun& run, std::FILE* out,
                     std::FILE* diagnostics) {
  PhraseLines& lines = space.lines;
  lines.file = in;
  lines.pos = lines.len = 0;
  lines.failed = false;
  LaidOut& laid = space.laid;
  space.nameLength = CommentName(name, space.name);
  constexpr std::size_t kMark = LayoutSpace::kMark;
  unsigned long number = 0;
  std::size_t length;
  bool cut;
  while (!run.full && NextLine(lines, space.line, kPhraseLineMax + (number == 0 ? kMark : 0), length, cut)) {
    ++number;
    const unsigned char* text = space.line;
    if (number == 1) {
      if (length >= kMark && std::memcmp(text, "\xEF\xBB\xBF", kMark) == 0) {
        text += kMark, length -= kMark;
      } else if (length > kPhraseLineMax) {
        cut = true;
        length = kPhraseLineMax;
      }
    }
    if (cut) {
      if (!IsComment(text, length)) {
        ErrorAt(diagnostics, name, number);
        std::fprintf(diagnostics, "line is longer than %zu bytes\n", kPhraseLineMax);
        run.refused = true;
      }
      continue;
    }
    switch (ReadPhrase(text, length, laid)) {
      case PhraseVerdict::kSkip: continue;
      case PhraseVerdict::kError:
        ErrorAt(diagnostics, name, number);
        // It quotes the phrase, which is UTF-8.
        PutText(diagnostics, laid.message, std::strlen(laid.message), Charset::kUtf8);
        std::fputc('\n', diagnostics);
        run.refused = true;
        continue;
      case PhraseVerdict::kPuzzle: break;
    }
    if (run.puzzles == kMaxPuzzles) {
      ErrorAt(diagnostics, name, number);
      std::fprintf(diagnostics, "too many puzzles: a database holds at most %u; nothing more is read\n", kMaxPuzzles);
      run.refused = true;
      run.full = true;
      break;
    }
    const bool written = PutPuzzle(laid, space, number, run.puzzles == 0, out);
    ++run.puzzles;
    if (!written || std::ferror(out)) return InputEnd::kWriteFailed;
  }
  if (lines.failed) return InputEnd::kReadFailed;
  return InputEnd::kRead;
}

}  // namespace velmo
