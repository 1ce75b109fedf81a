/*
 * Translates between UTF-8 and Windows-1252, and tests or folds text in them. A strict decoder
 * yields one code point at a time; the UTF-8 test and the string conversion both walk their text
 * with it, stepping by the length it reports. One table for the bytes 0x80 to 0x9F serves both
 * directions, searched by code point or indexed by byte. Nothing is kept between calls.
 */
#include "charset/charset.h"

#include <cstring>

namespace velmo {

namespace {

// Windows-1252 0x80 to 0x9F; 0 where the byte is unassigned.
constexpr std::uint16_t kHighRow[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// Reads text[0] before looking at size, so size must be at least 1. On failure length stays 1. For
// E2 82 AC, code goes from 0x2 to 0x82 to 0x20AC.
std::uint32_t DecodeUtf8(const unsigned char* text, std::size_t size, std::size_t& length) {
  length = 1;
  const unsigned char lead = text[0];
  if (lead < 0x80) return lead;
  std::size_t need;
  std::uint32_t code;
  std::uint32_t least;
  // C0 and C1 could only begin overlong forms of ASCII, so they are no leads.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, code = lead & 0x07, least = 0x10000;
  } else {
    return kInvalidUtf8;
  }
  if (size <= need) return kInvalidUtf8;
  for (std::size_t i = 1; i <= need; ++i) {
    if (!IsContinuation(text[i])) return kInvalidUtf8;
    code = code << 6 | (text[i] & 0x3F);
  }
  // Overlong forms fall below least: E0 9F BF gives 0x7FF, under 0x800.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalidUtf8;
  length = need + 1;
  return code;
}

// Leaves out a character cut off at the end: in 61 E2 82 the lead E2 needs 3 bytes and has 2, so
// the result is 1. Malformed endings stay counted.
std::size_t WholeUtf8(const char* text, std::size_t size) {
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto c = static_cast<unsigned char>(text[size - back]);
    if (IsContinuation(c)) continue;
    const std::size_t need = c >= 0xF5 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    return need > back ? size - back : size;
  }
  return size;
}

bool IsUtf8BeyondAscii(const char* text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t size = std::strlen(text);
  bool beyond = false;
  for (std::size_t i = 0; i < size;) {
    std::size_t taken;
    if (DecodeUtf8(bytes + i, size - i, taken) == kInvalidUtf8) return false;
    beyond = beyond || taken > 1;
    i += taken;
  }
  return beyond;
}

int ToWindows1252(std::uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i) {
    if (kHighRow[i] != 0 && kHighRow[i] == code) return 0x80 + i;
  }
  return -1;
}

// An unassigned byte stands for itself: 0x81 gives U+0081.
std::uint32_t Windows1252Character(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const std::uint16_t code = kHighRow[byte - 0x80];
  return code != 0 ? code : byte;
}

unsigned char LowerWindows1252(unsigned char c) {
  // 0xD7 is the multiplication sign; adding 0x20 would make it the division sign.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // S with caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z with caron
    case 0x9F: return 0xFF;  // Y with diaeresis
    default: return c;
  }
}

// Writes no terminating zero. On false, out may already hold the characters before the refused
// one.
bool Utf8ToWindows1252(const char* text, char* out, std::size_t max, std::size_t& length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t size = std::strlen(text);
  length = 0;
  for (std::size_t i = 0; i < size;) {
    std::size_t taken;
    const std::uint32_t code = DecodeUtf8(bytes + i, size - i, taken);
    int byte = code == kInvalidUtf8 ? -1 : ToWindows1252(code);
    // Lets U+0081 through as byte 0x81, matching Windows1252Character, but not U+0080, whose byte
    // is the euro sign.
    if (byte < 0 && code >= 0x80 && code < 0xA0 && Windows1252Character(static_cast<unsigned char>(code)) == code) {
      byte = static_cast<int>(code);
    }
    if (byte < 0 || length == max) return false;
    out[length++] = static_cast<char>(byte);
    i += taken;
  }
  return true;
}

}  // namespace velmo
