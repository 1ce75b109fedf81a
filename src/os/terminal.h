// Whether a stream is a terminal, the one question the checker's display
// asks of the system.
#pragma once

#include <cstdio>

namespace velmo {

bool IsTerminal(std::FILE* stream);

}  // namespace velmo
