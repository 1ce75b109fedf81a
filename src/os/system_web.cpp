// The web build: the programs run in a browser or under Node.js, on an
// in-memory or the real file system, with arguments handed over as text.
#include "charset/charset.h"
#include "os/system.h"

namespace velmo {

void Arguments(int&, char**&) {}

std::FILE* OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }

void BinaryInput() {}

void BlockOutput() { std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16); }

// The web build has no signals.
void WritesFailRatherThanSignal() {}

std::FILE* TemporaryFile() { return std::tmpfile(); }

bool DescriptionBytes(const char* arg, char* name, std::size_t max, std::size_t& length) {
  // Text arrives here as UTF-8, as on Windows: stored as the handheld shows it.
  return Utf8ToWindows1252(arg, name, max, length);
}

}  // namespace velmo
