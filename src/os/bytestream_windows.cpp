#include "os/bytestream.h"
#include "os/system.h"

namespace velmo {

// The C runtime has no memory streams: a temporary file holds the bytes,
// removed when it is closed.

std::FILE* ReadingBytes(const char* data, std::size_t size) {
  std::FILE* f = TemporaryFile();
  if (!f) return nullptr;
  if (std::fwrite(data, 1, size, f) != size || std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

bool OpenWritten(WrittenBytes& w) {
  w.stream = TemporaryFile();
  return w.stream != nullptr;
}

bool TakeWritten(WrittenBytes& w, std::string& out) {
  if (std::fflush(w.stream) != 0 || std::ferror(w.stream) || std::fseek(w.stream, 0, SEEK_SET) != 0) return false;
  out.clear();
  char block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, w.stream)) > 0) out.append(block, n);
  return !std::ferror(w.stream);
}

void CloseWritten(WrittenBytes& w) {
  if (w.stream) std::fclose(w.stream);
  w = WrittenBytes{};
}

}  // namespace velmo
