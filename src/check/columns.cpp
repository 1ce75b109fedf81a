#include "check/columns.h"

#include <cstring>

#include "charset/charset.h"

namespace velmo {

namespace {

struct Range {
  std::uint32_t first, last;
};

// Marks drawn on the character before them, and characters of no width.
constexpr Range kZero[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF},
};

// East Asian wide and fullwidth characters.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool In(const Range (&table)[N], std::uint32_t code) {
  for (const Range& r : table) {
    if (code < r.first) return false;
    if (code <= r.last) return true;
  }
  return false;
}

}  // namespace

int CharWidth(std::uint32_t code) {
  if (code < 0x300) return 1;
  if (In(kZero, code)) return 0;
  return In(kWide, code) ? 2 : 1;
}

std::size_t DisplayColumn(const char* text, std::size_t length, std::size_t byte, bool utf8) {
  if (byte == 0) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t before = byte - 1;  // bytes before the column's own
  std::size_t column = 1;
  for (std::size_t i = 0; i < before;) {
    if (i >= length) return column + (before - i);
    const unsigned char b = bytes[i];
    if (b == '\t') {
      column = (column - 1) / 8 * 8 + 9;
      ++i;
      continue;
    }
    std::size_t size = 1;
    int width = 1;
    if (utf8 && b >= 0x80) {
      const std::uint32_t code = DecodeUtf8(bytes + i, length - i, size);
      if (code == kInvalidUtf8) {
        size = 1;
      } else {
        // A column inside a character is the character's.
        if (i + size > before) break;
        width = CharWidth(code);
      }
    }
    column += static_cast<std::size_t>(width);
    i += size;
  }
  return column;
}

bool IsUtf8Block(const unsigned char* bytes, std::size_t n) {
  std::size_t i = 0;
  // A character begun in the block before.
  while (i < n && i < 3 && (bytes[i] & 0xC0) == 0x80) ++i;
  while (i < n) {
    // ASCII, most of a source, 32 bytes at a time.
    if (i + 32 <= n) {
      std::uint64_t w[4];
      std::memcpy(w, bytes + i, sizeof w);
      if (((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) == 0) {
        i += 32;
        continue;
      }
    }
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    std::size_t size;
    if (DecodeUtf8(bytes + i, n - i, size) == kInvalidUtf8) {
      // A character the next block ends: its lead byte and what there is of it.
      const unsigned char lead = bytes[i];
      const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
      if (need == 0 || i + need <= n) return false;
      for (std::size_t k = i + 1; k < n; ++k) {
        if ((bytes[k] & 0xC0) != 0x80) return false;
      }
      return true;
    }
    i += size;
  }
  return true;
}

}  // namespace velmo
