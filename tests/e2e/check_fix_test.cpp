// VelmoCheck's fixes as data: each fix's edits in --format=json (and SARIF),
// the machine-applicable ones applied by --fix and written by --diff.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "fix/fixing.h"
#include "harness.h"
#include "os/memory.h"

namespace velmotest {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro of its own, Clang through __has_feature. The query
// stands inside the branch that has found __has_feature defined, because a compiler without it
// could not parse the call. The memory-limit check near the end of the tests asks for this value.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Rows 2 to 5 without row 1, so that a case can put its own broken first line before them.
// Changing a length here moves the byte offsets written out in the cases below.
const std::string kRows = "2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n";
// 78 bytes: four lines of 16 (digit, 14 cells, line feed) and the category's 14. The lines
// therefore begin at bytes 0, 16, 32, 48 and 64, and the last line feed is byte 77. The offsets in
// the cases are counted from these.
const std::string kClean = "1**************\n" + kRows;

// One JSON line of in.vdb; `column` 0 for none; `edit` the one
// machine-applicable fix's edit as start, end and text, or empty for none.
std::string Json(unsigned long line, int column, int end, const char* severity, const std::string& message,
                 const std::string& edit = "") {
  // The expected line is put together by hand and compared as bytes, so the order of the keys
  // counts as much as their values.
  std::string out = "{\"file\":\"in.vdb\",\"line\":" + std::to_string(line);
  // Columns count from 1 and `end` is the column after the last one marked: a single byte in
  // column 1 gives 1 and 2. With `column` 0 both are null, whatever `end` holds.
  out += column > 0 ? ",\"column\":" + std::to_string(column) + ",\"end_column\":" + std::to_string(end)
                    : ",\"column\":null,\"end_column\":null";
  // The message goes in as it is, without escaping, so a caller with a quote in it passes the
  // backslash too, as the spreadsheet case does.
  out += ",\"severity\":\"" + std::string(severity) + "\",\"message\":\"" + message + "\",\"fixes\":[";
  // The braces around the edit are added here. A fix of several edits is passed as one string with
  // "},{" between them, which closes one object and opens the next inside the same fix.
  if (!edit.empty()) out += "{\"applicability\":\"machine-applicable\",\"edits\":[{" + edit + "}]}";
  // The notes are left empty, so a diagnostic that carries notes, or more than one fix, has to be
  // written out in full by its test.
  return out + "],\"notes\":[]}\n";
}

// Byte offsets into the source as it lies on disk, the end not included. Equal offsets insert: 15,
// 15 puts text before byte 15, while 15, 16 replaces that byte. In the blank-cell case row 4
// begins at byte 48, its 13 cells fill 49 to 61, and the blank is 62 to 63; with CR LF three
// returns come before it, hence 65 to 66. `text` is already JSON, so a line feed is passed as a
// backslash and an n.
std::string Edit(int start, int end, const std::string& text) {
  return "\"start\":" + std::to_string(start) + ",\"end\":" + std::to_string(end) + ",\"text\":\"" + text + "\"";
}

// Two tests share these cases: one compares `json` with what --format=json prints, the other
// `fixed` with what --fix and --diff make of `source`. A new case needs both filled in.
struct FixCase {
  // Printed when an expectation fails, to tell which case of the loop it was.
  const char* why;
  std::string source;
  std::string json;   // --format=json
  // Equal to `source` where no fix is to be made; FixAndDiffMakeEachFix takes that equality as the
  // sign that nothing may change.
  std::string fixed;  // the file after --fix
};

// The plain-text form of a diagnostic from its severity on, with its line feed, so a test puts the
// file name and "1:1: " before it and compares the whole output.
const char kLooksLikeOne[] =
    "error: 'l' is not a line kind: puzzle lines start with 1 to 5, comments with //; it looks like row 1's digit 1 "
    "(type the digit)\n";
// The middle of a message: the case puts the byte that was found before it and the reason for the
// fix after it.
const char kNotAKind[] = "is not a line kind: puzzle lines start with 1 to 5, comments with //";

// One source for each fix VelmoCheck decides, and where its bytes lie.
const std::vector<FixCase>& FixCases() {
  // Built at the first call, from a test's body, when kRows and kClean already exist. The quoted
  // category shows how several edits are counted: its line begins at byte 64 with the opening
  // quote; the doubled quotes are bytes 72 and 73, then 80 and 81, and the closing quote is 82.
  // Deleting 64, 72, 80 and 82 leaves one quote of each pair.
  static const std::vector<FixCase> cases = {
      {"a byte-order mark", "\xEF\xBB\xBF" + kClean,
       Json(1, 1, 2, "error",
            "the file starts with a UTF-8 byte-order mark, which VelmoDB reads as text: save the file without it, "
            "as Windows-1252",
            Edit(0, 3, "")),
       kClean},
      {"a blank last cell that trimming took",
       "1**************\n2**Morning*Tea*\n3*On The Porch!\n4************* \n5Daily Ritual\n",
       Json(4, 15, 16, "error", "row 4 has 13 cells; a row needs exactly 14 (write a blank last cell as '*')",
            Edit(62, 63, "*")),
       kClean},
      {"the same, a tab, in a file of CR LF line ends: offsets count the returns",
       "1**************\r\n2**Morning*Tea*\r\n3*On The Porch!\r\n4*************\t\r\n5Daily Ritual\r\n",
       // The tab spans columns 15 and 16.
       Json(4, 15, 17, "error", "row 4 has 13 cells; a row needs exactly 14 (write a blank last cell as '*')",
            Edit(65, 66, "*")),
       "1**************\r\n2**Morning*Tea*\r\n3*On The Porch!\r\n4**************\r\n5Daily Ritual\r\n"},
      {"two lines joined", "1**************2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n",
       Json(1, 16, 17, "error",
            "row 1 has 29 cells; a row needs exactly 14: it is row 1 joined to row 2, which begins here (break the "
            "line before it)",
            Edit(15, 15, "\\n")),
       kClean},
      {"two lines joined by a lone carriage return, which becomes the line feed", "1**************\r" + kRows,
       Json(1, 16, 17, "error",
            "row 1 has 29 cells; a row needs exactly 14: it is row 1 joined to row 2, which begins here, after a "
            "carriage return that VelmoDB drops: lines end at line feeds only (put a line feed there)",
            Edit(15, 16, "\\n")),
       kClean},
      {"three lines joined, by a lone carriage return and by nothing: the return becomes a line feed, and one goes "
       "in before the third", "1**************\r2**Morning*Tea*3*On The Porch!\n4**************\n5Daily Ritual\n",
       Json(1, 16, 17, "error",
            "row 1 has 44 cells; a row needs exactly 14: it is 3 lines joined, row 1, then row 2 and row 3, with "
            "carriage returns between some that VelmoDB drops: lines end at line feeds only (put a line feed before "
            "each)",
            Edit(15, 16, "\\n") + "},{" + Edit(31, 31, "\\n")),
       kClean},
      {"two lines joined by a vertical tab, which becomes the line feed", "1**************\v" + kRows,
       Json(1, 16, 17, "error",
            "row 1 has 30 cells; a row needs exactly 14: it is row 1 joined to row 2 by a vertical tab (a line "
            "break), which VelmoDB does not read as a line end (put a line feed in its place)",
            Edit(15, 16, "\\n")),
       kClean},
      {"a list number before the digit", "1**************\n12. " + kRows,
       Json(2, 16, 17, "error",
            "row 1 has 18 cells; a row needs exactly 14: the line begins with a list number, 4 bytes before row 2's "
            "digit (delete them)",
            Edit(16, 20, "")),
       kClean},
      {"row 2's digit typed on a French keyboard", "1**************\n\xC3\xA9" + kRows.substr(1),
       Json(2, 1, 2, "error",
            "byte 0xC3 " + std::string(kNotAKind) +
                "; a French keyboard types it on the key of row 2's digit 2 without shift (type the digit)",
            Edit(16, 18, "2")),
       kClean},
      {"a line a spreadsheet saved in quotes, a quote in it written twice",
       "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n\"5Daily \"\"Ritual\"\"\"\n",
       Json(5, 1, 2, "error",
            "'\\\"' " + std::string(kNotAKind) + "; it quotes the category's line, as a spreadsheet saves a field (delete "
            "the quotes, and one of each quote written twice in it)",
            Edit(64, 65, "") + "},{" + Edit(72, 73, "") + "},{" + Edit(80, 81, "") + "},{" + Edit(82, 83, "")),
       "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily \"Ritual\"\n"},
      {"the digit and the text in two columns", "1,**************\n" + kRows,
       Json(1, 16, 17, "error",
            "row 1 has 15 cells; a row needs exactly 14: ',' stands after its digit, as a spreadsheet saves the digit "
            "and the text in two columns (delete it)",
            Edit(1, 2, "")),
       kClean},
      {"a comment joined to row 2 by a lone carriage return: the error its loss leads to says it, with the fix",
       "1**************\n// note\r2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n" + kClean,
       Json(6, 1, 2, "error",
            "line kind 1 came twice before its puzzle was complete (first on line 1); the puzzle begun on line 1 "
            "lacks kind 2, which stands in a comment before it after a carriage return that VelmoDB drops: lines end "
            "at line feeds only (put a line feed there)",
            Edit(23, 24, "\\n")),
       "1**************\n// note\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n" + kClean},
      {"a letter l for row 1's digit, indented", "  l**************\n" + kRows,
       Json(1, 3, 4, "error", "'l' " + std::string(kNotAKind) + "; it looks like row 1's digit 1 (type the digit)",
            Edit(2, 3, "1")),
       "  1**************\n" + kRows},
      {"a full-width digit, two columns wide", "\xEF\xBC\x91**************\n" + kRows,
       Json(1, 1, 3, "error",
            "byte 0xEF " + std::string(kNotAKind) +
                "; it begins a full-width 1, which looks like row 1's digit (type the digit)",
            Edit(0, 3, "1")),
       kClean},
      {"a no-break space before the digit", "1**************\n\xC2\xA0" + kRows,
       Json(2, 1, 2, "error",
            "byte 0xC2 " + std::string(kNotAKind) + "; it begins a no-break space before row 2's digit (delete it)",
            Edit(16, 18, "")),
       kClean},
      {"a last line without its line feed", kClean.substr(0, kClean.size() - 1),
       Json(1, 0, 0, "warning",
            "puzzle begun on line 1 is incomplete at the end: it lacks kind 5, so VelmoDB drops it") +
           Json(5, 0, 0, "warning", "the last line has no line feed, so VelmoDB ignores it: end it with a line feed",
                Edit(77, 77, "\\n")),
       kClean},
      // The file is read again from memory for each round: a NUL in it, and an empty file, read as on disk.
      {"a byte-order mark, a NUL in a comment after it", "\xEF\xBB\xBF" + kClean + std::string("// a\0b\n", 7),
       Json(1, 1, 2, "error",
            "the file starts with a UTF-8 byte-order mark, which VelmoDB reads as text: save the file without it, "
            "as Windows-1252",
            Edit(0, 3, "")),
       kClean + std::string("// a\0b\n", 7)},
      {"an empty file", "", "", ""},
      {"UTF-8 text: saving as Windows-1252 changes the whole file, no edit",
       "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Caf\xC3\xA9\n",
       Json(5, 5, 6, "warning",
            "'\xC3\xA9' is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell in its own Latin "
            "character set, close to Windows-1252: it shows as 2 wrong characters; save the file as Windows-1252"),
       "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Caf\xC3\xA9\n"},
  };
  // Handed out by reference: the vector lives until the program ends, so both tests walk the same
  // one.
  return cases;
}

// The output is compared whole, so one diagnostic too many, or two in another order, fails the
// case as surely as a wrong offset. The case of the missing last line feed expects two lines; the
// empty file expects none.
TEST(VelmoCheckFixes, JsonGivesEachFixsEdits) {
  for (const FixCase& c : FixCases()) {
    Sandbox box;
    box.Put("in.vdb", c.source);
    // The name has to be in.vdb, which Json writes into the expected text.
    const RunResult r = RunVelmoCheck(box, {"--format=json", "in.vdb"});
    EXPECT_EQ(r.out, c.json) << c.why;
  }
}

TEST(VelmoCheckFixes, JsonEscapesAndStatus) {
  SKIP_ON_WINDOWS("a file name that is not UTF-8");
  SKIP_ON_WEB("a file name that is not UTF-8");
  Sandbox box;
  // A control byte and a quote in messages; a name with a byte that is not
  // UTF-8, where names are bytes, else one in UTF-8, which passes as it is.
  const std::string name = ArgumentsAreText() ? "caf\xC3\xA9.vdb" : "in\xFF.vdb";
  // A byte that is not UTF-8 cannot stand in JSON text, so 0xFF is expected as the escape of the
  // character with that number.
  const std::string json = ArgumentsAreText() ? "caf\xC3\xA9.vdb" : "in\\u00ff.vdb";
  box.Put(name, "1**************\n2**Morning*Te\x01*\n3*On The Porch!\n4**************\n5Daily Ritual\n\"\\\n");
  const RunResult r = RunVelmoCheck(box, {"--format", "json", name});
  EXPECT_EQ(r.out, "{\"file\":\"" + json +
                       "\",\"line\":2,\"column\":14,\"end_column\":15,\"severity\":\"warning\","
                       "\"message\":\"control byte 0x01 in row 2 is stored as it is; the handheld cannot show it\","
                       "\"fixes\":[],\"notes\":[]}\n"
                       "{\"file\":\"" + json +
                       "\",\"line\":6,\"column\":1,\"end_column\":2,\"severity\":\"error\","
                       "\"message\":\"'\\\"' is not a line kind: puzzle lines start with 1 to 5, comments with //\","
                       "\"fixes\":[{\"applicability\":\"maybe-incorrect\",\"edits\":[{\"start\":77,\"end\":78,\"text\":\"\"}]},"
                       "{\"applicability\":\"maybe-incorrect\",\"edits\":[{\"start\":78,\"end\":81,\"text\":\"\"}]}],"
                       "\"notes\":[\"the least-cost repairs tie: either join line 5 with the next, or delete line 6\"]}\n");
  // Status 1 says that an error was found in the source; a command line that cannot be used gives
  // 2, below.
  EXPECT_EQ(r.status, 1);
  const RunResult bad = RunVelmoCheck(box, {"--format=xml", name});
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "VelmoCheck: invalid argument for '--format': 'xml'\nTry 'VelmoCheck --help' for more information.\n");
  EXPECT_EQ(bad.status, 2);
}

