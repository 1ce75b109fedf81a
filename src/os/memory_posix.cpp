#include <sys/mman.h>

#include "os/memory.h"

namespace velmo {

void* AllocateSpace(std::size_t bytes) {
  void* space = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (space == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
  // A hint: where the kernel has no large pages, the space works as it is.
  madvise(space, bytes, MADV_HUGEPAGE);
#endif
  return space;
}

void ReleaseSpace(void* space, std::size_t bytes) { munmap(space, bytes); }

}  // namespace velmo
