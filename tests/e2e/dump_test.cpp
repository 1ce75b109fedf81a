// VelmoDump: a database back to source, and the files it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "bytes.h"
#include "cli/version.h"
#include "harness.h"

namespace velmotest {
namespace {

// These four bytes would end or cut a source line. The generator and the coverage check at the end
// of OfRandomSources share this test, so they agree on which bytes can come up.
bool NeverInALine(unsigned char c) { return c == 0 || c == '\n' || c == '\r' || c == 0x1A; }

// A random valid source: any byte a cell may hold, any order of lines,
// indentation, comments and CR LF. Records the cell bytes it used.
std::string RandomSource(std::mt19937& rng, std::set<int>& used) {
  // The modulo gives 0 to n - 1, so n must be above zero.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Draws again until the byte fits. In the last place of a line a blank or tab is refused too, as
  // trailing white space would not survive: that leaves 250 possible values there and 252
  // elsewhere.
  auto cellByte = [&](bool last) {
    for (;;) {
      const int c = 1 + pick(255);
      if (NeverInALine(static_cast<unsigned char>(c)) || (last && (c == ' ' || c == '\t'))) continue;
      return static_cast<char>(c);
    }
  };
  std::string source = "// random\n";
  // 0 to 5 puzzles; with 0 the source is the comment line alone.
  const int puzzles = pick(6);
  for (int p = 0; p < puzzles; ++p) {
    std::string lines[5];
    for (int row = 0; row < 4; ++row) {
      lines[row] = std::to_string(row + 1);
      for (int x = 0; x < 14; ++x) {
        const char c = cellByte(x == 13);
        // Only board cells are recorded, not the category's bytes. The cast keeps bytes from 128
        // up positive where char is signed; without it the later lookup of 128 to 255 would find
        // nothing.
        used.insert(static_cast<unsigned char>(c));
        lines[row] += c;
      }
    }
    lines[4] = "5";
    // 0 to 14 characters, the most that fit before the zero byte in the 15-byte category field. At
    // 0 the line is a bare "5".
    const int length = pick(15);
    for (int i = 0; i < length; ++i) lines[4] += cellByte(i == length - 1);
    int order[5] = {0, 1, 2, 3, 4};
    // The standard fixes the output of mt19937 but not how std::shuffle uses it, so a source's
    // number stands for the same text only under the same standard library.
    std::shuffle(order, order + 5, rng);
    for (int k : order) {
      // Indents by 0 to 2 blanks or tabs. The two picks are arguments of one call, so the compiler
      // chooses which is drawn first.
      source += std::string(static_cast<std::size_t>(pick(3)), pick(2) ? ' ' : '\t') + lines[k];
      source += pick(4) == 0 ? "\r\n" : "\n";
      // May fall between two lines of the same puzzle, so blank lines and comments are tried
      // inside a puzzle as well as around it.
      if (pick(5) == 0) source += "\n// between\n";
    }
  }
  return source;
}

// Holds the text after "warning: " only; each user puts the file name in front, since the tests
// dump databases of different names.
constexpr char kUtf8Name[] =
    "the name is UTF-8, which the handheld shows as other letters, a byte a cell; "
    "give VelmoDB the description in Windows-1252\n";

struct RoundTrip {
  std::string db;
  std::string dump;
};

// Converts, dumps, converts the dump and dumps again: both pairs must agree.
void ExpectRoundTrip(const std::string& source, const std::string& description, const std::string& what) {
  // An ASSERT in this helper returns from the helper alone. The caller goes on with its next
  // source, so `what` has to say which one failed.
  Sandbox box;
  box.Put("in.vdb", source);
  ASSERT_EQ(RunVelmoDB(box, {"in.vdb", "first.pdb", description}).status, 0) << what;
  const RunResult dump = RunVelmoDump(box, {"first.pdb"});
  ASSERT_EQ(dump.status, 0) << what << ": " << dump.err;
  // A description in UTF-8 draws its warning, which WarnsOfAUtf8Name looks at.
  EXPECT_TRUE(dump.err.empty() || dump.err == "first.pdb: warning: " + std::string(kUtf8Name)) << what;
  box.Put("dump.vdb", dump.out);
  // The description is an argument again because the dump carries it only in a comment. With
  // another one the names, and so the two databases, would differ.
  const RunResult again = RunVelmoDB(box, {"dump.vdb", "second.pdb", description});
  ASSERT_EQ(again.status, 0) << what << ": " << again.out;
  // The databases are compared, not the sources: a dump puts lines in order and drops indentation
  // and comments, so its text may differ from the source that was written.
  EXPECT_EQ(ShowHex(box.Get("second.pdb")), ShowHex(box.Get("first.pdb"))) << what;
  // The second dump must repeat the first to the byte, which shows that dumping its own output
  // changes nothing more.
  const RunResult second = RunVelmoDump(box, {"second.pdb"});
  EXPECT_EQ(second.out, dump.out) << what << ": status " << second.status << ", " << second.err;
}

TEST(VelmoDump, RoundTripOfTheSample) {
  const std::string sample = ReadFile(std::string(VELMODB_EXAMPLES) + "/sample.vdb");
  // ReadFile's text for a file it cannot find; without this check that text itself would go to the
  // converter as the source.
  ASSERT_NE(sample, "<missing>");
  ExpectRoundTrip(sample, "Sample puzzles", "sample");
  ExpectRoundTrip(Puzzles(300), "Generated", "300 generated puzzles");
  // An empty source is valid: it gives a database with a header record and no puzzles.
  ExpectRoundTrip("", "Empty", "no puzzle");
}

// 300 random sources in ten parts, so that the emulated runs, which shard
// by test, spread them over the cores. Each part generates all 300, so every
// part sees the same sources and checks that every cell byte came up.
class RandomRoundTrips : public testing::TestWithParam<int> {};

TEST_P(RandomRoundTrips, OfRandomSources) {
  constexpr int kSources = 300;
  constexpr int kParts = 10;
  // The fixed seed makes the ten parts draw the same sequence, so source 57 is the same text in
  // each of them.
  std::mt19937 rng(20261222);
  std::set<int> used;
  for (int i = 0; i < kSources; ++i) {
    std::string description;
    // 1 to 31 characters, the lengths VelmoDB accepts for a description.
    const int length = 1 + static_cast<int>(rng() % 31);
    // Windows and the web take a description as characters: printable ASCII is the same either way.
    for (int k = 0; k < length; ++k) {
      // As text, 0x20 to 0x7E. As bytes, 1 to 255: zero is left out because it would end the
      // argument. Such bytes can happen to form UTF-8, which is why ExpectRoundTrip lets that
      // warning pass.
      description += static_cast<char>(ArgumentsAreText() ? 0x20 + rng() % 95 : 1 + rng() % 255);
    }
    // Generated even when another part runs it: skipping a source would shift the random sequence
    // for those after it and leave gaps in `used`.
    const std::string source = RandomSource(rng, used);
    // Part 3 runs sources 3, 13, 23 and so on up to 293, 30 in all.
    if (i % kParts == GetParam()) ExpectRoundTrip(source, description, "random source " + std::to_string(i));
  }
  // Every byte a cell may hold came up at least once.
  for (int c = 1; c < 256; ++c) {
    if (!NeverInALine(static_cast<unsigned char>(c))) {
      EXPECT_TRUE(used.count(c)) << "byte " << c;
    }
  }
}

// The end is excluded, so the parameters are 0 to 9. They must match kParts in the test body: with
// a shorter range some sources would be generated but not run.
INSTANTIATE_TEST_SUITE_P(VelmoDump, RandomRoundTrips, testing::Range(0, 10));

// Names the handheld shows as typed, and those it shows as other letters;
// the source keeps the name's bytes either way.
TEST(VelmoDump, WarnsOfAUtf8Name) {
  Sandbox box;
  box.Put("in.vdb", "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n");
  struct Case {
    const char* what;
    std::string description;
    bool warns;
  } const cases[] = {
      {"UTF-8 letters", "\xC3\x89nigmes d'\xC3\xA9t\xC3\xA9", true},
      {"a UTF-8 euro sign alone", "\xE2\x82\xAC", true},
      {"a character beyond the first plane", "A\xF0\x9F\x98\x80", true},
      {"Windows-1252 letters", "\xC9nigmes d'\xE9t\xE9", false},
      {"ASCII", "Pack of the week", false},
      {"a UTF-8 lead byte without its end", "Caf\xC3", false},
      {"an overlong form, no UTF-8", "\xC0\xAF", false},
  };
  if (ArgumentsAreText()) {
    // Windows and the page take the description as characters, stored in
    // Windows-1252: nothing to warn of.
    ASSERT_EQ(RunVelmoDB(box, {"in.vdb", "name.pdb", "\xC3\x89nigmes"}).status, 0);
    const RunResult r = RunVelmoDump(box, {"name.pdb"});
    EXPECT_EQ(r.err, "");
    // The two UTF-8 bytes C3 89 have become the single byte C9. The hex escape ends at "n", which
    // is no hex digit.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "// VelmoDump of \"\xC9nigmes\": 1 puzzles");
    // The cases below need the exact bytes of the description to reach the program, which
    // arguments passed as text do not allow.
    return;
  }
  for (const Case& c : cases) {
    ASSERT_EQ(RunVelmoDB(box, {"in.vdb", "name.pdb", c.description}).status, 0) << c.what;
    for (const char* strict : {"", "--strict"}) {
      std::vector<std::string> args{"name.pdb"};
      // The empty string stands for a run without the option; passed on, it would be an argument
      // of its own.
      if (*strict) args.insert(args.begin(), strict);
      const RunResult r = RunVelmoDump(box, args);
      // The same warning is expected with --strict, and status 0 with it: a UTF-8 name is still
      // one VelmoDB writes, so it is no difference for --strict to turn into an error.
      EXPECT_EQ(r.err, c.warns ? "name.pdb: warning: " + std::string(kUtf8Name) : "") << c.what << strict;
      EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "// VelmoDump of \"" + c.description + "\": 1 puzzles")
          << c.what << strict;
      EXPECT_EQ(r.status, 0) << c.what << strict;
    }
  }
}

TEST(VelmoDump, OutputFormat) {
  Sandbox box;
  // The lines stand out of order, and the dump gives them as 1 to 5. Board letters come back in
  // lower case, blanks and the "#" in a corner as asterisks, while the category keeps its case and
  // its blank.
  box.Put("in.vdb", "5Daily Ritual\n2**Morning*Tea*\n1**************\n4#*************\n3*On The Porch!\n");
  // The line feed and Ctrl-Z come back as \x0A and \x1A and the backslash doubled, while quotes
  // stay as they are. A raw line feed would end the comment and leave the rest of the name to be
  // read as source.
  ASSERT_EQ(RunVelmoDB(box, {"in.vdb", "out.pdb", "Line\nfeed\x1A\\ and \"quotes\""}).status, 0);
  const RunResult r = RunVelmoDump(box, {"out.pdb"});
  EXPECT_EQ(r.out,
            "// VelmoDump of \"Line\\x0Afeed\\x1A\\\\ and \"quotes\"\": 1 puzzles\n"
            "\n"
            "// Puzzle 1\n"
            "1**************\n"
            "2**morning*tea*\n"
            "3*on*the*porch!\n"
            "4**************\n"
            "5Daily Ritual\n");
  EXPECT_EQ(r.status, 0);
}

// Each case makes one edit to a valid database and expects the one message it leads to.
struct Malformed {
  const char* what;
  std::size_t at;        // where to write `bytes` into the valid database; npos: cut the file at `cut`
  std::string bytes;     // hex
  std::size_t cut;
  std::string message;   // after "ERROR:  "
};

TEST(VelmoDump, RefusesMalformedDatabases) {
  const std::size_t npos = std::string::npos;
  // Two puzzles: entries at 78, 86, 94; the header record at 104; records at 112 and 187.
  const std::string file = "ERROR:  bad.pdb is no puzzle database: ";
  const std::string rec1 = "ERROR:  Invalid record 1 in bad.pdb: ";
  // A puzzle record is four rows of 14 cells and a zero byte, then 15 bytes of category: 4 * 15 +
  // 15 = 75. Record 1 thus has its row ends at 126, 141, 156 and 171 and its category at 172 to
  // 186. Numbers are big-endian: moving record 2 from 187 to 0xBA, 186, leaves record 1 with 186 -
  // 112 = 74 bytes.
  const Malformed cases[] = {
      {"truncated header", npos, "", 77, file + "the file is too short for a database header!\n\n"},
      {"empty file", npos, "", 0, file + "the file is too short for a database header!\n\n"},
      {"bytes after the last record", 262, std::string(1000, '\0'), 0,
       "ERROR:  Invalid record 2 in bad.pdb: the record is not 75 bytes long!\n\n"},
      {"wrong type", 60, "64617461", 0, file + "its type and creator are not Vmpz!\n\n"},
      {"wrong creator", 64, "566D707B", 0, file + "its type and creator are not Vmpz!\n\n"},
      {"name without its zero byte", 0, std::string(64, 'A'), 0, file + "its name is not ended by a zero byte!\n\n"},
      {"a second record list", 72, "00000001", 0, file + "it has a second record list!\n\n"},
      {"no record at all", 76, "0000", 0, file + "it has no header record!\n\n"},
      {"count larger than the list", 76, "FFFF", 0, file + "its record count is larger than the record list it holds!\n\n"},
      {"count larger than the records", 76, "0004", 0, file + "its record count is larger than the records it holds!\n\n"},
      {"truncated last record", npos, "", 261,
       "ERROR:  Invalid record 2 in bad.pdb: the record is not 75 bytes long!\n\n"},
      {"offset into the list", 86, "00000050", 0,
       "ERROR:  Invalid record 1 in bad.pdb: its data offset points into the header or the record list!\n\n"},
      {"offsets out of order", 94, "00000070", 0,
       "ERROR:  Invalid record 2 in bad.pdb: its data offset is not above the one before!\n\n"},
      {"offset past the end", 94, "00010000", 0,
       "ERROR:  Invalid record 2 in bad.pdb: its data offset is past the end of the file!\n\n"},
      {"record of 74 bytes", 94, "000000BA", 0, rec1 + "the record is not 75 bytes long!\n\n"},
      {"record of 76 bytes", 94, "000000BC", 0, rec1 + "the record is not 75 bytes long!\n\n"},
      {"header record of 9 bytes", 86, "00000071", 0,
       "ERROR:  Invalid record 0 in bad.pdb: the header record is not 8 bytes long!\n\n"},
      {"header record with another count", 108, "0003", 0,
       "ERROR:  Invalid record 0 in bad.pdb: the header record's puzzle count differs from the record list!\n\n"},
      {"header record with other constants", 104, "0002", 0,
       "ERROR:  Invalid record 0 in bad.pdb: the header record does not hold 1, 0, the puzzle count and 1!\n\n"},
      {"line feed on the board", 113, "0A", 0, rec1 + "a board cell holds a NUL, line feed, carriage return or Ctrl-Z!\n\n"},
      {"carriage return on the board", 130, "0D", 0, rec1 + "a board cell holds a NUL, line feed, carriage return or Ctrl-Z!\n\n"},
      {"Ctrl-Z on the board", 145, "1A", 0, rec1 + "a board cell holds a NUL, line feed, carriage return or Ctrl-Z!\n\n"},
      {"NUL on the board", 114, "00", 0, rec1 + "a board cell holds a NUL, line feed, carriage return or Ctrl-Z!\n\n"},
      {"upper case on the board", 115, "41", 0, rec1 + "a board cell holds an upper-case letter!\n\n"},
      {"asterisk off the corners", 116, "2A", 0, rec1 + "an asterisk stands on the board off the corners!\n\n"},
      {"corner not marked", 112, "20", 0, rec1 + "a corner is not marked with an asterisk!\n\n"},
      {"row not ended by zero", 126, "61", 0, rec1 + "a board row is not ended by a zero byte!\n\n"},
      {"row ending in a tab", 140, "09", 0, rec1 + "a board row ends in a tab!\n\n"},
      {"category not ended", 172, std::string(30, 'C'), 0, rec1 + "the category is not ended by a zero byte!\n\n"},
      {"category not zero-filled", 186, "43", 0, rec1 + "the category is not filled with zero bytes!\n\n"},
      {"category with a line feed", 173, "0A", 0, rec1 + "the category holds a line feed, carriage return or Ctrl-Z!\n\n"},
      {"category ending in a blank", 172, "43 20 00 00 00 00 00 00 00 00 00 00 00 00 00", 0, rec1 + "the category ends in a blank!\n\n"},
      {"bad bytes in the second record", 188, "2A", 0,
       "ERROR:  Invalid record 2 in bad.pdb: an asterisk stands on the board off the corners!\n\n"},
  };
  Sandbox box;
  box.Put("in.vdb", Puzzles(2));
  ASSERT_EQ(RunVelmoDB(box, {"in.vdb", "good.pdb", "Good"}).status, 0);
  const std::string good = box.Get("good.pdb");
  // The offsets in the table hold only for this layout: 104 bytes up to the header record, 8 for
  // it and 2 * 75 for the puzzles. With another size the edits would hit other fields.
  ASSERT_EQ(good.size(), 262u);
  for (const Malformed& c : cases) {
    std::string bad = good;
    if (c.at == npos) {
      // The cuts at 77 and 261 are each one byte short, of the 78-byte header and of the whole
      // file.
      bad.resize(c.cut);
    } else {
      // Text made only of hex digits and blanks is read as hex, anything else as raw bytes. So 64
      // times "A" gives 32 bytes of 0xAA, just the name field, and 30 times "C" gives 15 bytes,
      // just the category, while the 1000 NULs stay as they are.
      const std::string bytes = c.bytes.find_first_not_of("0123456789ABCDEF ") == std::string::npos ? Hex(c.bytes) : c.bytes;
      // Overwrites in place, so the file keeps its length. Offset 262 is the end of the string,
      // which replace still accepts, and there the bytes are appended; a larger offset would
      // throw.
      bad.replace(c.at, bytes.size(), bytes);
    }
    box.Put("bad.pdb", bad);
    const RunResult r = RunVelmoDump(box, {"bad.pdb"});
    EXPECT_EQ(r.err, c.message) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    // Status 1 means the content was refused; a file that cannot be opened gives 2, as
    // UsageAndFiles expects.
    EXPECT_EQ(r.status, 1) << c.what;
  }
}

// What the handheld's backups change, and other fields VelmoDB writes as
// constants: read, with a warning for each field, since VelmoDB rebuilds the
// puzzles but not those bytes; --strict makes each an error.
TEST(VelmoDump, ReadsWhatTheGameReadsAndNamesEachDifference) {
  Sandbox box;
  box.Put("in.vdb", Puzzles(2));
  ASSERT_EQ(RunVelmoDB(box, {"in.vdb", "good.pdb", "Good"}).status, 0);
  const std::string good = box.Get("good.pdb");
  const std::string dump = RunVelmoDump(box, {"good.pdb"}).out;
  // Works on a copy, so `good` stays intact for the next case. Two digits make one byte, so the
  // hex must hold no blanks here, unlike in the table of malformed files: they would count toward
  // the length and shift the bytes behind.
  auto patch = [&](std::size_t at, const std::string& hex) { return std::string(good).replace(at, hex.size() / 2, Hex(hex)); };
  // 1,000 bytes between the record list and the records, every offset moved past them.
  std::string shifted = good;
  // 102 is the end of the record list, 78 + 3 * 8. The entries lie before it and stay in place,
  // while the 2 bytes already there make the gap 1002.
  shifted.insert(102, std::string(1000, 'j'));
  for (std::size_t entry = 78; entry < 102; entry += 8) {
    // Only the low two bytes of each four-byte offset are changed, enough for values this small:
    // 104 becomes 1104, 0x0450, stored as 04 and 50. Without the casts 187, 0xBB, would be read as
    // negative where char is signed.
    const unsigned offset = (static_cast<unsigned char>(shifted[entry + 2]) << 8 | static_cast<unsigned char>(shifted[entry + 3])) + 1000;
    shifted[entry + 2] = static_cast<char>(offset >> 8);
    shifted[entry + 3] = static_cast<char>(offset);
  }
  struct Case {
    const char* what;
    std::string file;
    std::string differences;  // each after "bad.pdb: warning: "
  } const cases[] = {
      {"a backup's header",
       patch(32, "0008" "0001" "B5C1A2F0" "B5C1A2F0" "B5C1A2F0" "0000000C" "00000000" "00000000"),
       "the attributes field is 0x0008, where VelmoDB writes 0x0000\n"
       "the version is 1, where VelmoDB writes 0\n"
       "the creation date is 2000-08-17 14:10:56, where VelmoDB writes 1996-08-24 15:32:22\n"
       "the modification date is 2000-08-17 14:10:56, where VelmoDB writes 1996-08-24 15:32:22\n"
       "the backup date is 2000-08-17 14:10:56, where VelmoDB writes 0\n"
       "the modification number is 12, where VelmoDB writes 0\n"},
      {"info offsets and a seed", patch(52, "00000010" "00000020") .replace(68, 4, Hex("00000003")),
       "the app info offset is 16, where VelmoDB writes 0\n"
       "the sort info offset is 32, where VelmoDB writes 0\n"
       "the unique ID seed is 3, where VelmoDB writes 0\n"},
      {"a backup's record attributes and IDs", patch(90, "20123456").replace(98, 4, Hex("60000001")),
       "2 records have attributes other than 0x40, which VelmoDB writes (record 1 has 0x20)\n"
       "2 records have other unique IDs than VelmoDB writes (record 1 has 0x123456, not 0x6F8001)\n"},
      {"an empty name, which no source rebuilds", patch(0, "00000000"),
       "the name is empty, which VelmoDB never writes: its description has 1 to 31 characters\n"},
      {"bytes after the name's zero", patch(20, "58"),
       "the name field holds bytes after the name's terminating zero, where VelmoDB writes zero bytes\n"},
      {"bytes between the record list and the records", shifted,
       "the records begin 1002 bytes after the record list, where VelmoDB leaves 2 zero bytes\n"},
      {"the two bytes after the record list", patch(102, "0101"),
       "the 2 bytes after the record list are not zero, as VelmoDB writes them\n"},
  };
  for (const Case& c : cases) {
    box.Put("bad.pdb", c.file);
    std::string warnings, errors;
    // Takes the list apart at its line feeds and gives each line the prefix for either run. The
    // last line needs its line feed too, or it would be left out of both.
    for (std::size_t from = 0, lf; (lf = c.differences.find('\n', from)) != std::string::npos; from = lf + 1) {
      warnings += "bad.pdb: warning: " + c.differences.substr(from, lf + 1 - from);
      errors += "bad.pdb: error: " + c.differences.substr(from, lf + 1 - from);
    }
    RunResult r = RunVelmoDump(box, {"bad.pdb"});
    // The note comes once, after the warnings. With --strict there is no note, as no source is
    // written.
    EXPECT_EQ(r.err, warnings + "bad.pdb: note: VelmoDB builds the same puzzles from this source, but not the same bytes\n")
        << c.what;
    // The source names the database as the file does.
    const std::string named = c.file[0] == '\0' ? std::string(dump).replace(dump.find("Good"), 4, "") : dump;
    EXPECT_EQ(r.out, named) << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
    r = RunVelmoDump(box, {"--strict", "bad.pdb"});
    EXPECT_EQ(r.err, errors) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
  }
  // As VelmoDB wrote it: nothing to say, also with --strict.
  const RunResult strict = RunVelmoDump(box, {"good.pdb", "--strict"});
  EXPECT_EQ(strict.out, dump);
  EXPECT_EQ(strict.err, "");
  EXPECT_EQ(strict.status, 0);
}

TEST(VelmoDump, UsageAndFiles) {
  Sandbox box;
  // Linux lets a directory be opened for reading and fails only at the read, yet the message must
  // be that of a file that cannot be opened.
  std::filesystem::create_directory(box.Path("dir"));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } const cases[] = {
      {{}, "USAGE:  VelmoDump [--strict] DATABASE.pdb\n\n"},
      {{"a.pdb", "b.pdb"}, "USAGE:  VelmoDump [--strict] DATABASE.pdb\n\n"},
      {{"missing.pdb"}, "ERROR:  Unable to open missing.pdb!\n\n"},
      {{"dir"}, "ERROR:  Unable to open dir!\n\n"},
      {{"--frobnicate"}, "VelmoDump: unrecognized option '--frobnicate'\nTry 'VelmoDump --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunVelmoDump(box, c.args);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Wrong usage and files that cannot be opened share status 2.
    EXPECT_EQ(r.status, 2);
  }
}

// "-" is standard input, a file or a pipe, which cannot seek: the same
// source either way, and its messages name "<stdin>".
TEST(VelmoDump, ReadsStandardInput) {
  Sandbox box;
  box.Put("in.vdb", "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n");
  ASSERT_EQ(RunVelmoDB(box, {"in.vdb", "good.pdb", "Pack"}).status, 0);
  const RunResult named = RunVelmoDump(box, {"good.pdb"});
  ASSERT_EQ(named.status, 0);
  // 14 bytes, fewer than the 78 of a header, so the length check is the one that refuses it.
  box.Put("bad.pdb", "not a database");
  for (const bool pipe : {false, true}) {
    // After "--" the "-" must still mean standard input. The first element names its type because
    // the list's element type is deduced from it; the bare braces then convert to it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-"}, {"--", "-"}, {"--strict", "-"}}) {
      RunOptions options = Input("good.pdb");
      options.pipeInput = pipe;
      RunResult r = RunVelmoDump(box, args, options);
      EXPECT_EQ(r.out, named.out) << pipe << args.size();
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
    }
    RunOptions options = Input("bad.pdb");
    options.pipeInput = pipe;
    const RunResult r = RunVelmoDump(box, {"-"}, options);
    EXPECT_EQ(r.err, "ERROR:  <stdin> is no puzzle database: the file is too short for a database header!\n\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(VelmoDump, HelpAndVersion) {
  Sandbox box;
  RunResult r = RunVelmoDump(box, {"--help"});
  // Searching backwards from index 0 can match only there, so this tests that the help begins with
  // the usage line.
  EXPECT_EQ(r.out.rfind("Usage: VelmoDump [--strict] DATABASE.pdb", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("--version"), std::string::npos);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  r = RunVelmoDump(box, {"--version"});
  EXPECT_EQ(r.out, std::string("VelmoDump (VelmoDB) ") + velmo::kVersion + "\n" + velmo::kCopyright + "\nMIT License.\n");
  EXPECT_EQ(r.status, 0);
  // Neither option may leave a file behind.
  EXPECT_TRUE(box.Files().empty());
}

TEST(VelmoDump, AFailedWriteIsReported) {
  // On Linux each write to this device fails as if the disk were full.
  SKIP_ON_WINDOWS("/dev/full");
  Sandbox box;
  // The board lines alone take 2000 * 4 * 16 = 128,000 bytes, more than a usual output buffer
  // holds, so writing fails during the dump and not only at the last flush.
  box.Put("in.vdb", Puzzles(2000));
  ASSERT_EQ(RunVelmoDB(box, {"in.vdb", "out.pdb", "Many"}).status, 0);
  const RunResult r = RunIntoFullDevice(box, DumpUnderTest(), {"out.pdb"});
  EXPECT_EQ(r.err, "ERROR:  Unable to write the puzzle source!\n\n");
  // The database is valid, so this is 2, as for a file that cannot be opened, and not the 1 of
  // refused content.
  EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace velmotest
