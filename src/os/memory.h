// Working space of megabytes, zeroed, in large pages where the system
// offers them: VelmoCheck's tables would otherwise be faulted in 4 KiB at a
// time, which costs more than checking a full pack.
#pragma once

#include <cstddef>

namespace velmo {

// Null when there is no room.
void* AllocateSpace(std::size_t bytes);

void ReleaseSpace(void* space, std::size_t bytes);

}  // namespace velmo
