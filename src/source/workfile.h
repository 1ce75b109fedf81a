// The work file: the records of one run back to back, nothing else.
#pragma once

#include <cstdio>

#include "source/record.h"

namespace velmo {

inline constexpr char kWorkFileName[] = "velmodb.tmp";

// Creates or empties the work file; nullptr when that fails.
std::FILE* CreateWorkFile();

// Appends one record in one write.
bool WriteRecord(std::FILE* outfile, const unsigned char record[kRecordSize]);

// Flushes and closes; false when anything written was lost.
bool CloseWritten(std::FILE* file);

}  // namespace velmo
