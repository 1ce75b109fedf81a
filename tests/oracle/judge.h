// VelmoCheck judged by VelmoDB: the real pass, traced line by line, and
// what it stored, on a generated source and on the same source as its
// author fixes one mistake after another.
#pragma once

#include <string>
#include <vector>

#include "model.h"

namespace oracle {

// How columns are counted when they are judged.
enum class Columns { kBytes, kEditor };

// What an untrue statement is about.
enum Untrue { kSilent, kCount, kFixRow, kFix1252, kFixBreak, kFixLineFeed, kPairing, kAtTheEnd, kUntrueKinds };
extern const char* const kUntrueNames[kUntrueKinds];

struct Verdict {
  std::vector<std::string> untrue;  // each statement the file does not bear out, and why
  unsigned untrueKinds = 0;         // a bit for each Untrue among them
  bool firstError = false;          // VelmoCheck's first error is not VelmoDB's
  bool missed = false;              // a line VelmoDB names as the mistakes are fixed goes unnamed
  bool cascade = false;             // more diagnostics than the mistakes call for
  bool ambiguous = false;           // the lines cannot tell two readings apart: left out of cascades
  unsigned columnBytes = 0;         // diagnostics whose column is not the cell's, counted in bytes
  unsigned columnEditor = 0;        // ... counted as editors do
  std::string said;                 // VelmoCheck's output
  std::string named;                // the lines VelmoDB names as the mistakes are fixed in turn
  std::string file;                 // the source's bytes
  std::string fixed;                // the source once the mistakes VelmoDB names are fixed
};

Verdict Judge(const Source& s);

}  // namespace oracle
