#include "pdb/pdbreader.h"

#include <cstring>

#include "source/puzzletext.h"

namespace velmo {

namespace {

std::uint32_t Get32(const unsigned char* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

std::uint16_t Get16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }

bool Fail(Fault& fault, const char* what, long record = -1) {
  fault = {what, record, false};
  return false;
}

bool Unreadable(Fault& fault) {
  fault = {"the file cannot be read", -1, true};
  return false;
}

bool ReadAt(std::FILE* file, long offset, unsigned char* bytes, std::size_t size) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, size, file) == size;
}

}  // namespace

bool CheckDatabase(std::FILE* file, DatabaseView& view, Fault& fault) {
  if (std::fseek(file, 0, SEEK_END) != 0) return Unreadable(fault);
  const long end = std::ftell(file);
  if (end < 0) return Unreadable(fault);
  const auto size = static_cast<unsigned long>(end);
  if (size < kHeaderSize) return Fail(fault, "the file is too short for a database header");
  if (size > DatabaseSize(kMaxPuzzles)) return Fail(fault, "the file is longer than any puzzle database");

  unsigned char header[kHeaderSize];
  if (!ReadAt(file, 0, header, sizeof header)) return Unreadable(fault);
  if (std::memcmp(header + kTypeAt, kTypeCreator, 4) != 0 || std::memcmp(header + kCreatorAt, kTypeCreator, 4) != 0) {
    return Fail(fault, "its type and creator are not Vmpz");
  }
  if (!std::memchr(header, '\0', kNameSize)) return Fail(fault, "its name is not ended by a zero byte");
  if (Get32(header + kNextRecordListAt) != 0) return Fail(fault, "it has a second record list");
  const std::uint32_t entries = Get16(header + kNumRecordsAt);
  if (entries == 0) return Fail(fault, "it has no header record");
  const std::uint32_t listEnd = static_cast<std::uint32_t>(kHeaderSize + kEntrySize * entries);
  if (listEnd > size) return Fail(fault, "its record count is larger than the record list it holds");
  const std::uint32_t puzzles = entries - 1;
  if (size < listEnd + kHeaderRecordSize + kRecordSize * std::uint64_t{puzzles}) {
    return Fail(fault, "its record count is larger than the records it holds");
  }

  // Each record's size is the distance to the next one, the last one's to the end.
  std::uint32_t previous = 0;
  for (std::uint32_t i = 0; i <= entries; ++i) {
    std::uint32_t offset = static_cast<std::uint32_t>(size);
    if (i < entries) {
      unsigned char entry[kEntrySize];
      if (std::fread(entry, 1, sizeof entry, file) != sizeof entry) return Unreadable(fault);
      offset = Get32(entry);
      if (offset < listEnd) return Fail(fault, "its data offset points into the header or the record list", i);
      if (offset > size) return Fail(fault, "its data offset is past the end of the file", i);
      if (i > 0 && offset <= previous) return Fail(fault, "its data offset is not above the one before", i);
    }
    if (i > 0) {
      const std::uint32_t record = i - 1;
      const std::uint32_t length = offset - previous;
      if (record == 0 && length != kHeaderRecordSize) return Fail(fault, "the header record is not 8 bytes long", 0);
      if (record > 0 && length != kRecordSize) return Fail(fault, "the record is not 75 bytes long", record);
    }
    previous = offset;
  }

  const long first = static_cast<long>(size - kRecordSize * std::uint64_t{puzzles} - kHeaderRecordSize);
  unsigned char head[kHeaderRecordSize];
  if (!ReadAt(file, first, head, sizeof head)) return Unreadable(fault);
  if (Get16(head) != kHeaderRecordFirst || Get16(head + 2) != kHeaderRecordSecond ||
      Get16(head + 6) != kHeaderRecordLast) {
    return Fail(fault, "the header record does not hold 1, 0, the puzzle count and 1", 0);
  }
  if (Get16(head + 4) != puzzles) return Fail(fault, "the header record's puzzle count differs from the record list", 0);

  std::memcpy(view.name, header, kNameSize);
  view.puzzles = static_cast<std::uint16_t>(puzzles);
  view.firstPuzzle = static_cast<std::uint32_t>(first) + kHeaderRecordSize;
  for (std::uint32_t k = 1; k <= puzzles; ++k) {
    unsigned char record[kRecordSize];
    if (!ReadPuzzle(file, record)) return Unreadable(fault);
    if (const char* what = CheckRecord(record)) return Fail(fault, what, k);
  }
  return true;
}

bool SeekPuzzles(std::FILE* file, const DatabaseView& view) {
  return std::fseek(file, static_cast<long>(view.firstPuzzle), SEEK_SET) == 0;
}

bool ReadPuzzle(std::FILE* file, unsigned char record[kRecordSize]) {
  return std::fread(record, 1, kRecordSize, file) == kRecordSize;
}

}  // namespace velmo
