// Arbitrary bytes as a puzzle source, through the real source pass and the
// real database writer, on in-memory streams. After each input the work file
// and the database must be what a stored record and the layout promise.
#include <cstdint>
#include <cstring>

#include "memory_streams.h"
#include "pdb/pdbwriter.h"
#include "source/record.h"

namespace {

using namespace velmo;
using namespace velmofuzz;

// Reads the high byte first, whatever the host's order: 00 00 01 02 gives 258. Going through
// unsigned char keeps bytes from 0x80 up from being sign-extended.
std::uint32_t Big32(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

void CheckRecord(const unsigned char* r) {
  for (std::size_t y = 0; y < kBoardRows; ++y) {
    Require(r[kRowSize * y + kCells] == 0, "zero byte after each board row");
    for (std::size_t x = 0; x < kCells; ++x) {
      const std::size_t at = kRowSize * y + x;
      const unsigned char c = r[at];
      // Checked both ways: a corner must hold kCorner, and no other cell may.
      Require(IsCorner(at) ? c == kCorner : c != kCorner, "asterisks at exactly the corners");
      Require(c != 0, "no NUL on the board");
      Require(!(c >= 'A' && c <= 'Z'), "no upper-case letter on the board");
    }
  }
  const unsigned char* category = r + kRowSize * kCategoryRow;
  // Stops at kRowSize when the row holds no zero, so the scan stays inside the category row.
  std::size_t length = 0;
  while (length < kRowSize && category[length] != 0) ++length;
  Require(length <= kCategoryMax, "category ended within its row");
  for (std::size_t i = length; i < kRowSize; ++i) Require(category[i] == 0, "category filled with zeros");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Sink work;
  // An invalid line may end the pass early; the checks below then cover the records stored before
  // it.
  const Pass pass = RunSourcePass(data, size, work);
  Require(pass.result.end != PassEnd::kReadFailed && pass.result.end != PassEnd::kWriteFailed,
          "memory streams do not fail");

  const std::size_t n = pass.records;
  // Must come before the loop, which reads n whole records from the buffer.
  Require(work.size == kRecordSize * n, "records equals the work file's whole records");
  for (std::size_t i = 0; i < n; ++i) CheckRecord(reinterpret_cast<unsigned char*>(work.data) + kRecordSize * i);

  static Bytes records;
  static Sink db;
  char name[kNameSize] = "Fuzz";
  Require(WriteDatabase(name, static_cast<std::uint16_t>(n), Point(records, work.data, work.size), Empty(db)) ==
              WriteResult::kWritten,
          "database written");
  Flush(db);

  // With n = 2 this is 262 bytes. Checked first, since the reads of the count and offsets below
  // rely on the size.
  Require(db.size == DatabaseSize(static_cast<std::uint32_t>(n)), "database is 96 + 83 n bytes");
  const auto* count = reinterpret_cast<const unsigned char*>(db.data + kNumRecordsAt);
  Require((std::size_t{count[0]} << 8 | count[1]) == n + 1, "numRecords is n + 1");
  for (std::size_t i = 0; i <= n; ++i) {
    const std::uint32_t offset = Big32(db.data + kHeaderSize + kEntrySize * i);
    // Entry 0 is the header record, at the start of the data. Entry i comes after it and i - 1
    // puzzles, so entry 3 skips two.
    const std::uint32_t expected =
        i == 0 ? FirstDataOffset(static_cast<std::uint32_t>(n))
               : FirstDataOffset(static_cast<std::uint32_t>(n)) + kHeaderRecordSize + kRecordSize * (i - 1);
    Require(offset == expected, "data offsets of the layout");
  }
  // With no records `work.data` may still be null, and memcmp must not be given a null pointer
  // even for zero bytes.
  Require(n == 0 || std::memcmp(db.data + FirstDataOffset(static_cast<std::uint32_t>(n)) + kHeaderRecordSize,
                                work.data, work.size) == 0,
          "records copied unchanged");
  return 0;
}
