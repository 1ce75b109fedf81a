#include "source/cleanup.h"

#include <cstring>

namespace velmo {

std::size_t CleanUp(char* what) {
  // A NUL inside the string ends its text.
  const Trimmed t = Trim(what, std::strlen(what));
  if (t.lead > 0) std::memmove(what, what + t.lead, t.length);
  what[t.length] = '\0';
  return t.length;
}

}  // namespace velmo
