// The work file: the records of one run back to back, nothing else. Each run
// writes its own and makes it `velmodb.tmp` only once it is complete.
#pragma once

#include <cstdio>

#include "os/safefile.h"
#include "source/record.h"

namespace velmo {

inline constexpr char kWorkFileName[] = "velmodb.tmp";

// Opens this run's work file, new and empty; false when it cannot be made
// (or `velmodb.tmp` is a directory, or a file that may not be written).
bool CreateWorkFile(NewFile& work);

// Appends `size` bytes of records in one write.
bool WriteBytes(std::FILE* outfile, const unsigned char* bytes, std::size_t size);

// Makes the complete work file `velmodb.tmp` and positions it at its start
// for reading back; false when a record was lost or it cannot be renamed.
bool PublishWorkFile(NewFile& work);

}  // namespace velmo
