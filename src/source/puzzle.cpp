#include "source/puzzle.h"

#include <cstdint>
#include <cstring>

#include "source/shortmove.h"
#include "source/workfile.h"

namespace velmo {

void StartCollecting(Collector& c, std::FILE* outfile) {
  std::memset(c.puzzle, 0, sizeof c.puzzle);
  std::memset(c.linecheck, 0, sizeof c.linecheck);
  c.records = 0;
  c.outfile = outfile;
  c.batched = 0;
}

bool FlushRecords(Collector& c) {
  const std::size_t n = c.batched;
  c.batched = 0;
  return n == 0 || WriteBytes(c.outfile, c.batch, n);
}

namespace {

// Sixteen bytes at once: a board row and the two bytes after it, which the
// mask leaves as they are.
using Lanes = unsigned char __attribute__((vector_size(16)));
using SignedLanes = signed char __attribute__((vector_size(16)));
constexpr Lanes kRowLanes = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0};
static_assert(kRowSize * (kBoardRows - 1) + sizeof(Lanes) <= kRecordSize, "the last row's lanes stay in the record");

// A record in five 16-byte moves, the last overlapping the fourth: a plain
// memcpy of 75 bytes becomes a byte-wise string move.
Lanes Load(const unsigned char* from) {
  Lanes v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

void Store(unsigned char* to, Lanes v) { std::memcpy(to, &v, sizeof v); }

void CopyRecord(unsigned char* to, const unsigned char* from) {
  static_assert(kRecordSize > 4 * sizeof(Lanes) && kRecordSize <= 5 * sizeof(Lanes), "five lanes cover a record");
  constexpr std::size_t kLast = kRecordSize - sizeof(Lanes);
  const Lanes a = Load(from), b = Load(from + 16), c = Load(from + 32), d = Load(from + 48);
  const Lanes e = Load(from + kLast);
  Store(to, a);
  Store(to + 16, b);
  Store(to + 32, c);
  Store(to + 48, d);
  Store(to + kLast, e);
}

// Copies a board row's 14 cells into `row` as they are stored, in one pass:
// letters lowered (plain ASCII, whatever the locale: only A to Z, bytes from
// 0x80 up stay as they are) and '*' as a blank cell. `cells` has 16 readable
// bytes; the two bytes after the row keep what they hold.
void PlaceRow(unsigned char* row, const unsigned char* cells) {
  Lanes v = Load(cells);
  // A to Z moved to the bottom of the signed range: one add and one compare.
  const SignedLanes from_a = reinterpret_cast<SignedLanes>(v + static_cast<unsigned char>(0x80 - 'A'));
  const Lanes upper = reinterpret_cast<Lanes>(from_a < static_cast<signed char>(-0x80 + 26));
  const Lanes star = reinterpret_cast<Lanes>(v == kCorner);
  v += upper & static_cast<unsigned char>('a' - 'A');
  v = (v & ~star) | (star & kBlankCell);
  Store(row, (v & kRowLanes) | (Load(row) & ~kRowLanes));
}

}  // namespace

void PlaceLine(unsigned char puzzle[kRecordSize], int puzzleline, const char* what, std::size_t length) {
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

bool Complete(const unsigned char linecheck[5]) {
  // Each mark is 0 or 1: the first four are all 1 when their word is.
  std::uint32_t first;
  std::memcpy(&first, linecheck, sizeof first);
  return first == 0x01010101u && linecheck[4] == 1;
}

StoreResult AddPuzzleLine(Collector& c, int puzzleline, const char* what, std::size_t length) {
  c.linecheck[puzzleline] = 1;
  PlaceLine(c.puzzle, puzzleline, what, length);
  return Complete(c.linecheck) ? StorePuzzle(c) : StoreResult::kCollecting;
}

void MarkCorners(unsigned char puzzle[kRecordSize]) {
  puzzle[kCorners[0]] = kCorner;
  puzzle[kCorners[1]] = kCorner;
  puzzle[kCorners[2]] = kCorner;
  puzzle[kCorners[3]] = kCorner;
}

StoreResult StorePuzzle(Collector& c) {
  if (c.records == kMaxPuzzles) return StoreResult::kTooMany;
  MarkCorners(c.puzzle);
  CopyRecord(c.batch + c.batched, c.puzzle);
  c.batched += kRecordSize;
  if (c.batched >= kTextBlock) {
    if (!WriteBytes(c.outfile, c.batch, kTextBlock)) return StoreResult::kWriteFailed;
    // The part of the record past the block starts the next one.
    c.batched -= kTextBlock;
    std::memcpy(c.batch, c.batch + kTextBlock, c.batched);
  }
  std::memset(c.linecheck, 0, sizeof c.linecheck);
  // The board rows are written whole by the next puzzle, and their zero
  // bytes never change; only the category needs its zeros again.
  std::memset(c.puzzle + kRowSize * kCategoryRow, 0, kRowSize);
  ++c.records;
  return StoreResult::kStored;
}

}  // namespace velmo
