#include <cstdlib>

#include "os/bytestream.h"

namespace velmo {

std::FILE* ReadingBytes(const char* data, std::size_t size) {
  // Read only: the bytes are never written through it.
  return fmemopen(const_cast<char*>(data), size, "rb");
}

bool OpenWritten(WrittenBytes& w) {
  w.data = nullptr;
  w.size = 0;
  w.stream = open_memstream(&w.data, &w.size);
  return w.stream != nullptr;
}

bool TakeWritten(WrittenBytes& w, std::string& out) {
  // The stream's buffer and size are whole once it is flushed.
  if (std::fflush(w.stream) != 0 || std::ferror(w.stream)) return false;
  out.assign(w.data, w.size);
  return true;
}

void CloseWritten(WrittenBytes& w) {
  if (w.stream) std::fclose(w.stream);
  std::free(w.data);
  w = WrittenBytes{};
}

}  // namespace velmo
