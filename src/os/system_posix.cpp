/*
 * The POSIX side of the system calls: arguments, names and streams are bytes already, so most
 * functions do nothing or pass straight to the C library.
 */
#include <csignal>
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

std::FILE* TemporaryFile() { return std::tmpfile(); }

bool DescriptionBytes(const char* arg, char* name, std::size_t max, std::size_t& length) {
  length = std::strlen(arg);
  // A description of exactly `max` bytes passes; no terminating zero is copied.
  if (length > max) return false;
  std::memcpy(name, arg, length);
  return true;
}

}  // namespace velmo
