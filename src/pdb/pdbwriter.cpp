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

// Entry `i` of the record list: the record's offset `w`, its attributes and
// its unique ID.
void PutEntry(unsigned char* entry, std::uint32_t w, std::uint32_t i) {
  static_assert(kUniqueIdBase + kMaxPuzzles < (1u << 24), "a unique ID is three bytes");
  Put32(entry, w);
  Put32(entry + 4, std::uint32_t{kRecordAttributes} << 24 | (kUniqueIdBase + i));
}

bool Write(std::FILE* outfile, const unsigned char* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, outfile) == size;
}

// The database goes out in whole blocks at block offsets: the header, the
// record list and the first records share the first one, and each later
// block is filled straight from the work file.
struct Blocks {
  std::FILE* outfile;
  std::size_t filled;
  unsigned char block[kCopyBlock];
};

bool Put(Blocks& b, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    std::size_t n = sizeof b.block - b.filled;
    if (n > size) n = size;
    std::memcpy(b.block + b.filled, bytes, n);
    b.filled += n;
    bytes += n;
    size -= n;
    if (b.filled == sizeof b.block) {
      if (!Write(b.outfile, b.block, b.filled)) return false;
      b.filled = 0;
    }
  }
  return true;
}

}  // namespace

WriteResult WriteDatabase(const char name[kNameSize], std::uint16_t records, std::FILE* infile,
                          std::FILE* outfile) {
  Blocks b;
  b.outfile = outfile;
  b.filled = 0;
  unsigned char header[kHeaderSize] = {};
  std::memcpy(header, name, kNameSize);
  Put32(header + kCreationDateAt, kDate);
  Put32(header + kModificationDateAt, kDate);
  std::memcpy(header + kTypeAt, kTypeCreator, sizeof kTypeCreator);
  std::memcpy(header + kCreatorAt, kTypeCreator, sizeof kTypeCreator);
  // Widened first: 65534 puzzles give 65535 records, and offsets pass 65535.
  const std::uint32_t entries = std::uint32_t{records} + 1;
  Put16(header + kNumRecordsAt, static_cast<std::uint16_t>(entries));
  if (!Put(b, header, sizeof header)) return WriteResult::kWriteFailed;

  std::uint32_t w = FirstDataOffset(records);
  for (std::uint32_t i = 0; i < entries;) {
    // As many entries as the block holds whole are built in it, and one
    // that would cross its end aside.
    const std::uint32_t room = static_cast<std::uint32_t>((sizeof b.block - b.filled) / kEntrySize);
    const std::uint32_t run = room < entries - i ? room : entries - i;
    unsigned char* entry = b.block + b.filled;
    for (const std::uint32_t end = i + run; i < end; ++i, entry += kEntrySize) {
      PutEntry(entry, w, i);
      w += i == 0 ? kHeaderRecordSize : kRecordSize;
    }
    b.filled += std::size_t{run} * kEntrySize;
    if (i < entries) {
      unsigned char spare[kEntrySize];
      PutEntry(spare, w, i);
      if (!Put(b, spare, sizeof spare)) return WriteResult::kWriteFailed;
      w += i == 0 ? kHeaderRecordSize : kRecordSize;
      ++i;
    }
  }

  unsigned char tail[kGapSize + kHeaderRecordSize] = {};
  Put16(tail + kGapSize, kHeaderRecordFirst);
  Put16(tail + kGapSize + 2, kHeaderRecordSecond);
  Put16(tail + kGapSize + 4, records);
  Put16(tail + kGapSize + 6, kHeaderRecordLast);
  if (!Put(b, tail, sizeof tail)) return WriteResult::kWriteFailed;

  // The list above promised exactly `records` records; a work file that
  // holds anything else would make a database that lies about its content.
  const std::uint64_t expected = std::uint64_t{records} * kRecordSize;
  std::uint64_t copied = 0;
  for (;;) {
    const std::size_t got = std::fread(b.block + b.filled, 1, sizeof b.block - b.filled, infile);
    if (std::ferror(infile)) return WriteResult::kReadFailed;
    copied += got;
    if (copied > expected) return WriteResult::kReadFailed;
    b.filled += got;
    if (b.filled < sizeof b.block) break;
    if (!Write(outfile, b.block, b.filled)) return WriteResult::kWriteFailed;
    b.filled = 0;
  }
  if (copied != expected) return WriteResult::kReadFailed;
  if (b.filled > 0 && !Write(outfile, b.block, b.filled)) return WriteResult::kWriteFailed;
  return WriteResult::kWritten;
}

}  // namespace velmo
