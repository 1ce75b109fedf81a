#include "layout/layoutpass.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "layout/phrase.h"
#include "source/record.h"

namespace velmo {

namespace {

constexpr std::size_t kBlock = 1 << 15;

struct Lines {
  std::FILE* file;
  std::size_t pos;
  std::size_t len;
  bool failed;
  unsigned char block[kBlock];
};

// Takes the next line, without its LF or CR LF, into `line` (room for
// max + 1 bytes): at most `max` bytes of it, the rest skipped (`cut` is
// set). False at the end.
bool NextLine(Lines& in, unsigned char* line, std::size_t max, std::size_t& length, bool& cut) {
  length = 0;
  cut = false;
  bool any = false;
  for (;;) {
    if (in.pos == in.len) {
      in.pos = 0;
      in.len = std::fread(in.block, 1, kBlock, in.file);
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

// The input's name inside a comment line: bytes that could end, cut or
// garble the line are escaped, and a long name keeps its end.
void PutName(const char* name, std::FILE* out) {
  constexpr std::size_t kRoom = 120;
  auto width = [](unsigned char c) -> std::size_t {
    return c < 0x20 || c >= 0x7F ? 4 : c == '\\' ? 2 : 1;
  };
  std::size_t start = std::strlen(name);
  std::size_t used = 0;
  while (start > 0 && used + width(static_cast<unsigned char>(name[start - 1])) <= kRoom) {
    used += width(static_cast<unsigned char>(name[--start]));
  }
  if (start > 0) std::fputs("...", out);
  for (const char* p = name + start; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (width(c) == 4) {
      std::fprintf(out, "\\x%02X", unsigned{c});
    } else {
      if (c == '\\') std::fputc('\\', out);
      std::fputc(c, out);
    }
  }
}

void PutPuzzle(const LaidOut& p, const char* name, unsigned long line, bool first, std::FILE* out) {
  if (!first) std::fputc('\n', out);
  std::fputs("// ", out);
  PutName(name, out);
  std::fprintf(out, ":%lu: ", line);
  std::fwrite(p.phrase, 1, p.phraseLength, out);
  std::fputc('\n', out);
  for (std::size_t row = 0; row < kBoardRows; ++row) {
    std::fputc(static_cast<int>('1' + row), out);
    std::fwrite(p.board[row], 1, kCells, out);
    std::fputc('\n', out);
  }
  std::fputc('5', out);
  std::fwrite(p.category, 1, p.categoryLength, out);
  std::fputc('\n', out);
}

}  // namespace

InputEnd LayOutInput(std::FILE* in, const char* name, LayoutRun& run, std::FILE* out, std::FILE* diagnostics) {
  // The block is read before it is used: zeroing its 32 KiB would cost a
  // small input more than its own work.
  std::unique_ptr<Lines> lines(new Lines);
  lines->file = in;
  lines->pos = lines->len = 0;
  lines->failed = false;
  auto laid = std::make_unique<LaidOut>();
  // The first line may start with a byte order mark, which is no part of
  // its text and does not count toward the limit.
  constexpr std::size_t kMark = 3;
  auto line = std::make_unique<unsigned char[]>(kPhraseLineMax + kMark + 1);
  unsigned long number = 0;
  std::size_t length;
  bool cut;
  while (!run.full && NextLine(*lines, line.get(), kPhraseLineMax + (number == 0 ? kMark : 0), length, cut)) {
    ++number;
    const unsigned char* text = line.get();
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
        std::fprintf(diagnostics, "%s:%lu: error: line is longer than %zu bytes\n", name, number, kPhraseLineMax);
        run.refused = true;
      }
      continue;
    }
    switch (ReadPhrase(text, length, *laid)) {
      case PhraseVerdict::kSkip: continue;
      case PhraseVerdict::kError:
        std::fprintf(diagnostics, "%s:%lu: error: %s\n", name, number, laid->message);
        run.refused = true;
        continue;
      case PhraseVerdict::kPuzzle: break;
    }
    if (run.puzzles == kMaxPuzzles) {
      std::fprintf(diagnostics, "%s:%lu: error: too many puzzles: a database holds at most %u; nothing more is read\n",
                   name, number, kMaxPuzzles);
      run.refused = true;
      run.full = true;
      break;
    }
    PutPuzzle(*laid, name, number, run.puzzles == 0, out);
    ++run.puzzles;
    if (std::ferror(out)) return InputEnd::kWriteFailed;
  }
  if (lines->failed) return InputEnd::kReadFailed;
  return InputEnd::kRead;
}

}  // namespace velmo
