// Writes the puzzle database front to back, with no seek.
#pragma once

#include <cstdint>
#include <cstdio>

#include "pdb/layout.h"

namespace velmo {

enum class WriteResult {
  kWritten,
  kReadFailed,   // the work file could not be read, or does not hold `records` records
  kWriteFailed,  // a write to `outfile` failed
};

// Writes the header, the record list, the header record and then every byte
// of `infile`, the work file. Both streams stay open.
WriteResult WriteDatabase(const char name[kNameSize], std::uint16_t records, std::FILE* infile,
                          std::FILE* outfile);

}  // namespace velmo
