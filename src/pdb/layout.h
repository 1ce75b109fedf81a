// The layout of the puzzle database: the one place that defines it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/record.h"

namespace velmo {

constexpr std::size_t kNameSize = 32;
constexpr std::size_t kHeaderSize = 78;
constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kGapSize = 2;  // the two zero bytes after the record list
constexpr std::size_t kHeaderRecordSize = 8;

// Offsets in the database header.
constexpr std::size_t kAttributesAt = 32;
constexpr std::size_t kVersionAt = 34;
constexpr std::size_t kCreationDateAt = 36;
constexpr std::size_t kModificationDateAt = 40;
constexpr std::size_t kBackupDateAt = 44;
constexpr std::size_t kModificationNumberAt = 48;
constexpr std::size_t kAppInfoAt = 52;
constexpr std::size_t kSortInfoAt = 56;
constexpr std::size_t kTypeAt = 60;
constexpr std::size_t kCreatorAt = 64;
constexpr std::size_t kUniqueIdSeedAt = 68;
constexpr std::size_t kNextRecordListAt = 72;
constexpr std::size_t kNumRecordsAt = 76;

constexpr char kTypeCreator[4] = {'V', 'm', 'p', 'z'};
constexpr std::uint32_t kDate = 0xAE44D106;  // 1996-08-24 15:32:22, both dates of every file
constexpr unsigned char kRecordAttributes = 0x40;
constexpr std::uint32_t kUniqueIdBase = 0x6F8000;

// The header record's four 16-bit values; the third is the puzzle count.
constexpr std::uint16_t kHeaderRecordFirst = 1;
constexpr std::uint16_t kHeaderRecordSecond = 0;
constexpr std::uint16_t kHeaderRecordLast = 1;

constexpr std::uint32_t FirstDataOffset(std::uint32_t puzzles) {
  return static_cast<std::uint32_t>(kHeaderSize + kEntrySize * (puzzles + 1) + kGapSize);
}

constexpr std::uint32_t DatabaseSize(std::uint32_t puzzles) {
  return FirstDataOffset(puzzles) + static_cast<std::uint32_t>(kHeaderRecordSize) +
         static_cast<std::uint32_t>(kRecordSize) * puzzles;
}

static_assert(DatabaseSize(0) == 96 && DatabaseSize(65534) == 5439418);

}  // namespace velmo
