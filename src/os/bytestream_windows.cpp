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

std::FILE* AppendingTo(std::string&) { return TemporaryFile(); }

bool FinishAppending(std::FILE* stream, std::string& to) {
  bool kept = std::fflush(stream) == 0 && !std::ferror(stream) && std::fseek(stream, 0, SEEK_SET) == 0;
  char block[1 << 16];
  std::size_t n;
  while (kept && (n = std::fread(block, 1, sizeof block, stream)) > 0) to.append(block, n);
  kept = kept && !std::ferror(stream);
  return std::fclose(stream) == 0 && kept;
}

}  // namespace velmo
