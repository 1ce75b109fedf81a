// Text for a person: standard output and standard error carry bytes to a
// file or a pipe, and characters to a console that takes them (Windows'),
// so that names and sources read as typed whatever its code page.
#pragma once

#include <cstddef>
#include <cstdio>

namespace velmo {

// What a piece of text is written in: names and the command line in UTF-8,
// puzzle source in the handheld's Windows-1252.
enum class Charset : unsigned char { kUtf8, kWindows1252 };

// Whether text on `stream` goes to a console as characters. Where it does,
// each piece must be whole characters.
bool ShowsCharacters(std::FILE* stream);

// Writes `size` bytes of text in `charset` on `stream`: the bytes as they
// are, or their characters where ShowsCharacters. False where not all of
// it could be written.
bool PutText(std::FILE* stream, const char* text, std::size_t size, Charset charset);

// A program the system started in a console of its own (a file dropped on
// it) keeps the console open at its end until a key is pressed, and says
// so; elsewhere it does nothing. First thing in main.
void HoldOwnConsole();

}  // namespace velmo
