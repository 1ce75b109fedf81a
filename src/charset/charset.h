// The handheld's character set: one byte a cell, Windows-1252, taken from
// UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmo {

constexpr std::uint32_t kInvalidUtf8 = 0xFFFFFFFF;

// Decodes the UTF-8 character at `text` (`size` > 0 bytes available) and sets
// `length` to the bytes it takes. Overlong forms, surrogates and values past
// U+10FFFF are invalid: kInvalidUtf8 with `length` 1.
std::uint32_t DecodeUtf8(const unsigned char* text, std::size_t size, std::size_t& length);

// How many of the `size` bytes of UTF-8 at `text` end where a character
// ends: all but a character cut short at the end (at most 3 bytes), which
// a writer keeps for the next piece.
std::size_t WholeUtf8(const char* text, std::size_t size);

// Whether `text` is valid UTF-8 with a character beyond ASCII: a name the
// handheld, which shows a byte a cell, shows as other letters.
bool IsUtf8BeyondAscii(const char* text);

// The Windows-1252 byte of `code`, or -1 where the set has none.
int ToWindows1252(std::uint32_t code);

// The character a byte is read as where bytes become text and back (a name
// given as UTF-8, the page): Windows-1252's, and for the five bytes the set
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) the C1 control of the same
// value, as Windows and browsers read them, so that every byte comes back.
std::uint32_t Windows1252Character(unsigned char byte);

// C0 and C1 controls and DEL: nothing a cell or a category can show.
constexpr bool IsControl(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// UTF-8 `text` as bytes in `out` (room for `max`), each character the byte
// Windows1252Character reads as it. False for invalid UTF-8, a character no
// byte is read as, or more than `max` bytes.
bool Utf8ToWindows1252(const char* text, char* out, std::size_t max, std::size_t& length);

// The lower-case form of a Windows-1252 byte; bytes without one stay.
unsigned char LowerWindows1252(unsigned char c);

}  // namespace velmo
