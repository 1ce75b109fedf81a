/*
 * Checks a puzzle database against its own length, then hands out its puzzles one at a time.
 * CheckDatabase goes from the header through the record list and the header record to the puzzle
 * records, each step relying on bounds the earlier ones proved. A fault ends the check at once,
 * while a mere difference from VelmoDB's output is noted and the check goes on. The stream's
 * position is shared state: the record list and the puzzles are read from where the read before
 * them stopped.
 */
#include "pdb/pdbreader.h"

#include <cstdarg>
#include <cstring>

#include "os/format.h"
#include "source/puzzletext.h"

namespace velmo {

namespace {

// Shifts make the result independent of the host's byte order and of how `at` is aligned.
std::uint32_t Get32(const unsigned char* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

std::uint16_t Get16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }

// Returns false so that a check can report and leave in one statement; a `record` of -1 means the
// file as a whole.
bool Fail(Fault& fault, const char* what, long record = -1) {
  fault = {what, record, false};
  return false;
}

bool Unreadable(Fault& fault) {
  fault = {"the file cannot be read", -1, true};
  return false;
}

VELMO_PRINTF(2, 3) void Differ(Differences& d, const char* format, ...) {
  // A full list drops what follows. CheckDatabase notes at most 14: two for the name, nine for
  // header fields, and one each for attributes, unique IDs and the gap.
  if (d.count == kMaxDifferences) return;
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(d.text[d.count++], kDifferenceSize, format, args);
  va_end(args);
}

constexpr std::size_t kShownSize = 48;  // room for any value printf can give

// A date of the database header, seconds since 1904-01-01 00:00:00, as
// "YYYY-MM-DD HH:MM:SS", or "0" for none.
void ShowDate(std::uint32_t seconds, char out[kShownSize]) {
  if (seconds == 0) {
    std::snprintf(out, kShownSize, "0");
    return;
  }
  // Days since 1904-01-01 to a civil date: 1904 starts a 4-year cycle and
  // its century rule bites first in 2100, so count from 0000-03-01 instead.
  const long days = static_cast<long>(seconds / 86400) + 695361;  // 1904-01-01 is day 695361 from 0000-03-01
  // An era is 400 years, 146097 days. For kDate, 33839 days since 1904 give day 729200, so era 4
  // and day 144812 of it.
  const long era = days / 146097;
  const long dayOfEra = days - era * 146097;
  // Takes out the leap days before dividing by 365: 144812 - 99 + 3 - 0 = 144716 gives year 396 of
  // the era.
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Years start in March here, which puts the leap day last, and five months from March take 153
  // days. Day 176 gives month5 5 and day 24, which is August 24.
  const long month5 = (5 * dayOfYear + 2) / 153;
  const long day = dayOfYear - (153 * month5 + 2) / 5 + 1;
  const long month = month5 < 10 ? month5 + 3 : month5 - 9;
  // January and February close a year that began in March, so they belong to the next civil year.
  // For kDate: 396 + 1600 = 1996.
  const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  const unsigned long rest = seconds % 86400;
  std::snprintf(out, kShownSize, "%04ld-%02ld-%02ld %02lu:%02lu:%02lu", year, month, day, rest / 3600, rest / 60 % 60,
                rest % 60);
}

// The header fields VelmoDB writes as constants, against the file's.
void CompareHeader(const unsigned char* header, Differences& d) {
  if (header[0] == '\0') {
    Differ(d, "the name is empty, which VelmoDB never writes: its description has 1 to 31 characters");
  }
  // CheckDatabase has found a zero within the name field before it calls this, so `zero` is not
  // null and the loop starts inside the header.
  const auto* zero = static_cast<const unsigned char*>(std::memchr(header, '\0', kNameSize));
  for (const unsigned char* at = zero; at < header + kNameSize; ++at) {
    if (*at != 0) {
      Differ(d, "the name field holds bytes after the name's terminating zero, where VelmoDB writes zero bytes");
      break;
    }
  }
  enum class Shown { kFlags, kNumber, kDate, kOffset };
  struct Field {
    const char* what;
    std::size_t at;
    bool wide;  // 4 bytes, not 2
    Shown shown;
    std::uint32_t expected;
  } const fields[] = {
      {"the attributes field", kAttributesAt, false, Shown::kFlags, 0},
      {"the version", kVersionAt, false, Shown::kNumber, 0},
      {"the creation date", kCreationDateAt, true, Shown::kDate, kDate},
      {"the modification date", kModificationDateAt, true, Shown::kDate, kDate},
      {"the backup date", kBackupDateAt, true, Shown::kDate, 0},
      {"the modification number", kModificationNumberAt, true, Shown::kNumber, 0},
      {"the app info offset", kAppInfoAt, true, Shown::kOffset, 0},
      {"the sort info offset", kSortInfoAt, true, Shown::kOffset, 0},
      {"the unique ID seed", kUniqueIdSeedAt, true, Shown::kNumber, 0},
  };
  // Each field is compared as a number first; only one that differs is put into words, in the form
  // that suits it.
  for (const Field& f : fields) {
    const std::uint32_t value = f.wide ? Get32(header + f.at) : Get16(header + f.at);
    if (value == f.expected) continue;
    char is[kShownSize];
    char writes[kShownSize];
    switch (f.shown) {
      case Shown::kFlags:
        std::snprintf(is, sizeof is, "0x%04X", unsigned{value});
        std::snprintf(writes, sizeof writes, "0x%04X", unsigned{f.expected});
        break;
      case Shown::kDate:
        ShowDate(value, is);
        ShowDate(f.expected, writes);
        break;
      case Shown::kNumber:
      case Shown::kOffset:
        std::snprintf(is, sizeof is, "%lu", static_cast<unsigned long>(value));
        std::snprintf(writes, sizeof writes, "%lu", static_cast<unsigned long>(f.expected));
        break;
    }
    Differ(d, "%s is %s, where VelmoDB writes %s", f.what, is, writes);
  }
}

// A short read counts as failure. On success the stream stands just past the bytes read, which
// CheckDatabase relies on for its plain reads.
bool ReadAt(std::FILE* file, long offset, unsigned char* bytes, std::size_t size) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, size, file) == size;
}

}  // namespace

