// Saving a UTF-8 source as Windows-1252, the fix offered where a line's
// text is UTF-8: a fix to the whole file, so offered only where every line
// VelmoDB takes as it is still takes once the file is saved so.
#pragma once

#include <cstddef>
#include <cstdio>

#include "source/textreader.h"

namespace velmo {

// `length` bytes at `text` as saved in Windows-1252, in `out` (room for
// `length`): false where they are not UTF-8 whose every character that set
// has, or where saving changes none of them.
bool SavedAsWindows1252(const unsigned char* text, std::size_t length, char* out, std::size_t& saved);

// Whether the whole file `in`, read from its start with `scratch` and left
// where it was, can be saved as Windows-1252 without a line VelmoDB takes
// failing: a row of 14 bytes, some of them one UTF-8 character, would
// shrink below its 14 cells. A byte-order mark is left out. False where
// the input cannot be read again.
bool FileSavesAsWindows1252(std::FILE* in, TextReader& scratch);

}  // namespace velmo
