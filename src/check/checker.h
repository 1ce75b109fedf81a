// VelmoCheck's pass: a puzzle source read exactly as VelmoDB reads it, with
// every line test of VelmoDB's, reporting every problem instead of stopping
// at the first.
#pragma once

#include <cstdio>

#include "check/duplicates.h"
#include "check/repairpass.h"
#include "check/reading.h"
#include "check/report.h"
#include "source/textreader.h"

namespace velmo {

// What a pass needs besides the stack, allocated once for all files.
struct CheckSpace {
  TextReader reader;
  TextReader ahead;  // reads the file again, for a judgement of the whole
  DroppedBytes dropped;
  DuplicateTable table;
  RepairSpace repair;
  RepairTable repairs;
};

struct CheckResult {
  bool readFailed;           // errno says why
  unsigned long firstError;  // the line of the first error, where VelmoDB stops; 0 for none
  bool unusable;             // VelmoDB cannot use the file as it is, stop or none
};

// Checks one source; `name` is how the diagnostics name it.
CheckResult CheckSource(std::FILE* in, const char* name, CheckSpace& space, Reporter& reporter);

}  // namespace velmo
