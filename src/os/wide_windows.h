// UTF-8, the programs' encoding of names, to the wide characters of the
// Windows file functions. For the *_windows.cpp files alone.
#pragma once

#include <windows.h>

#include "os/safefile.h"

namespace velmo {

// False when `utf8` is not UTF-8 or does not fit `room` wide characters.
inline bool ToWide(const char* utf8, wchar_t* out, int room = static_cast<int>(kPathMax)) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out, room) > 0;
}

}  // namespace velmo
