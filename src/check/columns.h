// Columns as editors count them: from 1; a tab advances to the next
// multiple of 8; in a file that is UTF-8, a character counts as its width
// on the screen (a combining mark 0, an East Asian wide one 2); otherwise a
// byte is a column.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmo {

// The columns the character `code` takes on the screen.
int CharWidth(std::uint32_t code);

// The column of byte column `byte` (from 1) of the `length` bytes at
// `text`; past their end a byte is a column.
std::size_t DisplayColumn(const char* text, std::size_t length, std::size_t byte, bool utf8);

// Whether the `n` bytes at `bytes` are UTF-8, a character cut at either
// end allowed, since a file is read a block at a time.
bool IsUtf8Block(const unsigned char* bytes, std::size_t n);

}  // namespace velmo
