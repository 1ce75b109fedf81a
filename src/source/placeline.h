// Placing a puzzle line's text in its row of the record, and copying a
// record. Here, inline, since every puzzle line of every pass goes through it.
#pragma once

#include <cstddef>
#include <cstring>

#include "source/record.h"
#include "source/shortmove.h"

namespace velmo {

// Sixteen bytes at once: a board row and the two bytes after it, which the
// mask leaves as they are.
using Lanes = unsigned char __attribute__((vector_size(16)));
using SignedLanes = signed char __attribute__((vector_size(16)));
constexpr Lanes kRowLanes = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0};
static_assert(kRowSize * (kBoardRows - 1) + sizeof(Lanes) <= kRecordSize, "the last row's lanes stay in the record");

// A record's bytes sixteen at a time, through memcpy: they need no alignment.
inline Lanes LoadLanes(const unsigned char* from) {
  Lanes v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

inline void StoreLanes(unsigned char* to, Lanes v) { std::memcpy(to, &v, sizeof v); }

// Copies a board row's 14 cells into `row` as they are stored, in one pass:
// letters lowered (plain ASCII, whatever the locale: only A to Z, bytes from
// 0x80 up stay as they are) and '*' as a blank cell. `cells` has 16 readable
// bytes; the two bytes after the row keep what they hold.
inline void PlaceRow(unsigned char* row, const unsigned char* cells) {
  Lanes v = LoadLanes(cells);
  // A to Z moved to the bottom of the signed range: one add and one compare.
  const SignedLanes from_a = reinterpret_cast<SignedLanes>(v + static_cast<unsigned char>(0x80 - 'A'));
  const Lanes upper = reinterpret_cast<Lanes>(from_a < static_cast<signed char>(-0x80 + 26));
  const Lanes star = reinterpret_cast<Lanes>(v == kCorner);
  v += upper & static_cast<unsigned char>('a' - 'A');
  v = (v & ~star) | (star & kBlankCell);
  StoreLanes(row, (v & kRowLanes) | (LoadLanes(row) & ~kRowLanes));
}

// Copies `what`, the `length` characters after the kind digit, into row
// `puzzleline` of `puzzle`, as AddPuzzleLine does: a board row as it is
// stored (letters lowered, '*' as a blank cell), from 16 readable bytes at
// `what`; the category as it is.
inline void PlaceLine(unsigned char puzzle[kRecordSize], int puzzleline, const char* what, std::size_t length) {
  // The text fits its row: a board row is exactly 14 cells, a category at
  // most 14 characters. The zero bytes after it are still there, since each
  // kind arrives once per puzzle into a zeroed record.
  unsigned char* row = puzzle + kRowSize * static_cast<std::size_t>(puzzleline);
  if (static_cast<std::size_t>(puzzleline) < kBoardRows) {
    PlaceRow(row, reinterpret_cast<const unsigned char*>(what));
  } else {
    MoveShort(row, reinterpret_cast<const unsigned char*>(what), length);
  }
}

// A record in five 16-byte moves, the last overlapping the fourth: a plain
// memcpy of 75 bytes becomes a byte-wise string move.
inline void CopyRecord(unsigned char* to, const unsigned char* from) {
  static_assert(kRecordSize > 4 * sizeof(Lanes) && kRecordSize <= 5 * sizeof(Lanes), "five lanes cover a record");
  constexpr std::size_t kLast = kRecordSize - sizeof(Lanes);
  const Lanes a = LoadLanes(from), b = LoadLanes(from + 16), c = LoadLanes(from + 32), d = LoadLanes(from + 48);
  const Lanes e = LoadLanes(from + kLast);
  StoreLanes(to, a);
  StoreLanes(to + 16, b);
  StoreLanes(to + 32, c);
  StoreLanes(to + 48, d);
  StoreLanes(to + kLast, e);
}

}  // namespace velmo