// The puzzles VelmoDB stores from `name`, as VelmoDump gives them.
std::string Stored(const Sandbox& box, const std::string& name) {
  // Both calls in a case write the same out.pdb, so the first result is kept as a string before
  // the second run.
  RunVelmoDB(box, {name, "out.pdb", "Fixed"});
  const RunResult dump = RunVelmoDump(box, {"out.pdb"});
  // The dump's first line is cut off and the rest compared. Output without a line feed counts as
  // no puzzles.
  const std::size_t body = dump.out.find('\n');
  return body == std::string::npos ? "" : dump.out.substr(body + 1);
}

// --fix makes the fix, a second changes nothing, VelmoDB stores every
// puzzle it stored before, and --diff with patch gives the same bytes.
TEST(VelmoCheckFixes, FixAndDiffMakeEachFix) {
  for (const FixCase& c : FixCases()) {
    Sandbox box;
    box.Put("in.vdb", c.source);
    // A second copy that --fix does not touch: the puzzles stored before the fix are read from it,
    // and later --diff and patch start from it.
    box.Put("orig.vdb", c.source);
    const std::string before = Stored(box, "orig.vdb");
    const RunResult fix = RunVelmoCheck(box, {"--fix", "in.vdb"});
    EXPECT_EQ(box.Get("in.vdb"), c.fixed) << c.why;
    // Taken from the data, so the empty file and the UTF-8 text are held to the opposite: no count
    // on standard error and an empty diff.
    const bool changed = c.fixed != c.source;
    // A fix counts once however many edits it has: the quoted category needs four deletions and
    // still reports 1 fix.
    EXPECT_EQ(fix.err.find("VelmoCheck: in.vdb: 1 fix made\n") != std::string::npos, changed) << c.why << fix.err;
    // A warning that is left, as in the UTF-8 case, does not raise the status.
    EXPECT_EQ(fix.status, 0) << c.why;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // new dump begins with the old one. Puzzles may be added after those stored before, but none
    // of those may change or move. Where nothing was stored before, the empty string matches at 0
    // too.
    EXPECT_EQ(Stored(box, "in.vdb").rfind(before, 0), 0u) << c.why << ": a puzzle stored before is lost or changed";

    const RunResult again = RunVelmoCheck(box, {"--fix", "in.vdb"});
    EXPECT_EQ(box.Get("in.vdb"), c.fixed) << c.why;
    // Looks for the bare word, so a count of fixes in the singular or the plural would fail here.
    EXPECT_EQ(again.err.find("made"), std::string::npos) << c.why;

    const RunResult diff = RunVelmoCheck(box, {"--diff", "orig.vdb"});
    EXPECT_EQ(diff.out.empty(), !changed) << c.why;
    box.Put("orig.diff", diff.out);
    if (changed) {
      EXPECT_EQ(RunCommand(box, {"patch", "-s", "orig.vdb", "orig.diff"}).status, 0) << c.why;
    }
    // For a case without a fix patch is not run, and this shows that --diff left its input as it
    // was.
    EXPECT_EQ(box.Get("orig.vdb"), c.fixed) << c.why;
  }
}

