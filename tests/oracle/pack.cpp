#include "pack.h"

#include <algorithm>
#include <cstdio>

namespace oracle {

std::size_t Pick(Rng& rng, std::size_t n) { return static_cast<std::size_t>(rng() % n); }
bool Chance(Rng& rng, unsigned in) { return rng() % in == 0; }

namespace {

const char* const kCategories[] = {"Animals", "Food", "Places", "Famous people", "Movies", "Sayings", "Sports", "Things"};
// Written in Windows-1252, as VelmoDB and the handheld take them.
const char* const kAccented[] = {"Caf\xE9s", "St\xE4""dte", "Ni\xF1os", "Gar\xE7ons", "Stra\xDF""en", "Sm\xF8rrebr\xF8""d", "Br\xFC""cken", "\xC5ngar"};

// The five lines of puzzle p, in kind order; every row names its puzzle so
// that no two puzzles are the same.
std::vector<std::string> PuzzleLines(Rng& rng, int p, bool accents, bool common) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "P%05d", p);
  const std::string t = tag;
  std::string fill2 = "bbbbbbbb", fill3 = "ccccccc";
  std::string category = kCategories[Pick(rng, 8)];
  if (accents) {
    static const char* const kRows[] = {"Caf\xE9*Ol\xE9", "M\xFC""de*Fu\xDF", "Ni\xF1o*Gar", "\xC5r*S\xF8*No"};
    if (Chance(rng, 2)) fill2 = kRows[Pick(rng, 4)];
    if (Chance(rng, 2)) category = kAccented[Pick(rng, 8)];
  }
  if (common) {
    // Rows as authors often write them, the same in many puzzles; row 1
    // still names its puzzle.
    static const char* const kRows2[] = {"2**************", "2*SEA*SUN*SAND*", "2bbbbbbbbbbbbbb"};
    static const char* const kRows3[] = {"3cccccccccccccc", "3*FISH*AND*MEAT", "3**************"};
    static const char* const kRows4[] = {"4*dddddddddddd*", "4**************", "4*NORTH*SOUTH**"};
    return {"1*" + t + "aaaaaa*", Chance(rng, 2) ? "2" + t + fill2 : kRows2[Pick(rng, 3)],
            Chance(rng, 2) ? "3" + t + fill3 + "*" : kRows3[Pick(rng, 3)], Chance(rng, 2) ? "4*" + t + "dddddd*" : kRows4[Pick(rng, 3)],
            "5" + category};
  }
  return {"1*" + t + "aaaaaa*", "2" + t + fill2, "3" + t + fill3 + "*", "4*" + t + "dddddd*", "5" + category};
}

}  // namespace

Source Pack(Rng& rng, const PackOptions& o) {
  Source s;
  s.puzzles = o.fewest + static_cast<int>(Pick(rng, static_cast<std::size_t>(o.most - o.fewest + 1)));
  s.oneOrder = o.oneOrder < 0 ? Chance(rng, 2) : o.oneOrder == 1;
  const int gaps = o.gaps < 0 ? static_cast<int>(Pick(rng, 4)) : o.gaps;
  s.gapsBetween = gaps == 1 || gaps == 3;
  int order[5] = {0, 1, 2, 3, 4};
  if (!s.oneOrder || Chance(rng, 3)) std::shuffle(order, order + 5, rng);
  const auto gap = [&] { return Written{Chance(rng, 2) ? "" : "// note", -1, -1}; };
  if (gaps == 1 && Chance(rng, 2)) s.lines.push_back({"// the pack", -1, -1});
  for (int p = 0; p < s.puzzles; ++p) {
    if (!s.oneOrder) std::shuffle(order, order + 5, rng);
    const std::vector<std::string> lines = PuzzleLines(rng, p, o.accents, o.common);
    if (p > 0 && s.gapsBetween) s.lines.push_back(gap());
    for (int i = 0; i < 5; ++i) {
      if (i > 0 && (gaps == 2 || gaps == 3) && Pick(rng, gaps == 2 ? 5 : 12) == 0) s.lines.push_back(gap());
      s.lines.push_back({lines[static_cast<std::size_t>(order[i])], p, order[i]});
    }
  }
  return s;
}

// The written lines of puzzle p, in file order.
std::vector<std::size_t> LinesOf(const Source& s, int p) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].puzzle == p) out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> PuzzleLineIndexes(const Source& s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].puzzle >= 0) out.push_back(i);
  }
  return out;
}

namespace {

// Whether lines [at, at + count), or for no count an insertion before
// line at, meet an edit made; insertions at one place do not.
bool Overlaps(const Source& s, std::size_t at, std::size_t count) {
  for (const Edit& e : s.edits) {
    if (e.whole != Whole::kNone || (count == 0 && e.count == 0)) continue;
    if (count == 0 ? e.at < at && at < e.at + e.count
                   : e.count == 0 ? at < e.at && e.at < at + count : at < e.at + e.count && e.at < at + count) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Adds an edit unless it overlaps one made; edits are kept in line order.
bool Add(Source& s, Edit e) {
  if (e.whole == Whole::kNone && Overlaps(s, e.at, e.count)) return false;
  s.edits.push_back(std::move(e));
  std::stable_sort(s.edits.begin(), s.edits.end(), [](const Edit& a, const Edit& b) {
    if ((a.whole != Whole::kNone) != (b.whole != Whole::kNone)) return a.whole != Whole::kNone;
    return a.at < b.at || (a.at == b.at && a.count < b.count);
  });
  return true;
}

// Written line i typed as `text`.
Edit Replace(std::size_t i, const std::string& text, int allowed) {
  return Edit{i, 1, {Put{text, static_cast<long>(i)}}, Whole::kNone, allowed, false};
}

// A line left out of a puzzle other than `spare`: VelmoDB pairs the lines
// after it with those of the next puzzle.
void LineLeftOut(Rng& rng, Source& s, int spare) {
  for (int tries = 0; tries < 8; ++tries) {
    const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles)));
    if (p == spare) continue;
    const std::vector<std::size_t> lines = LinesOf(s, p);
    if (Add(s, Edit{lines[Pick(rng, 5)], 1, {}, Whole::kNone, 1, true})) return;
  }
}

// Half the sources also have a line left out elsewhere, which sets
// VelmoDB pairing out of step and the pairing warnings speaking.
void MaybeLeftOut(Rng& rng, Source& s, int spare) {
  if (Chance(rng, 2)) LineLeftOut(rng, s, spare);
}

// A puzzle line at random.
std::size_t AnyLine(Rng& rng, const Source& s) {
  const std::vector<std::size_t> all = PuzzleLineIndexes(s);
  return all[Pick(rng, all.size())];
}

std::string Cells(const std::string& line) { return line.substr(1); }

}  // namespace oracle
