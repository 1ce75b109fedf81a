#include <sys/types.h>

#include <cerrno>
#include <new>

#include "os/bytestream.h"

namespace velmo {

std::FILE* ReadingBytes(const char* data, std::size_t size) {
  // Read only: the bytes are never written through it.
  return fmemopen(const_cast<char*>(data), size, "rb");
}

namespace {

ssize_t Append(void* cookie, const char* bytes, std::size_t n) {
  try {
    static_cast<std::string*>(cookie)->append(bytes, n);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return -1;
  }
  return static_cast<ssize_t>(n);
}

}  // namespace

// Straight into the string, which a caller reuses: no buffer of the
// stream's own grows and is copied for each pass.
std::FILE* AppendingTo(std::string& to) {
  return fopencookie(&to, "wb", cookie_io_functions_t{nullptr, Append, nullptr, nullptr});
}

bool FinishAppending(std::FILE* stream, std::string&) {
  const bool written = !std::ferror(stream);
  return std::fclose(stream) == 0 && written;
}

}  // namespace velmo
