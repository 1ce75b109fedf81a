// The page's memory is one linear array that only grows: the C library's.
#include <cstdlib>

#include "os/memory.h"

namespace velmo {

void* AllocateSpace(std::size_t bytes) { return std::calloc(1, bytes); }

void ReleaseSpace(void* space, std::size_t) { std::free(space); }

}  // namespace velmo
