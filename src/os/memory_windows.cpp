/*
 * Takes zeroed pages straight from VirtualAlloc; MEM_RELEASE requires a size of 0 when freeing.
 */
#include <windows.h>

#include "os/memory.h"

namespace velmo {

void* AllocateSpace(std::size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReleaseSpace(void* space, std::size_t) { VirtualFree(space, 0, MEM_RELEASE); }

}  // namespace velmo
