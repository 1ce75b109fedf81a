// The steps of publishing a new file that differ by system, for safefile.cpp;
// each system's safefile_*.cpp defines them.
#pragma once

#include "os/safefile.h"

namespace velmo {

// Gives the flushed file a name beside its target if it has none yet.
bool NameFile(NewFile& f);

// Puts the named file in the target's place, atomically.
bool ReplaceTarget(NewFile& f);

// Removes the name of a file that is not to be published.
void RemoveName(NewFile& f);

// Called once the file has no temporary name left.
void NamesGone(NewFile& f);

}  // namespace velmo
