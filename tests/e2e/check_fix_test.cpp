// VelmoCheck's fixes as data: each fix's edits in --format=json (and SARIF),
// the machine-applicable ones applied by --fix and written by --diff.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace velmotest {
namespace {

const std::string kRows = "2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n";
const std::string kClean = "1**************\n" + kRows;

// One JSON line of in.vdb; `column` 0 for none; `edit` the one
// machine-applicable fix's edit as start, end and text, or empty for none.
std::string Json(unsigned long line, int column, int end, const char* severity, const std::string& message,
                 const std::string& edit = "") {
  std::string out = "{\"file\":\"in.vdb\",\"line\":" + std::to_string(line);
  out += column > 0 ? ",\"column\":" + std::to_string(column) + ",\"end_column\":" + std::to_string(end)
                    : ",\"column\":null,\"end_column\":null";
  out += ",\"severity\":\"" + std::string(severity) + "\",\"message\":\"" + message + "\",\"fixes\":[";
  if (!edit.empty()) out += "{\"applicability\":\"machine-applicable\",\"edits\":[{" + edit + "}]}";
  return out + "],\"notes\":[]}\n";
}

std::string Edit(int start, int end, const std::string& text) {
  return "\"start\":" + std::to_string(start) + ",\"end\":" + std::to_string(end) + ",\"text\":\"" + text + "\"";
}

struct FixCase {
  const char* why;
  std::string source;
  std::string json;   // --format=json
  std::string fixed;  // the file after --fix
};

const char kNotAKind[] = "is not a line kind: puzzle lines start with 1 to 5, comments with //";

// One source for each fix VelmoCheck decides, and where its bytes lie.
const std::vector<FixCase>& FixCases() {
  static const std::vector<FixCase> cases = {
      {"a byte-order mark", "\xEF\xBB\xBF" + kClean,
       Json(1, 1, 2, "error",
            "the file starts with a UTF-8 byte-order mark, which VelmoDB reads as text: save the file without it, "
            "as Windows-1252",
            Edit(0, 3, "")),
       kClean},
      {"a blank last cell that trimming took", "1**************\n2**Morning*Tea*\n3*On The Porch!\n4************* \n5Daily Ritual\n",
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
       Json(1, 0, 0, "warning", "puzzle begun on line 1 is incomplete at the end: it lacks kind 5, so VelmoDB drops it") +
           Json(5, 0, 0, "warning",
                "the last line has no line feed, so VelmoDB ignores it: end it with a line feed", Edit(77, 77, "\\n")),
       kClean},
      {"UTF-8 text: saving as Windows-1252 changes the whole file, no edit", "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Caf\xC3\xA9\n",
       Json(5, 5, 6, "warning",
            "'\xC3\xA9' is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell in its own Latin "
            "character set, close to Windows-1252: it shows as 2 wrong characters; save the file as Windows-1252"),
       "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Caf\xC3\xA9\n"},
  };
  return cases;
}

TEST(VelmoCheckFixes, JsonGivesEachFixsEdits) {
  for (const FixCase& c : FixCases()) {
    Sandbox box;
    box.Put("in.vdb", c.source);
    const RunResult r = RunVelmoCheck(box, {"--format=json", "in.vdb"});
    EXPECT_EQ(r.out, c.json) << c.why;
  }
}

TEST(VelmoCheckFixes, JsonEscapesAndStatus) {
  Sandbox box;
  // A control byte and a quote in the message; a name with a byte that is not UTF-8.
  box.Put("in\xFF.vdb", "1**************\n2**Mor\"ing*Te\x01*\n3*On The Porch!\n4**************\n5Daily Ritual\n");
  const RunResult r = RunVelmoCheck(box, {"--format", "json", "in\xFF.vdb"});
  EXPECT_EQ(r.out,
            "{\"file\":\"in\\u00ff.vdb\",\"line\":2,\"column\":14,\"end_column\":15,\"severity\":\"warning\","
            "\"message\":\"control byte 0x01 in row 2 is stored as it is; the handheld cannot show it\",\"fixes\":[],"
            "\"notes\":[]}\n");
  EXPECT_EQ(r.status, 0);
  const RunResult bad = RunVelmoCheck(box, {"--format=xml", "in\xFF.vdb"});
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "VelmoCheck: invalid argument for '--format': 'xml'\nTry 'VelmoCheck --help' for more information.\n");
  EXPECT_EQ(bad.status, 2);
}

}  // namespace
}  // namespace velmotest
