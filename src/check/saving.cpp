#include "check/saving.h"

#include <cstdint>
#include <cstring>

#include "charset/charset.h"
#include "source/cleanup.h"
#include "source/linetest.h"
#include "source/record.h"

namespace velmo {

bool SavedAsWindows1252(const unsigned char* text, std::size_t length, char* out, std::size_t& saved) {
  saved = 0;
  for (std::size_t i = 0; i < length;) {
    std::size_t size;
    const std::uint32_t code = DecodeUtf8(text + i, length - i, size);
    const int byte = code == kInvalidUtf8 ? -1 : ToWindows1252(code);
    if (byte < 0) return false;
    out[saved++] = static_cast<char>(byte);
    i += size;
  }
  return saved < length;
}

namespace {

// Whether one line, as VelmoDB reads it, is taken alike once saved: only
// text beyond ASCII changes, and only a row that fits now can be undone.
bool LineSaves(const char* text, std::size_t length) {
  const Trimmed t = Trim(text, length);
  const char* const line = text + t.lead;
  bool ascii = true;
  for (std::size_t i = 0; i < t.length && ascii; ++i) ascii = static_cast<unsigned char>(line[i]) < 0x80;
  if (ascii) return true;
  int index;
  const unsigned char none[5] = {};
  if (TestLine(line, t.length, none, index) == LineVerdict::kSkip) return true;
  char saved[kBufferSize];
  std::size_t size;
  if (!SavedAsWindows1252(reinterpret_cast<const unsigned char*>(line), t.length, saved, size)) return false;
  return !(line[0] >= '1' && line[0] < '1' + static_cast<int>(kBoardRows) && t.length == kCells + 1);
}

}  // namespace

bool FileSavesAsWindows1252(std::FILE* in, TextReader& scratch) {
  const long at = std::ftell(in);
  if (at < 0 || std::fseek(in, 0, SEEK_SET) != 0) return false;
  StartText(scratch, in);
  char buffer[kBufferSize];
  bool saves = true;
  bool first = true;
  for (;;) {
    std::size_t taken;
    const char* const text = TakeLine(scratch, buffer, taken);
    if (taken == 0) break;
    // A line cut at the read's limit is cut elsewhere once shorter.
    if (taken == kLineMax && text[kLineMax - 1] != '\n') saves = false;
    std::size_t length = 0;
    while (length < taken && text[length] != '\0' && text[length] != '\n') ++length;
    // The byte-order mark, which saving so leaves out.
    const std::size_t mark = first && length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    first = false;
    if (!LineSaves(text + mark, length - mark)) saves = false;
    if (!saves || scratch.eof) break;
  }
  saves = saves && !scratch.failed;
  return std::fseek(in, at, SEEK_SET) == 0 && saves;
}

}  // namespace velmo
