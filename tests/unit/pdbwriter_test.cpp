/*
 * Runs velmo::WriteDatabase on temporary files and compares the database it writes with expected
 * bytes. Write puts the work records into one file, has the database written to another and reads
 * that back whole. Small databases are spelled out from their first byte; large ones are checked
 * by size, record count and chosen entries of the record list. The refusal tests look at the
 * result alone.
 */
#include "pdb/pdbwriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bytes.h"

namespace {

using velmo::WriteResult;
using velmotest::Big;
using velmotest::Hex;
using velmotest::Records;
using velmotest::ShowHex;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File TempWith(const std::string& bytes) {
  File f(std::tmpfile(), std::fclose);
  std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  // Back to the first byte for the reader; C also requires a reposition between writing and
  // reading the same stream.
  std::rewind(f.get());
  return f;
}

std::string Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string bytes;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
  return bytes;
}

struct Written {
  WriteResult result;
  std::string bytes;
};

Written Write(const std::string& description, std::uint16_t records, const std::string& work) {
  char name[velmo::kNameSize] = {};
  // std::string::copy adds no NUL, so the zero fill above has to end the name; the description
  // must be shorter than kNameSize.
  description.copy(name, description.size());
  File in = TempWith(work);
  File out(std::tmpfile(), std::fclose);
  // The count is passed as claimed, whatever the work file holds, which lets the refusal test make
  // the two disagree.
  const WriteResult r = velmo::WriteDatabase(name, records, in.get(), out.get());
  return {r, Contents(out.get())};
}

std::string NameField(const std::string& description) {
  // The description may not exceed 32 characters, or the unsigned subtraction wraps around.
  return description + std::string(32 - description.size(), '\0');
}

// These 44 bytes follow the 32 of the name, so the record count stands at offset 76 and the record
// list at 78.
const std::string kFixedHeader = Hex(
    "00 00 00 00 AE 44 D1 06 AE 44 D1 06"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "56 6D 70 7A 56 6D 70 7A"
    "00 00 00 00 00 00 00 00");

TEST(WriteDatabase, NoPuzzle) {
  const Written w = Write("Empty", 0, "");
  EXPECT_EQ(w.result, WriteResult::kWritten);
  EXPECT_EQ(ShowHex(w.bytes), ShowHex(NameField("Empty") + kFixedHeader +
                                       Hex("00 01  00 00 00 58 40 6F 80 00  00 00"
                                           "00 01 00 00 00 00 00 01")));
}

TEST(WriteDatabase, TwoPuzzles) {
  const std::string work = Records(2);
  const Written w = Write("Two of them", 2, work);
  EXPECT_EQ(w.result, WriteResult::kWritten);
  // Header and count take 78 bytes, three entries 24 and a gap 2, so data starts at 104 (0x68).
  // The first record has 8 bytes, the two puzzles 75 each: 104 + 8 + 150 = 262.
  ASSERT_EQ(w.bytes.size(), 262u);
  EXPECT_EQ(ShowHex(w.bytes.substr(0, 112)),
            ShowHex(NameField("Two of them") + kFixedHeader +
                    Hex("00 03"
                        "00 00 00 68 40 6F 80 00"
                        "00 00 00 70 40 6F 80 01"
                        "00 00 00 BB 40 6F 80 02"
                        "00 00"
                        "00 01 00 00 00 02 00 01")));
  EXPECT_EQ(w.bytes.substr(112), work);
}

TEST(WriteDatabase, DescriptionsFillTheNameField) {
  const std::string longest(31, '~');
  EXPECT_EQ(Write(longest, 0, "").bytes.substr(0, 32), longest + '\0');
  EXPECT_EQ(Write("A", 0, "").bytes.substr(0, 32), "A" + std::string(31, '\0'));
}

// The record-list entry i of a database of n puzzles.
std::string Entry(const std::string& db, std::uint32_t i) { return db.substr(78 + 8 * i, 8); }

// The counts are chosen for their carries. Entry 790 of 790 lies at 80 + 8 * 791 + 8 + 789 * 75 =
// 65591, or 0x10037, just past 16 bits. In the entry's second half the index is added to
// 0x406F8000, so 65534 carries into the upper bytes: 0x40707FFE.
TEST(WriteDatabase, LargeCountsKeepEveryBit) {
  struct Case {
    std::uint32_t n;
    std::uint32_t entry;
    std::string bytes;  // hex
  } const cases[] = {
      {1, 0, "00 00 00 60 40 6F 80 00"},
      {1, 1, "00 00 00 68 40 6F 80 01"},
      {790, 790, "00 01 00 37 40 6F 83 16"},
      {300, 255, "00 00 54 2A 40 6F 80 FF"},
      {300, 256, "00 00 54 75 40 6F 81 00"},
      {65534, 0, "00 08 00 48 40 6F 80 00"},
      {65534, 65534, "00 52 FF 6F 40 70 7F FE"},
  };
  for (const Case& c : cases) {
    const Written w = Write("Big", static_cast<std::uint16_t>(c.n), Records(c.n));
    ASSERT_EQ(w.result, WriteResult::kWritten);
    ASSERT_EQ(w.bytes.size(), velmo::DatabaseSize(c.n)) << c.n;
    EXPECT_EQ(ShowHex(Entry(w.bytes, c.entry)), ShowHex(Hex(c.bytes))) << c.n << " entry " << c.entry;
    // One more than the puzzles, for the 8-byte record in front of them; 65534 puzzles give
    // 0xFFFF, the most two bytes can hold.
    EXPECT_EQ(w.bytes.substr(76, 2), Big(c.n + 1, 2));
    EXPECT_EQ(w.bytes.substr(velmo::FirstDataOffset(c.n), 8), Hex("00 01 00 00") + Big(c.n, 2) + Hex("00 01"));
  }
  EXPECT_EQ(velmo::DatabaseSize(65534), 5439418u);
}

// One record too few, one byte too many, and a byte where nothing should be: the file must match
// the count exactly.
TEST(WriteDatabase, WorkFileThatDoesNotHoldTheRecordsIsRefused) {
  EXPECT_EQ(Write("x", 2, Records(1)).result, WriteResult::kReadFailed);
  EXPECT_EQ(Write("x", 1, Records(1) + "y").result, WriteResult::kReadFailed);
  EXPECT_EQ(Write("x", 0, "y").result, WriteResult::kReadFailed);
}

TEST(WriteDatabase, AFailedWriteIsReported) {
  char name[velmo::kNameSize] = "x";
  File in = TempWith(Records(3));
  File out(std::fopen("/dev/full", "wb"), std::fclose);
  ASSERT_NE(out, nullptr);
  // Linux's /dev/full refuses each write for lack of space. Without a buffer that error is met
  // during WriteDatabase instead of waiting for a later flush.
  std::setvbuf(out.get(), nullptr, _IONBF, 0);
  EXPECT_EQ(velmo::WriteDatabase(name, 3, in.get(), out.get()), WriteResult::kWriteFailed);
}

}  // namespace
