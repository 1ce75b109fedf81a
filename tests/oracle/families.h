// The mistakes authors make as they type, paste and save a puzzle source,
// one family a row: each makes a pack of clean puzzles and its mistakes.
#pragma once

#include "pack.h"

namespace oracle {

struct Family {
  const char* name;
  const char* what;
  Source (*make)(Rng& rng);
};

extern const Family kFamilies[];
extern const int kFamilyCount;

}  // namespace oracle
