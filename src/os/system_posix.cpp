#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/system.h"

namespace velmo {

void Arguments(int&, char**&) {}

std::FILE* OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }

void BinaryInput() {}

void BlockOutput() {}

void WritesFailRatherThanSignal() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// In TMPDIR where it is set, as users expect of temporary files (tmpfile
// itself always takes /tmp), else where tmpfile puts them; a name only for
// the instant before it is removed.
std::FILE* TemporaryFile() {
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) return std::tmpfile();
  char name[4096];
  if (std::snprintf(name, sizeof name, "%s/velmodb-XXXXXX", dir) >= static_cast<int>(sizeof name)) return nullptr;
  const int fd = mkstemp(name);
  if (fd < 0) return std::tmpfile();
  unlink(name);
  std::FILE* f = fdopen(fd, "w+b");
  if (!f) close(fd);
  return f;
}

bool DescriptionBytes(const char* arg, char* name, std::size_t max, std::size_t& length) {
  length = std::strlen(arg);
  // A description of exactly `max` bytes passes; no terminating zero is copied.
  if (length > max) return false;
  std::memcpy(name, arg, length);
  return true;
}

}  // namespace velmo
