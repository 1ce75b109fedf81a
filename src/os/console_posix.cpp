#include "os/console.h"

namespace velmo {

// A terminal takes the bytes and shows them in its own character set.
bool ShowsCharacters(std::FILE*) { return false; }

bool PutText(std::FILE* stream, const char* text, std::size_t size, Charset) {
  return std::fwrite(text, 1, size, stream) == size;
}

// A terminal outlives the programs run in it.
void HoldOwnConsole() {}

}  // namespace velmo
