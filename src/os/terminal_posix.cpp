/*
 * Asks isatty about the stream's descriptor; an error counts as no terminal.
 */
#include "os/terminal.h"

#include <unistd.h>

namespace velmo {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace velmo
