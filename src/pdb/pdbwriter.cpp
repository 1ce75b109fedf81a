#include "pdb/pdbwriter.h"

#include <cstring>

#include "pdb/byteorder.h"
#include "source/textreader.h"

namespace velmo {

namespace {

constexpr std::size_t kCopyBlock = kTextBlock;

void Put32(unsigned char* at, std::uint32_t value) {
  const std::uint32_t big = htonl(value);
  std::memcpy(at, &big, sizeof big);
}

void Put16(unsigned char* at, std::uint16_t value) {
  const std::uint16_t big = htons(value);
  std::memcpy(at, &big, sizeof big);
}

bool Write(std::FILE* outfile, const unsigned char* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, outfile) == size;
}

}  // namespace

WriteResult WriteDatabase(const char name[kNameSize], std::uint16_t records, std::FILE* infile,
                          std::FILE* outfile) {
  unsigned char header[kHeaderSize] = {};
  std::memcpy(header, name, kNameSize);
  Put32(header + kCreationDateAt, kDate);
  Put32(header + kModificationDateAt, kDate);
  std::memcpy(header + kTypeAt, kTypeCreator, sizeof kTypeCreator);
  std::memcpy(header + kCreatorAt, kTypeCreator, sizeof kTypeCreator);
  // Widened first: 65534 puzzles give 65535 records, and offsets pass 65535.
  const std::uint32_t entries = std::uint32_t{records} + 1;
  Put16(header + kNumRecordsAt, static_cast<std::uint16_t>(entries));
  if (!Write(outfile, header, sizeof header)) return WriteResult::kWriteFailed;

  // The record list goes out a block at a time.
  unsigned char block[kCopyBlock];
  static_assert(kCopyBlock % kEntrySize == 0, "whole entries to a block");
  std::size_t filled = 0;
  std::uint32_t w = FirstDataOffset(records);
  for (std::uint32_t i = 0; i < entries; ++i) {
    unsigned char* entry = block + filled;
    Put32(entry, w);
    const std::uint32_t id = kUniqueIdBase + i;
    entry[4] = kRecordAttributes;
    entry[5] = static_cast<unsigned char>(id >> 16);
    entry[6] = static_cast<unsigned char>(id >> 8);
    entry[7] = static_cast<unsigned char>(id);
    filled += kEntrySize;
    if (filled == sizeof block || i + 1 == entries) {
      if (!Write(outfile, block, filled)) return WriteResult::kWriteFailed;
      filled = 0;
    }
    w += i == 0 ? kHeaderRecordSize : kRecordSize;
  }

  unsigned char tail[kGapSize + kHeaderRecordSize] = {};
  Put16(tail + kGapSize, kHeaderRecordFirst);
  Put16(tail + kGapSize + 2, kHeaderRecordSecond);
  Put16(tail + kGapSize + 4, records);
  Put16(tail + kGapSize + 6, kHeaderRecordLast);
  if (!Write(outfile, tail, sizeof tail)) return WriteResult::kWriteFailed;

  // The list above promised exactly `records` records; a work file that
  // holds anything else would make a database that lies about its content.
  const std::uint64_t expected = std::uint64_t{records} * kRecordSize;
  std::uint64_t copied = 0;
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, infile);
    if (std::ferror(infile)) return WriteResult::kReadFailed;
    if (got == 0) break;
    copied += got;
    if (copied > expected) return WriteResult::kReadFailed;
    if (!Write(outfile, block, got)) return WriteResult::kWriteFailed;
  }
  return copied == expected ? WriteResult::kWritten : WriteResult::kReadFailed;
}

}  // namespace velmo
