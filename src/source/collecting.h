// A puzzle being collected, as VelmoDB collects it: the kinds it has and
// the lines they came on, which give their order. VelmoDB's pass keeps one,
// VelmoCheck keeps one as VelmoDB would once the errors so far are mended,
// and each mend it weighs keeps its own; all change it through these
// functions alone.
#pragma once

#include <cstdint>
#include <cstring>

namespace velmo {

constexpr int kLineKinds = 5;

struct Collecting {
  unsigned char linecheck[kLineKinds];  // 1 where that kind has arrived, as the line tests read it
  unsigned long line[kLineKinds];       // where each arrived
};

inline bool Has(const Collecting& c, int kind) { return c.linecheck[kind] != 0; }

// The kinds it has, bit k for kind k.
inline unsigned Have(const Collecting& c) {
  unsigned mask = 0;
  for (int k = 0; k < kLineKinds; ++k) mask |= c.linecheck[k] ? 1u << k : 0u;
  return mask;
}

inline unsigned Lacking(const Collecting& c) { return ~Have(c) & 0x1Fu; }

// How many kinds it has.
inline int Lines(const Collecting& c) {
  // Each mark is 0 or 1: the product's top byte sums the first four.
  std::uint32_t first;
  std::memcpy(&first, c.linecheck, sizeof first);
  return static_cast<int>((first * 0x01010101u) >> 24) + c.linecheck[4];
}

// All five kinds have arrived.
inline __attribute__((always_inline)) bool Complete(const Collecting& c) {
  // Each mark is 0 or 1: the first four are all 1 when their word is.
  std::uint32_t first;
  std::memcpy(&first, c.linecheck, sizeof first);
  return first == 0x01010101u && c.linecheck[4] == 1;
}

// A line of `kind`, which the puzzle lacks, on line `line`; true when it
// completes the puzzle. Inlined everywhere, so that no copy of it is traced
// for the fuzzer in files whose comparisons are.
inline __attribute__((always_inline)) bool Arrive(Collecting& c, int kind, unsigned long line) {
  c.linecheck[kind] = 1;
  c.line[kind] = line;
  return Complete(c);
}

// The next puzzle begun: no kind yet.
inline void StartPuzzle(Collecting& c) { std::memset(c.linecheck, 0, sizeof c.linecheck); }

// Its line of `kind` taken out, as one that does not belong.
inline void Leave(Collecting& c, int kind) { c.linecheck[kind] = 0; }

// Its line of `from` read as kind `to`, which it lacks, in the same place of the order.
inline void Rekind(Collecting& c, int from, int to) {
  c.linecheck[from] = 0;
  c.linecheck[to] = 1;
  c.line[to] = c.line[from];
}

// The kinds it has in the order they arrived; returns how many.
inline int Order(const Collecting& c, unsigned char order[kLineKinds]) {
  int n = 0;
  for (int k = 0; k < kLineKinds; ++k) {
    if (!c.linecheck[k]) continue;
    int i = n++;
    for (; i > 0 && c.line[order[i - 1]] > c.line[k]; --i) order[i] = order[i - 1];
    order[i] = static_cast<unsigned char>(k);
  }
  return n;
}

// Whether a complete puzzle's kinds arrived in `order`.
inline bool ArrivedIn(const Collecting& c, const unsigned char order[kLineKinds]) {
  return c.line[order[0]] < c.line[order[1]] && c.line[order[1]] < c.line[order[2]] &&
         c.line[order[2]] < c.line[order[3]] && c.line[order[3]] < c.line[order[4]];
}

// Whether two collections hold the same kinds in the same order: each two
// kinds in the same places, as Order puts them.
inline bool SameCollecting(const Collecting& a, const Collecting& b) {
  if (std::memcmp(a.linecheck, b.linecheck, sizeof a.linecheck) != 0) return false;
  for (int i = 0; i < kLineKinds; ++i) {
    if (!a.linecheck[i]) continue;
    for (int j = i + 1; j < kLineKinds; ++j) {
      if (a.linecheck[j] && (a.line[i] <= a.line[j]) != (b.line[i] <= b.line[j])) return false;
    }
  }
  return true;
}

}  // namespace velmo