bool CheckDatabase(std::FILE* file, DatabaseView& view, Fault& fault, Differences& differences) {
  // Cleared before the first return, so a file that fails early leaves an empty list rather than
  // stale text.
  differences.count = 0;
  if (std::fseek(file, 0, SEEK_END) != 0) return Unreadable(fault);
  const long end = std::ftell(file);
  if (end < 0) return Unreadable(fault);
  const auto size = static_cast<unsigned long long>(end);
  if (size < kHeaderSize) return Fail(fault, "the file is too short for a database header");
  // Offsets have 32 bits.
  if (size > 0xFFFFFFFFull) return Fail(fault, "the file is longer than any puzzle database");

  unsigned char header[kHeaderSize];
  if (!ReadAt(file, 0, header, sizeof header)) return Unreadable(fault);
  if (std::memcmp(header + kTypeAt, kTypeCreator, 4) != 0 || std::memcmp(header + kCreatorAt, kTypeCreator, 4) != 0) {
    return Fail(fault, "its type and creator are not Vmpz");
  }
  // CompareHeader and the NUL-terminated `view.name` both depend on this zero.
  if (!std::memchr(header, '\0', kNameSize)) return Fail(fault, "its name is not ended by a zero byte");
  if (Get32(header + kNextRecordListAt) != 0) return Fail(fault, "it has a second record list");
  const std::uint32_t entries = Get16(header + kNumRecordsAt);
  if (entries == 0) return Fail(fault, "it has no header record");
  // At most 78 + 8 * 65535 = 524358, so 32 bits hold it.
  const std::uint32_t listEnd = static_cast<std::uint32_t>(kHeaderSize + kEntrySize * entries);
  if (listEnd > size) return Fail(fault, "its record count is larger than the record list it holds");
  const std::uint32_t puzzles = entries - 1;
  // The least the file must hold, leaving out the gap, which is judged later. It also keeps the
  // subtraction that finds `first` from going below zero.
  if (size < listEnd + kHeaderRecordSize + kRecordSize * std::uint64_t{puzzles}) {
    return Fail(fault, "its record count is larger than the records it holds");
  }

  CompareHeader(header, differences);

  // Each record's size is the distance to the next one, the last one's to
  // the end. Their attributes and unique IDs the handheld may change.
  std::uint32_t previous = 0;
  unsigned long attributes = 0;
  unsigned long ids = 0;
  long firstAttribute = -1;
  long firstId = -1;
  unsigned firstAttributeValue = 0;
  std::uint32_t firstIdValue = 0;
  // One pass more than there are entries: the last takes the file's size as the offset that closes
  // the last record. Two puzzles give offsets 104, 112 and 187 and size 262, hence lengths 8, 75
  // and 75.
  for (std::uint32_t i = 0; i <= entries; ++i) {
    std::uint32_t offset = static_cast<std::uint32_t>(size);
    if (i < entries) {
      unsigned char entry[kEntrySize];
      // Continues where the header read stopped, at the first entry; a seek put in between would
      // break this.
      if (std::fread(entry, 1, sizeof entry, file) != sizeof entry) return Unreadable(fault);
      offset = Get32(entry);
      const std::uint32_t id = std::uint32_t{entry[5]} << 16 | std::uint32_t{entry[6]} << 8 | entry[7];
      // The count goes up only for a record that differs, and the first such record is kept as the
      // example in the message.
      if (entry[4] != kRecordAttributes && attributes++ == 0) {
        firstAttribute = static_cast<long>(i);
        firstAttributeValue = entry[4];
      }
      if (id != kUniqueIdBase + i && ids++ == 0) {
        firstId = static_cast<long>(i);
        firstIdValue = id;
      }
      if (offset < listEnd) return Fail(fault, "its data offset points into the header or the record list", i);
      if (offset > size) return Fail(fault, "its data offset is past the end of the file", i);
      // Strictly rising offsets keep `offset - previous` from wrapping round. The closing pass
      // needs no such test, since no offset is past the end.
      if (i > 0 && offset <= previous) return Fail(fault, "its data offset is not above the one before", i);
    }
    if (i > 0) {
      const std::uint32_t record = i - 1;
      const std::uint32_t length = offset - previous;
      // A record's length is known only one pass later, so the fault names `i - 1`, not `i`.
      if (record == 0 && length != kHeaderRecordSize) return Fail(fault, "the header record is not 8 bytes long", 0);
      if (record > 0 && length != kRecordSize) return Fail(fault, "the record is not 75 bytes long", record);
    }
    previous = offset;
  }
  if (attributes > 0) {
    Differ(differences, "%lu record%s attributes other than 0x%02X, which VelmoDB writes (record %ld has 0x%02X)",
           attributes, attributes == 1 ? " has" : "s have", unsigned{kRecordAttributes}, firstAttribute,
           firstAttributeValue);
  }
  if (ids > 0) {
    Differ(differences, "%lu record%s other unique IDs than VelmoDB writes (record %ld has 0x%06X, not 0x%06X)", ids,
           ids == 1 ? " has" : "s have", firstId, unsigned{firstIdValue},
           unsigned{kUniqueIdBase + static_cast<std::uint32_t>(firstId)});
  }

  // With all lengths proved, counting back from the end gives the first entry's offset: 262 - 150
  // - 8 = 104.
  const long first = static_cast<long>(size - kRecordSize * std::uint64_t{puzzles} - kHeaderRecordSize);
  const auto gap = static_cast<std::uint32_t>(first) - listEnd;
  unsigned char gapBytes[kGapSize];
  // Another gap is only a difference, as the offsets say where the records are. Its bytes are
  // looked at only when there are exactly two.
  if (gap != kGapSize) {
    Differ(differences, "the records begin %lu bytes after the record list, where VelmoDB leaves %zu zero bytes",
           static_cast<unsigned long>(gap), kGapSize);
  } else if (!ReadAt(file, listEnd, gapBytes, sizeof gapBytes)) {
    return Unreadable(fault);
  } else if (gapBytes[0] != 0 || gapBytes[1] != 0) {
    Differ(differences, "the %zu bytes after the record list are not zero, as VelmoDB writes them", kGapSize);
  }
  unsigned char head[kHeaderRecordSize];
  // Leaves the stream at the first puzzle record, where the loop below starts reading.
  if (!ReadAt(file, first, head, sizeof head)) return Unreadable(fault);
  if (Get16(head) != kHeaderRecordFirst || Get16(head + 2) != kHeaderRecordSecond ||
      Get16(head + 6) != kHeaderRecordLast) {
    return Fail(fault, "the header record does not hold 1, 0, the puzzle count and 1", 0);
  }
  if (Get16(head + 4) != puzzles) return Fail(fault, "the header record's puzzle count differs from the record list", 0);

  // `view` is filled before the puzzles are checked, so it means something only when the result is
  // true.
  std::memcpy(view.name, header, kNameSize);
  view.puzzles = static_cast<std::uint16_t>(puzzles);
  view.firstPuzzle = static_cast<std::uint32_t>(first) + kHeaderRecordSize;
  // Record 0 is the header record, so puzzle `k` is also record `k` in a fault.
  for (std::uint32_t k = 1; k <= puzzles; ++k) {
    unsigned char record[kRecordSize];
    if (!ReadPuzzle(file, record)) return Unreadable(fault);
    if (const char* what = CheckRecord(record)) return Fail(fault, what, k);
  }
  return true;
}

// Needed after CheckDatabase, which leaves the stream behind the last puzzle.
bool SeekPuzzles(std::FILE* file, const DatabaseView& view) {
  return std::fseek(file, static_cast<long>(view.firstPuzzle), SEEK_SET) == 0;
}

// False at the end of the file as well as on an error; the caller counts up to `view.puzzles`.
bool ReadPuzzle(std::FILE* file, unsigned char record[kRecordSize]) {
  return std::fread(record, 1, kRecordSize, file) == kRecordSize;
}

}  // namespace velmo
