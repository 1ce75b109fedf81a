// The web build: the programs run in a browser or under Node.js, on an
// in-memory or the real file system, with arguments handed over as text.
#include "charset/charset.h"
#include "os/system.h"

namespace velmo {

void Arguments(int&, char**&) {}

std::FILE* OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }

void BinaryInput() {}

// The C library sizes a buffer it is not given at 1 KB whatever it is asked
// for: a buffer of the run's own, which must outlive main for the flush at
// exit.
void BlockOutput() {
  static char block[1 << 16];
  std::setvbuf(stdout, block, _IOFBF, sizeof block);
}

// The web build has no signals.
void WritesFailRatherThanSignal() {}

std::FILE* TemporaryFile() { return std::tmpfile(); }

bool DescriptionBytes(const char* arg, char* name, std::size_t max, std::size_t& length) {
  // Text arrives here as UTF-8, as on Windows: stored as the handheld shows it.
  return Utf8ToWindows1252(arg, name, max, length);
}

}  // namespace velmo
