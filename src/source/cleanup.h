#pragma once

namespace velmo {

// Trims NUL, line feed, carriage return, space and tab from both ends of the
// NUL-terminated string `what`, in place. `what` has room for at least two
// bytes.
void CleanUp(char* what);

}  // namespace velmo
