/*
 * Finds puzzles whose stored bytes equal those of an earlier one in the same source. AddRecord
 * writes a record just past the counted ones and leaves its lookup waiting; LookUpPending later
 * gives it a slot and counts it, or warns and leaves it uncounted. StartTable comes before a
 * source's first record, and the last record needs its own LookUpPending, since no later AddRecord
 * settles it.
 */
#include "check/duplicates.h"

#include <cstring>

#include "source/placeline.h"

namespace velmo {

namespace {

constexpr std::uint32_t kSlotMask = sizeof(DuplicateTable::slots) / sizeof(DuplicateTable::slots[0]) - 1;
static_assert(kSlotMask + 1 >= 2 * kMaxPuzzles, "the table stays at most half full");
constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ull;

// Two chains of words, so that one multiplication need not wait for the
// other; the last word overlaps the one before it to end with the record.
std::uint64_t Hash(const unsigned char* record) {
  static_assert(kRecordSize > 64 && kRecordSize <= 72 + 8, "eight words, then two that reach the end");
  const auto word = [record](std::size_t at) {
    std::uint64_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
  };
  const auto mix = [](std::uint64_t h, std::uint64_t v, std::uint64_t k) {
    h = (h ^ v) * k;
    return h ^ (h >> 29);
  };
  constexpr std::uint64_t kA = 0x9E3779B97F4A7C15ull, kB = 0xC2B2AE3D27D4EB4Full;
  std::uint64_t a = 1469598103934665603ull, b = 0x27D4EB2F165667C5ull;
  for (std::size_t i = 0; i < 64; i += 16) {
    a = mix(a, word(i), kA);
    b = mix(b, word(i + 8), kB);
  }
  a = mix(a, word(64), kA);
  b = mix(b, word(kRecordSize - 8), kB);
  const std::uint64_t h = a ^ (b * kA);
  return h ^ (h >> 32);
}

}  // namespace

void StartTable(DuplicateTable& t) {
  // A small source leaves few slots behind, and clearing those is much
  // cheaper than the whole megabyte.
  constexpr std::uint32_t kFew = 1024;
  if (t.stored > kFew) {
    std::memset(t.slots, 0, sizeof t.slots);
  } else {
    for (std::uint32_t i = 0; i < t.stored; ++i) {
      // The walk can't stop at a free slot: entries cleared earlier in this loop may have stood
      // between this record's home slot and its own.
      std::uint32_t slot = static_cast<std::uint32_t>(Hash(t.records[i])) & kSlotMask;
      while (static_cast<std::uint32_t>(t.slots[slot]) != i + 1) slot = (slot + 1) & kSlotMask;
      t.slots[slot] = 0;
    }
  }
  t.stored = 0;
  t.pending = false;
}

void LookUpPending(DuplicateTable& t, Voice& v) {
  if (!t.pending) return;
  t.pending = false;
  const unsigned char* record = t.records[t.stored];
  const std::uint64_t tag = t.pendingHash & kTagMask;
  for (std::uint32_t slot = static_cast<std::uint32_t>(t.pendingHash) & kSlotMask;; slot = (slot + 1) & kSlotMask) {
    const std::uint64_t entry = t.slots[slot];
    const auto held = static_cast<std::uint32_t>(entry);
    if (held == 0) {
      // The raised count is the index + 1: the first record, at index 0, stores 1.
      t.slots[slot] = tag | ++t.stored;
      return;
    }
    if ((entry & kTagMask) == tag && std::memcmp(t.records[held - 1], record, kRecordSize) == 0) {
      // The count stays as it was, so the next record overwrites this copy, and a third copy is
      // again reported against the first.
      SayAt(v, t.firstLines[t.stored], 0, Severity::kWarning,
            "this puzzle is the same as the one begun on line %lu, as stored (letters lowered, corners marked)",
            t.firstLines[held - 1]);
      return;
    }
  }
}

void AddRecord(DuplicateTable& t, const unsigned char* record, unsigned long firstLine, Voice& v) {
  // The waiting record lies at `records[stored]`, so it must be settled before the copy below
  // takes that place.
  LookUpPending(t, v);
  CopyRecord(t.records[t.stored], record);
  t.firstLines[t.stored] = firstLine;
  t.pendingHash = Hash(record);
  t.pending = true;
  __builtin_prefetch(&t.slots[static_cast<std::uint32_t>(t.pendingHash) & kSlotMask]);
}

}  // namespace velmo