// Several fixes in one file: one diff, hunks as diff -u writes them, and
// what is left said after the fix.
TEST(VelmoCheckFixes, SeveralFixesInOneFile) {
  // Four things to mend: the mark, row 4's blank last cell, two joined lines and the last line
  // feed. Two things stay: puzzle three's row 3, a cell short, and the blank before puzzle four's
  // 4. The mark is a literal of its own because the digit 1 after it would otherwise be read as
  // part of the last hexadecimal escape.
  const std::string source =
      "\xEF\xBB\xBF"
      "1**************\n2**Morning*Tea*\n3*On The Porch!\n4************* \n5Daily Ritual\n"
      "// two\n1**************2**Morning*Tea*\n3*On The Porch!\n4**************\n5Cats\n"
      "// three\n1**************\n2**Morning*Tea*\n3*On The Porch\n4**************\n5Dogs\n"
      "// four\n1**************\n2**Morning*Tea*\n3*On The Porch!\n 4**************\n5Owls";
  const std::string fixed =
      "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n"
      "// two\n1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Cats\n"
      "// three\n1**************\n2**Morning*Tea*\n3*On The Porch\n4**************\n5Dogs\n"
      "// four\n1**************\n2**Morning*Tea*\n3*On The Porch!\n 4**************\n5Owls\n";
  Sandbox box;
  box.Put("in.vdb", source);
  const RunResult diff = RunVelmoCheck(box, {"--diff", "in.vdb"});
  EXPECT_EQ(diff.out,
            "--- in.vdb\n+++ in.vdb\n"
            "@@ -1,10 +1,11 @@\n"
            "-\xEF\xBB\xBF"
            "1**************\n+1**************\n 2**Morning*Tea*\n 3*On The Porch!\n"
            "-4************* \n+4**************\n 5Daily Ritual\n // two\n"
            "-1**************2**Morning*Tea*\n+1**************\n+2**Morning*Tea*\n"
            " 3*On The Porch!\n 4**************\n 5Cats\n"
            "@@ -19,4 +20,4 @@\n"
            " 2**Morning*Tea*\n 3*On The Porch!\n  4**************\n"
            "-5Owls\n\\ No newline at end of file\n+5Owls\n");
  // What is left after the fixes: the short row, which no fix mends.
  EXPECT_EQ(diff.status, 1);
  // Kept for the end of the test, where patch has to reach the same bytes as --fix.
  box.Put("in.diff", diff.out);
  const RunResult fix = RunVelmoCheck(box, {"--fix", "in.vdb"});
  EXPECT_EQ(box.Get("in.vdb"), fixed);
  EXPECT_EQ(fix.out, "in.vdb:15:15: error: row 3 has 13 cells; a row needs exactly 14\n");
  EXPECT_EQ(fix.err, "VelmoCheck: in.vdb: 4 fixes made\n1 error and 0 warnings.\n");
  EXPECT_EQ(fix.status, 1);
  // The diff was made from the unfixed text, so that text has to be back before patch runs.
  box.Put("in.vdb", source);
  EXPECT_EQ(RunCommand(box, {"patch", "-s", "in.vdb", "in.diff"}).status, 0);
  EXPECT_EQ(box.Get("in.vdb"), fixed);
}

