/*
 * Keeps the order of publishing the same on every system: flush, name, close unless kept open,
 * then rename. When a step fails, `named` still tells CloseNew whether a temporary name is left to
 * remove.
 */
#include "os/safefile.h"

#include "os/safefile_os.h"

namespace velmo {

bool Publish(NewFile& f, bool keepOpen) {
  if (f.direct) {
    const bool flushed = std::fflush(f.stream) == 0 && !std::ferror(f.stream);
    const bool closed = std::fclose(f.stream) == 0;
    f.stream = nullptr;
    return flushed && closed;
  }
  if (std::fflush(f.stream) != 0 || std::ferror(f.stream)) return false;
  if (!NameFile(f)) return false;
  if (!keepOpen) {
    const bool closed = std::fclose(f.stream) == 0;
    // Cleared even when closing failed, so that CloseNew does not close it again.
    f.stream = nullptr;
    if (!closed) return false;
  }
  if (!ReplaceTarget(f)) return false;
  f.named = false;
  NamesGone(f);
  return true;
}

void CloseNew(NewFile& f) {
  if (f.stream) std::fclose(f.stream);
  f.stream = nullptr;
  if (f.named) RemoveName(f);
  f.named = false;
  NamesGone(f);
}

}  // namespace velmo
