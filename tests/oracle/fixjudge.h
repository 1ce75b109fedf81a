// VelmoCheck's --fix and --diff judged by VelmoDB: the real programs run on
// a generated source, the fixed file read by the real pass.
#pragma once

#include <string>

#include "model.h"

namespace oracle {

// Where the fixes run: the VelmoCheck under test, and a folder of this
// run's own for the files.
struct FixRun {
  std::string velmocheck;
  std::string dir;
};

// Makes the run's folder; false where it cannot.
bool StartFixRun(FixRun& run, const std::string& velmocheck);
void EndFixRun(FixRun& run);

struct FixVerdict {
  bool earlier = false;   // VelmoDB stops where it did not, or with fewer puzzles stored
  bool lost = false;      // a puzzle VelmoDB stored before is gone, and no diagnostic names a line of it
  bool again = false;     // a second --fix changes the file
  bool diff = false;      // --diff applied by patch does not give --fix's bytes
  bool crashed = false;   // a run ended by a signal
  int restored = -1;      // the first single mistake the file can undo: 1 undone byte for byte, 0 not, -1 none
  Undo undo = Undo::kNone;  // what that mistake was
  std::string why;        // what failed, for a person to read
  std::string fixed;      // the file after --fix
  std::string single;     // that single mistake's file, and what --fix made of it
  std::string singleFixed;
};

// `said` is what VelmoCheck said of the source, whose lines name the
// puzzles a fix may drop.
FixVerdict JudgeFixes(const Source& s, const std::string& said, FixRun& run);

}  // namespace oracle
