#include "os/terminal.h"

namespace velmo {

// A page has no terminal, and Node.js makes every stream look like one.
bool IsTerminal(std::FILE*) { return false; }

}  // namespace velmo
