// The whole file as VelmoDB reads it, for --fix: a set of fixes is made
// only where VelmoDB's own pass over the result loses nothing it read
// before, as a build that a fix breaks rolls the fix back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/fix.h"
#include "source/sourcepass.h"

namespace velmo {

// What VelmoDB makes of a file: where its pass ended, the records it stored,
// and where in the file each of its reads began (to the end of the file,
// past any error, for the lines still to be fixed).
struct Judged {
  PassEnd end;
  unsigned long line;
  std::string records;
  std::vector<std::uint64_t> starts;
};

// False where no stream over the bytes could be had or the pass could not
// read or write one (errno says why).
bool Judge(const std::string& bytes, Judged& out);

// Whether `after`, the file `before` with `edits` made (their offsets into
// it, in order), keeps what VelmoDB read: every record stored before stored
// again first, the same bytes in the same order; no error where there was
// none and none on an earlier line; and every read outside the edits
// beginning where it began, so that no fix moves the 254-character cuts of
// a long line and with them what VelmoDB reads after it.
bool Keeps(const Judged& before, const Judged& after, const std::vector<Edit>& edits);

}  // namespace velmo
