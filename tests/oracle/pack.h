// What every family builds on: packs of clean puzzles, the lines in them,
// and the edits a mistake makes, kept apart and in line order.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "model.h"

namespace oracle {

using Rng = std::mt19937_64;

std::size_t Pick(Rng& rng, std::size_t n);
bool Chance(Rng& rng, unsigned in);

struct PackOptions {
  int fewest = 2, most = 20;
  bool accents = false;  // letters beyond ASCII on the board and in the category
  int oneOrder = -1;     // 1 one order of kinds, 0 each puzzle its own, -1 either
  int gaps = -1;         // 0 none, 1 between puzzles, 2 anywhere, 3 between and sometimes inside
  bool common = false;   // rows 2 to 4 often the same in several puzzles
};

Source Pack(Rng& rng, const PackOptions& o = {});

// The written lines of puzzle p, in file order.
std::vector<std::size_t> LinesOf(const Source& s, int p);
std::vector<std::size_t> PuzzleLineIndexes(const Source& s);
// A puzzle line at random.
std::size_t AnyLine(Rng& rng, const Source& s);
// A line's text after its kind digit.
std::string Cells(const std::string& line);

// Adds an edit unless it overlaps one made; edits are kept in line order.
bool Add(Source& s, Edit e);
// Written line i typed as `text`.
Edit Replace(std::size_t i, const std::string& text, int allowed = 1);

// A line left out of a puzzle other than `spare`: VelmoDB pairs the lines
// after it with those of the next puzzle.
void LineLeftOut(Rng& rng, Source& s, int spare);
// Half the sources also have a line left out elsewhere, which sets
// VelmoDB pairing out of step and the pairing warnings speaking.
void MaybeLeftOut(Rng& rng, Source& s, int spare);

}  // namespace oracle
