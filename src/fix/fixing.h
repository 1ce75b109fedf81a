// --fix and --diff: a file's machine-applicable fixes gathered, a set of
// them that do not overlap made, and the file checked again, round after
// round until it offers none, so that a second run changes nothing.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "check/checker.h"

namespace velmo {

// A file's bytes, whole.
using Bytes = std::string;

// Reads the rest of `in`; false where it could not be read (errno says why).
bool ReadAll(std::FILE* in, Bytes& out);

// Checks `bytes` as the file `name`; false where no stream to read them
// from could be had (errno says why).
bool CheckBytes(const Bytes& bytes, const char* name, CheckSpace& space, Reporter& reporter, CheckResult& result);

// A Reporter's onFix that keeps, in the std::vector<Fix> at `context`, the
// fixes --fix makes.
void GatherFix(void* context, const Fix& f);

// One round: makes, in the order of their places, the fixes of `in` whose
// edits neither overlap one made nor insert where one already inserted
// (the others wait for the next round), into `out`. Returns the fixes made.
unsigned long ApplyFixes(std::vector<Fix>& fixes, const Bytes& in, Bytes& out);

// `source` with its machine-applicable fixes made (`made` of them); false as CheckBytes.
bool MakeFixes(const Bytes& source, CheckSpace& space, Bytes& fixed, unsigned long& made);

// The edits of the machine-applicable fixes `source` offers that the whole
// file refuses, which --fix does not make; false as CheckBytes.
bool RefusedFixes(const Bytes& source, CheckSpace& space, std::vector<Edit>& refused);

// For Reporter::refused, with the edits of RefusedFixes as its context.
bool IsRefused(void* context, const Fix& fix);

enum class FixEnd {
  kFixed,      // the fixed file replaced the file
  kUnchanged,  // no fix to make
  kLink,       // a symbolic link, left alone
  kNames,      // a file of several hard links, left alone: the others would keep the old bytes
  kNotRegular, // a pipe, a device or a folder: not read, since a rename would put a file in its place
  kGroup,      // the fixed file could not be given the file's group: left alone
  kChanged,    // the file changed while it was fixed: left alone
  kFailed,     // it could not be read, or the fixed file not written (errno says why)
};

// The seam a test uses: runs once the fixed file is written beside the
// file, before the file is read again to see that it has not changed and
// is replaced.
struct FixHooks {
  void (*beforeReplace)(void* context) = nullptr;
  void* context = nullptr;
};

// Fixes the file `path` in place: the fixed bytes written to a new file in
// its folder, with its permissions, that replaces it by an atomic rename,
// never through a symbolic link nor for one of several hard links, and
// only where the file still holds what was read. What is left is then reported to `reporter` (`left`), or for
// a file not replaced, what it holds.
FixEnd FixInPlace(const char* path, CheckSpace& space, Reporter& reporter, unsigned long& made, CheckResult& left,
                  FixHooks hooks = {});

}  // namespace velmo
