#pragma once

#include <cstddef>

namespace velmo {

// Trims NUL, line feed, carriage return, space and tab from both ends of the
// NUL-terminated string `what`, in place. `what` has room for at least two
// bytes. Returns the trimmed length, which saves the caller a second count.
std::size_t CleanUp(char* what);

}  // namespace velmo