// A name with a blank, a tab, a line feed, a quote or a backslash is
// quoted in the headers as diff -u quotes it, and patch -p0 finds the file.
TEST(VelmoCheckFixes, DiffQuotesNamesPatchReads) {
  SKIP_ON_WINDOWS("names with tabs, line feeds and quotes");
  const struct {
    std::string name;
    std::string header;
  } cases[] = {
      {"a b.vdb", "\"a b.vdb\""},
      {"x\ty.vdb", "\"x\\ty.vdb\""},
      {"n\nl.vdb", "\"n\\nl.vdb\""},
      {"q\"\\z.vdb", "\"q\\\"\\\\z.vdb\""},
      {"plain-name.vdb", "plain-name.vdb"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.Put(c.name, "l**************\n" + kRows);
    const RunResult diff = RunVelmoCheck(box, {"--diff", c.name});
    // Compares what comes before the first hunk, which is the two header lines. An empty diff
    // fails here as well.
    EXPECT_EQ(diff.out.substr(0, diff.out.find("@@")), "--- " + c.header + "\n+++ " + c.header + "\n") << c.name;
    box.Put("in.diff", diff.out);
    // patch is given no file name, unlike in the other tests, so it has to take it from the
    // headers; -p0 keeps that name whole. The shell is there for the redirection.
    EXPECT_EQ(RunCommand(box, {"sh", "-c", "patch -s -p0 < in.diff"}).status, 0) << c.name;
    EXPECT_EQ(box.Get(c.name), kClean) << c.name;
  }
}

// The mark's deletion, which VelmoDB takes only once the look-alike after
// it is typed as the digit, is offered with that edit as one repair, and
// made at once.
TEST(VelmoCheckFixes, AFixWaitsForTheOneItNeeds) {
  Sandbox box;
  // The mark is bytes 0 to 3 and the letter l byte 3 to 4, so the two edits touch without
  // overlapping.
  box.Put("in.vdb", "\xEF\xBB\xBFl**************\n" + kRows);
  const RunResult json = RunVelmoCheck(box, {"--format=json", "in.vdb"});
  EXPECT_NE(json.out.find("\"message\":\"the file starts with a UTF-8 byte-order mark, which VelmoDB reads as text\","
                          "\"fixes\":[{\"applicability\":\"machine-applicable\",\"edits\":[{\"start\":0,\"end\":3,"
                          "\"text\":\"\"},{\"start\":3,\"end\":4,\"text\":\"1\"}]}]"),
            std::string::npos)
      << json.out;
  const RunResult fix = RunVelmoCheck(box, {"--fix", "in.vdb"});
  EXPECT_EQ(box.Get("in.vdb"), kClean);
  // Two edits, one fix. The comparison is of all of standard error, so it also shows that no count
  // of errors follows once nothing is left to report.
  EXPECT_EQ(fix.err, "VelmoCheck: in.vdb: 1 fix made\n");
  EXPECT_EQ(fix.status, 0);
}

TEST(VelmoCheckFixes, StandardInputGivesTheFixedFile) {
  Sandbox box;
  // The letter l is there to be fixed. The sixth line begins a second puzzle that ends at once,
  // which no fix completes, so a warning is left to be seen beside the fixed text.
  box.Put("in.vdb", "l**************\n" + kRows + "1**************\n");
  // Input that is a file and input through a pipe have to give the same bytes and messages.
  for (const bool pipe : {false, true}) {
    RunOptions options = Input("in.vdb");
    options.pipeInput = pipe;
    const RunResult r = RunVelmoCheck(box, {"--fix", "-"}, options);
    // For "-" standard output carries the fixed text, so the diagnostics, which --fix on a named
    // file prints there, go to standard error.
    EXPECT_EQ(r.out, kClean + "1**************\n");
    EXPECT_EQ(r.err,
              "<stdin>:6: warning: puzzle begun on line 6 is incomplete at the end: it lacks kinds 2, 3, 4 and 5, "
              "so VelmoDB drops it (or a line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines "
              "of different puzzles from there on: blank lines between puzzles show where)\nVelmoCheck: <stdin>: 1 fix "
              "made\n0 errors and 1 warning.\n");
    EXPECT_EQ(r.status, 0);
  }
  // Fixing standard input leaves no new file in the folder.
  EXPECT_EQ(box.Files(), (std::vector<std::string>{"in.vdb"}));
  // JSON Lines on standard error are JSON alone: no counts among them.
  const RunResult json = RunVelmoCheck(box, {"--format=json", "--fix", "-"}, Input("in.vdb"));
  EXPECT_EQ(json.out, kClean + "1**************\n");
  EXPECT_EQ(json.err.rfind("{\"file\":\"<stdin>\",\"line\":6,", 0), 0u) << json.err;
  // The first line feed is also the last character, so there is exactly one line.
  EXPECT_EQ(json.err.find('\n'), json.err.size() - 1) << json.err;
  EXPECT_EQ(json.status, 0);
  // With another file, standard output still holds the fixed input alone.
  box.Put("other.vdb", "3*On The Porch\n");
  // The named file's short row cannot be mended. Its diagnostic has to go to standard error too,
  // ahead of those for standard input, or it would land in the fixed text. The error left in it
  // makes the status 1, though standard input alone gave 0.
  const RunResult r = RunVelmoCheck(box, {"--fix", "other.vdb", "-"}, Input("in.vdb"));
  EXPECT_EQ(r.out, kClean + "1**************\n");
  EXPECT_EQ(r.err.rfind("other.vdb:1:15: error: row 3 has 13 cells; a row needs exactly 14\n<stdin>:6: warning: ", 0),
            0u)
      << r.err;
  EXPECT_EQ(r.status, 1);
}

TEST(VelmoCheckFixes, FixKeepsTheModeAndRefusesLinks) {
  SKIP_ON_WINDOWS("permission bits and links");
  Sandbox box;
  const std::string broken = "l**************\n" + kRows;
  box.Put("in.vdb", broken);
  // The fixed text replaces the file by a rename, so the new file has to be given the old one's
  // permissions; 0640 leaves others without access, which a fix must not widen.
  ASSERT_EQ(chmod(box.Path("in.vdb").c_str(), 0640), 0);
  EXPECT_EQ(RunVelmoCheck(box, {"--fix", "in.vdb"}).status, 0);
  EXPECT_EQ(box.Get("in.vdb"), kClean);
  struct stat st;
  ASSERT_EQ(stat(box.Path("in.vdb").c_str(), &st), 0);
  // The mask takes away the bits for the file's type and keeps the permissions with the set-user,
  // set-group and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  box.Put("target.vdb", broken);
  // The link's target is relative, so it leads to target.vdb in the same folder.
  ASSERT_EQ(symlink("target.vdb", box.Path("link.vdb").c_str()), 0);
  // in.vdb was mended above and adds no message of its own; the refusal of the link alone makes
  // the status 2.
  const RunResult r = RunVelmoCheck(box, {"--fix", "link.vdb", "in.vdb"});
  EXPECT_EQ(r.err, "VelmoCheck: link.vdb: a symbolic link, not fixed: fix the file it leads to by its own name\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(box.Get("target.vdb"), broken);
  // lstat looks at the link itself, where stat would follow it and could not tell whether a
  // regular file had taken its place.
  ASSERT_EQ(lstat(box.Path("link.vdb").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The list is exact, so a temporary file left behind by a refused fix would show here.
  EXPECT_EQ(box.Files(), (std::vector<std::string>{"in.vdb", "link.vdb", "target.vdb"}));
  // Nor is a diff of a link written, which patch would refuse.
  const RunResult diff = RunVelmoCheck(box, {"--diff", "link.vdb"});
  EXPECT_EQ(diff.out, "");
  EXPECT_EQ(diff.err,
            "VelmoCheck: link.vdb: a symbolic link, which patch does not change: give the file it leads to by its own "
            "name\n");
  EXPECT_EQ(diff.status, 2);

  // A rename would leave the file's other name with the old bytes.
  ASSERT_EQ(link(box.Path("target.vdb").c_str(), box.Path("hard.vdb").c_str()), 0);
  const RunResult hard = RunVelmoCheck(box, {"--fix", "hard.vdb"});
  // Left alone, it still gets its diagnostics.
  EXPECT_EQ(hard.out, "hard.vdb:1:1: " + std::string(kLooksLikeOne));
  EXPECT_EQ(hard.err,
            "VelmoCheck: hard.vdb: has other hard links, which would keep the old bytes: not fixed (see --diff)\n"
            "1 error and 0 warnings.\n");
  EXPECT_EQ(hard.status, 2);
  EXPECT_EQ(box.Get("hard.vdb"), broken);
  EXPECT_EQ(box.Files(), (std::vector<std::string>{"hard.vdb", "in.vdb", "link.vdb", "target.vdb"}));
}

// The fixed file keeps the file's owner and group where the run may give
// them; one whose group would change is left alone. Root sets the scene
// and runs VelmoCheck as itself and as a user outside the group.
TEST(VelmoCheckFixes, FixKeepsTheOwnerAndGroupOrRefuses) {
  SKIP_ON_WINDOWS("owners and groups");
  SKIP_ON_WEB("owners and groups");
  // Giving a file to another user needs root, and setpriv has to start VelmoCheck directly, so a
  // run through a Runner is skipped. Asking setpriv for its version tells whether it is installed.
  if (geteuid() != 0 || !Runner().empty() || RunCommand(Sandbox(), {"setpriv", "--version"}).status != 0) {
    GTEST_SKIP() << "needs root and setpriv";
  }
  Sandbox box;
  // Anyone may create and rename files in the folder, and below anyone may read and write the
  // file. The stranger's run is thus stopped by the group alone and not by a lack of access.
  ASSERT_EQ(chmod(box.dir.c_str(), 0777), 0);
  const std::string broken = "l**************\n" + kRows;
  box.Put("in.vdb", broken);
  const std::string path = box.Path("in.vdb");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  // Neither number is root's or the stranger's, so a file that had taken on the owner or group of
  // its maker would show.
  ASSERT_EQ(chown(path.c_str(), 1234, 4321), 0);
  // A user who is not root may give a file only to a group it belongs to. Clearing the further
  // groups as well makes sure that 4321 is not among them.
  const std::vector<std::string> stranger = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                             CheckUnderTest(), "--fix", "in.vdb"};
  const RunResult refused = RunCommand(box, stranger);
  EXPECT_EQ(refused.err,
            "VelmoCheck: in.vdb: its group could not be kept, which would change who may use it: not fixed (see "
            "--diff)\n1 error and 0 warnings.\n");
  EXPECT_EQ(refused.out, "in.vdb:1:1: " + std::string(kLooksLikeOne));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(box.Get("in.vdb"), broken);
  EXPECT_EQ(box.Files(), std::vector<std::string>{"in.vdb"});

  // Root may set both owner and group, so the same file is now fixed and has to come out with the
  // numbers and the mode set above.
  EXPECT_EQ(RunVelmoCheck(box, {"--fix", "in.vdb"}).status, 0);
  EXPECT_EQ(box.Get("in.vdb"), kClean);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 4321u);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// A fix whose result VelmoDB's whole pass reads worse is not made, nor
// written in the diff: one that moves the 254-character cuts of a long line
// (and what VelmoDB reads after them), one that adds an error. The others
// in the file are made.
TEST(VelmoCheckFixes, AFixTheWholeFileRefusesIsNotMade) {
  const std::string puzzle = "1**************\n2**WORD00******\n3**Phrase*Here*\n4**************\n5Cat\n";
  // Row 1's 15 characters, the two slashes and 237 more make 254, where a read is cut (kLineMax),
  // so row 2 comes as a line of its own. With a line feed put before the slashes, the comment has
  // 239 characters there and row 2's 15 still fit before the cut: row 2 becomes part of the
  // comment and its puzzle loses it.
  const std::string joined = "1**************//" + std::string(237, 'x') + "2**WORD00******\n" + puzzle.substr(32);
  std::string full;
  // 65534 whole puzzles. The third case adds one more that lacks only its last line feed, so the
  // fix that supplies it is what completes another puzzle.
  for (unsigned i = 0; i < 65534; ++i) full += puzzle;
  const struct {
    const char* why;
    std::string source;
    // Empty stands for the source unchanged, which saves writing the long texts twice. In the
    // first case the comment without its mark has 253 characters, so the cut at 254 takes the 5
    // with it and leaves "Cat" as the next line.
    std::string fixed;
    unsigned long made;
  } cases[] = {
      {"a mark deleted before a long comment: the cut falls inside the category after it",
       "\xEF\xBB\xBF//" + std::string(251, 'x') + "5Cat\n" + puzzle.substr(0, 64), "", 0},
      {"a comment split from row 1 swallows row 2, which the cut made a line", joined, "", 0},
      {"the last line's line feed makes one puzzle too many", full + puzzle.substr(0, puzzle.size() - 1), "", 0},
      {"the mark deleted, the join left", "\xEF\xBB\xBF" + puzzle + joined, puzzle + joined, 1},
  };
  for (const auto& c : cases) {
    const std::string fixed = c.fixed.empty() ? c.source : c.fixed;
    Sandbox box;
    box.Put("in.vdb", c.source);
    const RunResult fix = RunVelmoCheck(box, {"--fix", "in.vdb"});
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts on a failure, and the
    // third case's are over four megabytes long.
    EXPECT_TRUE(box.Get("in.vdb") == fixed) << c.why;
    EXPECT_EQ(fix.err.find("made") != std::string::npos, c.made > 0) << c.why << fix.err;
    if (c.made == 1) {
      EXPECT_NE(fix.err.find("VelmoCheck: in.vdb: 1 fix made\n"), std::string::npos) << c.why;
    }
    // --fix may have changed the file, and JSON and the diff have to be asked about the unfixed
    // source.
    box.Put("in.vdb", c.source);
    // JSON offers the refused fix as one for the author to weigh.
    const RunResult json = RunVelmoCheck(box, {"--format=json", "in.vdb"});
    // The last case has both kinds: its mark's deletion is machine-applicable, while the refused
    // split of the joined line is offered as maybe-incorrect, which is why the next check holds
    // for all four.
    EXPECT_EQ(json.out.find("machine-applicable") != std::string::npos, c.made > 0) << c.why;
    EXPECT_NE(json.out.find("{\"applicability\":\"maybe-incorrect\""), std::string::npos) << c.why;
    const RunResult diff = RunVelmoCheck(box, {"--diff", "in.vdb"});
    EXPECT_EQ(diff.out.empty(), c.made == 0) << c.why;
    if (c.made > 0) {
      box.Put("in.diff", diff.out);
      EXPECT_EQ(RunCommand(box, {"patch", "-s", "in.vdb", "in.diff"}).status, 0) << c.why;
      EXPECT_TRUE(box.Get("in.vdb") == fixed) << c.why;
    }
  }
}

// What --fix cannot do safely it refuses with status 2, and leaves alone: a
// pipe (which it does not open, as that would wait for a writer) or a
// device, diagnostics it cannot write, a file too large for memory.
TEST(VelmoCheckFixes, FixRefusesWhatItCannotReplace) {
  SKIP_ON_WINDOWS("pipes in folders, /dev/full and ulimit");
  SKIP_ON_WEB("pipes in folders, /dev/full and ulimit");
  Sandbox box;
  // Nobody writes to this pipe, so a run that opened it for reading would hang the test instead of
  // failing it.
  ASSERT_EQ(mkfifo(box.Path("pipe.vdb").c_str(), 0644), 0);
  for (const char* name : {"pipe.vdb", "/dev/null"}) {
    const RunResult r = RunVelmoCheck(box, {"--fix", name});
    EXPECT_EQ(r.err, "VelmoCheck: " + std::string(name) + ": not a regular file, not fixed\n") << name;
    EXPECT_EQ(r.status, 2) << name;
  }
  struct stat st;
  // Shows that the pipe is still a pipe and that no regular file was renamed over it.
  ASSERT_EQ(lstat(box.Path("pipe.vdb").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // The shell needs one string, so the words that start VelmoCheck, with those of a Runner if
  // there is one, are joined here. The program's path is quoted in case it holds a blank.
  std::string command;
  for (const std::string& word : Runner()) command += word + " ";
  command += "'" + CheckUnderTest() + "'";
  // A short row: its deletion would lose the author's cells, and is not made unasked.
  box.Put("in.vdb", "1ab\n");
  // Writing to /dev/full fails as on a full disk. The input still comes through unchanged on
  // standard output, and only the status can tell that the diagnostics were lost.
  const RunResult full = RunCommand(box, {"sh", "-c", command + " --fix - < in.vdb 2>/dev/full"});
  EXPECT_EQ(full.out, "1ab\n");
  EXPECT_EQ(full.status, 2) << "diagnostics that could not be written";

  // AddressSanitizer reserves more address space than the limit leaves.
  if (!kSanitized) {
    // The limit, counted in units of 1024 bytes, holds for this shell and what it starts, not for
    // the test itself. The input of 300 million bytes comes through a pipe, which does not tell
    // its length beforehand. VelmoCheck has to end with its own message and status 2 rather than
    // crash.
    const RunResult huge =
        RunCommand(box, {"sh", "-c", "ulimit -v 400000; head -c 300000000 /dev/zero | " + command + " --diff -"});
    EXPECT_EQ(huge.err, "VelmoCheck: -: Cannot allocate memory\n");
    EXPECT_EQ(huge.status, 2);
  }
}

// A file written to between its read and its replacement is left as the
// other writer left it, through the core's seam for that moment.
TEST(VelmoCheckFixes, AFileChangedWhileFixedIsLeftAlone) {
  Sandbox box;
  const std::string path = box.Path("in.vdb");
  box.Put("in.vdb", "l**************\n" + kRows);
  // The hooks below capture nothing and get a bare pointer, so what they need, the folder to write
  // in and a count of the calls, travels in this struct.
  struct Writer {
    const Sandbox& box;
    int calls;
  } writer{box, 0};
  velmo::FixHooks hooks;
  hooks.context = &writer;
  hooks.beforeReplace = [](void* context) {
    auto& w = *static_cast<Writer*>(context);
    ++w.calls;
    w.box.Put("in.vdb", "// the other writer's\n");
  };
  // The checker's working space is built by hand in room from AllocateSpace, and goes back through
  // ReleaseSpace at the end with the same size.
  void* room = velmo::AllocateSpace(sizeof(velmo::CheckSpace));
  ASSERT_NE(room, nullptr);
  auto* space = new (room) velmo::CheckSpace;
  velmo::Reporter quiet{nullptr, false, false, 0, 0};
  unsigned long made = 0;
  velmo::CheckResult left{};
  EXPECT_EQ(velmo::FixInPlace(path.c_str(), *space, quiet, made, left, hooks), velmo::FixEnd::kChanged);
  // Without the count, a hook that was not called could not be told from one that came at the
  // wrong moment.
  EXPECT_EQ(writer.calls, 1);
  EXPECT_EQ(box.Get("in.vdb"), "// the other writer's\n");
  EXPECT_EQ(box.Files(), std::vector<std::string>{"in.vdb"}) << "the fixed file is not left behind";
  // Unchanged meanwhile, the same file is fixed.
  box.Put("in.vdb", "l**************\n" + kRows);
  // This hook counts but writes nothing, so the file is still the one that was read. The refusal
  // above is thereby shown to come from the other writer's change and not from the hook being set.
  hooks.beforeReplace = [](void* context) { ++static_cast<Writer*>(context)->calls; };
  EXPECT_EQ(velmo::FixInPlace(path.c_str(), *space, quiet, made, left, hooks), velmo::FixEnd::kFixed);
  EXPECT_EQ(made, 1u);
  EXPECT_EQ(box.Get("in.vdb"), kClean);
  velmo::ReleaseSpace(room, sizeof(velmo::CheckSpace));
}

TEST(VelmoCheckFixes, Usage) {
  Sandbox box;
  box.Put("in.vdb", kClean);
  const RunResult both = RunVelmoCheck(box, {"--fix", "--diff", "in.vdb"});
  // The whole command line is refused before a file is looked at, hence the pointer to --help,
  // which the message for a file that cannot be opened, below, does not have.
  EXPECT_EQ(both.err,
            "VelmoCheck: --fix and --diff cannot be given together\nTry 'VelmoCheck --help' for more information.\n");
  EXPECT_EQ(both.status, 2);
  // The clean second file adds nothing to either output, and the file that is not there still
  // makes the status 2.
  const RunResult missing = RunVelmoCheck(box, {"--diff", "none.vdb", "in.vdb"});
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "VelmoCheck: none.vdb: No such file or directory\n");
  EXPECT_EQ(missing.status, 2);
}

}  // namespace
}  // namespace velmotest
