// A stored record, back as the five lines of puzzle source that make it.
#pragma once

#include <cstddef>

#include "source/record.h"

namespace velmo {

// The five lines of one record: a digit, at most 14 characters and a line feed each.
constexpr std::size_t kSourceMax = kRows * (1 + kCells + 1);

// nullptr when some puzzle source gives exactly this record; otherwise what
// no source could give.
const char* CheckRecord(const unsigned char record[kRecordSize]);

// Writes the lines of kinds 1 to 5 of a checked record into `out`: blank
// cells and corners as asterisks, the category as stored. Returns the length.
std::size_t WriteSource(const unsigned char record[kRecordSize], char out[kSourceMax]);

}  // namespace velmo
