// VelmoCheck: what it reports of a source, in which form, and that its first
// error is where VelmoDB stops.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <regex>

#include "bytes.h"
#include "harness.h"

namespace velmotest {
namespace {

// A clean puzzle: corners blank, nothing VelmoCheck warns about.
std::vector<std::string> CleanPuzzle(int i) {
  char word[8];
  std::snprintf(word, sizeof word, "p%05d", i);
  return {"1**************", "2****" + std::string(word) + "****", "3*On The Porch!", "4**************",
          "5Cat " + std::to_string(i)};
}

// Forty puzzles written 1 to 5, the one in the middle changed by `change`,
// each puzzle after a comment line when `comments` is set.
std::string Pack(const std::function<std::vector<std::string>(std::vector<std::string>)>& change, bool comments) {
  std::string out;
  for (int i = 0; i < 40; ++i) {
    std::vector<std::string> lines = CleanPuzzle(i);
    if (i == 20) lines = change(lines);
    if (comments) out += "// puzzle " + std::to_string(i) + "\n";
    for (const std::string& line : lines) out += line + "\n";
  }
  return out;
}

struct Case {
  const char* why;
  std::string source;
  std::string out;  // every diagnostic, "in.vdb:" put in front of each
  int status;
};

std::string Prefixed(const std::string& lines) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t lf; (lf = lines.find('\n', from)) != std::string::npos; from = lf + 1) {
    out += "in.vdb:" + lines.substr(from, lf + 1 - from);
  }
  return out;
}

void ExpectDiagnostics(const Case& c) {
  Sandbox box;
  box.Put("in.vdb", c.source);
  const RunResult r = RunVelmoCheck(box, {"in.vdb"});
  EXPECT_EQ(r.out, Prefixed(c.out)) << c.why;
  EXPECT_EQ(r.status, c.status) << c.why;
  EXPECT_EQ(box.Files(), std::vector<std::string>{"in.vdb"}) << c.why << ": it writes no file";
}

const std::string kClean = "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n";
const std::string kRow = "3*On The Porch!\n";

TEST(VelmoCheck, Errors) {
  const std::string rows124 = "1**************\n2**Morning*Tea*\n4**************\n";
  const Case cases[] = {
      {"a clean source", kClean + "\n// end\n" + kClean.substr(0, 16) + "2**Morning*Tex*\n" + kClean.substr(32), "", 0},
      {"a short row, indented", "1**************\n  2**Morning*Te*\n" + kRow + "4**************\n5x\n",
       "2:17: error: row 2 has 13 cells; a row needs exactly 14 (write a blank last cell as '*')\n", 1},
      {"a long row", "1***************\n", "1:16: error: row 1 has 15 cells; a row needs exactly 14 (write a blank last cell as '*')\n", 1},
      {"a long category", "5Seventeen letters\n", "1:16: error: category has 17 characters; at most 14\n", 1},
      {"a wrong kind", "\t7abc\n", "1:2: error: '7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n", 1},
      {"a byte as kind", "\xE9t\xE9\n",
       "1:1: error: byte 0xE9 is not a line kind: puzzle lines start with 1 to 5, comments with //\n", 1},
      {"a byte-order mark", "\xEF\xBB\xBF" + kClean,
       "1:1: error: the file starts with a UTF-8 byte-order mark, which VelmoDB reads as text: save the file without "
       "it, as Windows-1252\n",
       1},
      {"a kind twice", "1**************\n3*On The Porch!\n" + kRow,
       "3:1: error: line kind 3 came twice before its puzzle was complete (first on line 2)\n", 1},
      {"every error of the file, one each", "7\n" + kClean + "5\n5\n" + kClean,
       "1:1: error: '7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"
       "8:1: error: line kind 5 came twice before its puzzle was complete (first on line 7)\n"
       "9: warning: this puzzle is the same as the one begun on line 2, as stored (letters lowered, corners marked)\n",
       1},
      {"line counting: CRs dropped, a line of 254 read as two",
       "// " + std::string(251, 'x') + "\r\n9\n",
       "1: warning: line has more than 253 characters: VelmoDB cuts it after character 254 and reads the rest as line 2\n"
       "3:1: error: '9' is not a line kind: puzzle lines start with 1 to 5, comments with //\n",
       1},
  };
  for (const Case& c : cases) ExpectDiagnostics(c);
}

TEST(VelmoCheck, Warnings) {
  const Case cases[] = {
      {"no line feed at the end", kClean + "// end", "6: warning: the last line has no line feed, so VelmoDB ignores it: end it with a line feed\n", 0},
      {"blanks without a line feed are nothing", kClean + "  ", "", 0},
      {"an incomplete puzzle at the end", kClean + "// next\n2**Morning*Tea*\n4**************\n",
       "7: warning: puzzle begun on line 7 is incomplete at the end: it lacks kinds 1, 3 and 5, so VelmoDB drops it\n", 0},
      {"text after a Ctrl-Z", kClean + "1***\x1A" "*******\n" + kClean,
       "6:5: warning: a Ctrl-Z ends the text here: VelmoDB ignores everything after it\n", 0},
      {"a Ctrl-Z as the last byte is the old end-of-file mark", kClean + "\x1A", "", 0},
      {"a NUL ends a line", std::string("5Cat\0 more\n", 11) + kClean.substr(0, 64),
       "1:5: warning: a NUL byte ends this line's text here: VelmoDB ignores the rest of the line\n", 0},
      {"a lone carriage return", "1**\r************\n" + kClean.substr(16),
       "1:4: warning: a carriage return without a line feed stood before this character and is dropped: lines end at "
       "line feeds only\n",
       0},
      {"carriage returns before a line feed are line ends", "1**************\r\n2**Morning*Tea*\r\r\n" + kClean.substr(32),
       "2:16: warning: a carriage return without a line feed stood before this character and is dropped: lines end at "
       "line feeds only\n",
       0},
      {"corners", "1A*************\n2**Morning*Tea*\n3*On The Porch!\n4 *************\n5Daily Ritual\n",
       "1:2: warning: corner cell holds 'A'; the corners are not part of the board, and VelmoDB stores them as '*'\n", 0},
      {"a tab on the board", "1**************\n2**Morning\tTea*\n" + kClean.substr(32),
       "2:11: warning: a tab in row 2 is stored as a character of its own, which the handheld cannot show; write '*' "
       "for a blank cell\n",
       0},
      {"UTF-8 on the board", "1**************\n2**Caf\xC3\xA9*Tea***\n" + kClean.substr(32),
       "2:7: warning: '\xC3\xA9' is written in UTF-8, as 2 bytes, but the handheld shows one byte a cell in its own "
       "Latin character set, close to Windows-1252: it shows as 2 wrong characters; save the file as Windows-1252\n",
       0},
      {"Windows-1252 on the board is right", "1**************\n2**Caf\xE9*Tea****\n" + kClean.substr(32), "", 0},
      {"the same puzzle twice, as stored", kClean + "// again\n" + "1**************\n2**MORNING TEA*\n" + kClean.substr(32),
       "7: warning: this puzzle is the same as the one begun on line 1, as stored (letters lowered, corners marked)\n", 0},
  };
  for (const Case& c : cases) ExpectDiagnostics(c);
}

// One mistake in the middle of a long file gives one diagnostic, two at most.
TEST(VelmoCheck, OneMistakeOneDiagnostic) {
  using Lines = std::vector<std::string>;
  struct Mistake {
    const char* why;
    std::function<Lines(Lines)> change;
    std::string plain;  // the diagnostics without comments; with them, lines shift
  } const mistakes[] = {
      {"a short row", [](Lines p) { p[1].pop_back(); return p; },
       "102:15: error: row 2 has 13 cells; a row needs exactly 14 (write a blank last cell as '*')\n"},
      {"a wrong kind digit", [](Lines p) { p[2][0] = '7'; return p; },
       "103:1: error: '7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"},
      {"a wrong first digit", [](Lines p) { p[0][0] = '7'; return p; },
       "101:1: error: '7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n"},
      {"a line written twice", [](Lines p) { p.insert(p.begin() + 3, p[2]); return p; },
       "104:1: error: line kind 3 came twice before its puzzle was complete (first on line 103)\n"},
      {"the first line written twice", [](Lines p) { p.insert(p.begin(), p[0]); return p; },
       "102:1: error: line kind 1 came twice before its puzzle was complete (first on line 101); the puzzle begun on "
       "line 101 lacks kinds 2, 3, 4 and 5\n"},
      {"a line left out", [](Lines p) { p.erase(p.begin() + 2); return p; },
       "105:1: error: line kind 1 came twice before its puzzle was complete (first on line 101); the puzzle begun on "
       "line 101 lacks kind 3\n"},
      {"the first line left out: VelmoDB pairs two puzzles", [](Lines p) { p.erase(p.begin()); return p; },
       "101: warning: line kind 2 starts a puzzle, but the puzzles before it start with kind 1: VelmoDB pairs this line "
       "with lines of the next puzzle (is a line written twice, or a line of kind 1 left out?)\n"
       "196: warning: puzzle begun on line 196 is incomplete at the end: it lacks kind 1, so VelmoDB drops it\n"},
      {"the last line written twice: VelmoDB pairs two puzzles", [](Lines p) { p.push_back(p[4]); return p; },
       "106: warning: line kind 5 starts a puzzle, but the puzzles before it start with kind 1: VelmoDB pairs this line "
       "with lines of the next puzzle (is a line written twice, or a line of kind 1 left out?)\n"
       "201: warning: puzzle begun on line 201 is incomplete at the end: it lacks kinds 1, 2, 3 and 4, so VelmoDB "
       "drops it\n"},
  };
  for (const Mistake& m : mistakes) {
    for (bool comments : {false, true}) {
      Sandbox box;
      box.Put("in.vdb", Pack(m.change, comments));
      const RunResult r = RunVelmoCheck(box, {"in.vdb"});
      if (!comments) {
        EXPECT_EQ(r.out, Prefixed(m.plain)) << m.why;
      }
      EXPECT_EQ(r.out.empty() ? 0 : std::count(r.out.begin(), r.out.end(), '\n'),
                std::count(m.plain.begin(), m.plain.end(), '\n'))
          << m.why << (comments ? ", with comments:\n" : ":\n") << r.out;
      // The first error is where VelmoDB stops.
      const RunResult db = RunVelmoDB(box, {"in.vdb", "out.pdb", "x"});
      const std::size_t on = db.out.find(" on line ");
      if (r.status == 1) {
        ASSERT_NE(on, std::string::npos) << m.why;
        const std::string line = db.out.substr(on + 9, db.out.find('!', on) - on - 9);
        EXPECT_EQ(r.out.rfind("in.vdb:" + line + ":", 0), 0u) << m.why << ": VelmoDB says " << db.out;
      } else {
        EXPECT_EQ(on, std::string::npos) << m.why;
      }
    }
  }
}

// For random sources, VelmoCheck's first error is the line VelmoDB names.
TEST(VelmoCheck, FirstErrorIsVelmoDBsError) {
  std::mt19937 rng(1223);
  const std::string pieces[] = {"1**************\n", "2**Morning*Tea*\n", kRow, "4**************\n", "5Cat\n",
                                "2**Morning*Te*\n", "7x\n", "// c\n", "\n", "5" + std::string(15, 'c') + "\n",
                                "  3*On The Porch!\r\n", std::string(300, '/') + "\n", "4**************"};
  int errors = 0;
  for (int i = 0; i < 150; ++i) {
    std::string source;
    for (int k = 0, n = static_cast<int>(rng() % 30); k < n; ++k) source += pieces[rng() % 13];
    Sandbox box;
    box.Put("in.vdb", source);
    const RunResult check = RunVelmoCheck(box, {"in.vdb"});
    const RunResult db = RunVelmoDB(box, {"in.vdb", "out.pdb", "x"});
    const std::size_t on = db.out.find(" on line ");
    ASSERT_EQ(check.status == 1, on != std::string::npos) << source << check.out << db.out;
    if (on == std::string::npos) continue;
    ++errors;
    const std::string line = db.out.substr(on + 9, db.out.find('!', on) - on - 9);
    const std::size_t first = check.out.find(": error: ");
    ASSERT_NE(first, std::string::npos);
    const std::size_t begin = check.out.rfind('\n', first) == std::string::npos ? 0 : check.out.rfind('\n', first) + 1;
    const std::string head = check.out.substr(begin, first - begin);
    EXPECT_EQ(head.substr(0, head.rfind(':')), "in.vdb:" + line) << source << check.out << db.out;
  }
  EXPECT_GT(errors, 50);
}

TEST(VelmoCheck, FilesAndStandardInput) {
  Sandbox box;
  box.Put("good.vdb", kClean);
  box.Put("bad.vdb", "7\n");
  std::filesystem::create_directory(box.Path("dir"));
  const std::string bad = "'7' is not a line kind: puzzle lines start with 1 to 5, comments with //\n";
  struct Run {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
  } const runs[] = {
      {{"good.vdb"}, "", "", "", 0},
      {{"bad.vdb", "good.vdb", "bad.vdb"}, "", "bad.vdb:1:1: error: " + bad + "bad.vdb:1:1: error: " + bad,
       "2 errors and 0 warnings.\n", 1},
      {{"-"}, "bad.vdb", "<stdin>:1:1: error: " + bad, "1 error and 0 warnings.\n", 1},
      {{"--", "-", "good.vdb"}, "bad.vdb", "<stdin>:1:1: error: " + bad, "1 error and 0 warnings.\n", 1},
      {{"missing.vdb", "bad.vdb"}, "", "bad.vdb:1:1: error: " + bad,
       "VelmoCheck: missing.vdb: No such file or directory\n1 error and 0 warnings.\n", 2},
      {{"dir"}, "", "", "VelmoCheck: dir: Is a directory\n", 2},
      {{}, "", "", "VelmoCheck: no file to check\nTry 'VelmoCheck --help' for more information.\n", 2},
      {{"-x", "good.vdb"}, "", "", "VelmoCheck: unrecognized option '-x'\nTry 'VelmoCheck --help' for more information.\n", 2},
      {{"--version"}, "", "VelmoCheck (VelmoDB) 1.00\nCopyright (c) 2026 The VelmoDB developers\nMIT License.\n", "", 0},
  };
  for (const Run& run : runs) {
    const RunResult r = RunVelmoCheck(box, run.args, run.input.empty() ? RunOptions{} : Input(run.input));
    const std::string what = run.args.empty() ? "no argument" : run.args[0];
    EXPECT_EQ(r.out, run.out) << what;
    EXPECT_EQ(r.err, run.err) << what;
    EXPECT_EQ(r.status, run.status) << what;
  }
  const RunResult help = RunVelmoCheck(box, {"--help"});
  EXPECT_EQ(help.out.rfind("Usage: VelmoCheck [OPTION]... FILE...\n", 0), 0u);
  EXPECT_EQ(help.status, 0);
}

// On a terminal each diagnostic shows its line and a caret, in colour unless NO_COLOR is set.
std::string RunOnTerminal(const Sandbox& box, const std::vector<std::string>& args, bool noColour) {
  std::vector<std::string> argv = Runner();
  argv.push_back(CheckUnderTest());
  argv.insert(argv.end(), args.begin(), args.end());
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    if (chdir(box.dir.c_str()) != 0) _exit(126);
    if (noColour) {
      setenv("NO_COLOR", "1", 1);
    } else {
      unsetenv("NO_COLOR");
    }
    std::vector<char*> words;
    for (const std::string& a : argv) words.push_back(const_cast<char*>(a.c_str()));
    words.push_back(nullptr);
    execvp(words[0], words.data());
    _exit(127);
  }
  std::string out;
  char block[4096];
  for (ssize_t n; (n = read(master, block, sizeof block)) > 0;) out.append(block, static_cast<std::size_t>(n));
  close(master);
  waitpid(pid, nullptr, 0);
  // The terminal turns each line feed into CR LF.
  return std::regex_replace(out, std::regex("\r\n"), "\n");
}

TEST(VelmoCheck, TerminalShowsTheLineAndACaret) {
  SKIP_ON_WINDOWS("a pseudo-terminal");
  Sandbox box;
  box.Put("in.vdb", "1**************\n\t2**Morning*Te*\n");
  EXPECT_EQ(RunOnTerminal(box, {"in.vdb"}, true),
            "in.vdb:2:16: error: row 2 has 13 cells; a row needs exactly 14 (write a blank last cell as '*')\n"
            "     2 | \t2**Morning*Te*\n"
            "       | \t              ^\n"
            "1 error and 0 warnings.\n");
  const std::string coloured = RunOnTerminal(box, {"in.vdb"}, false);
  EXPECT_NE(coloured.find("\033[1min.vdb:2:16: \033[1;31merror:\033[0m row 2 has 13 cells"), std::string::npos)
      << coloured;
  EXPECT_NE(coloured.find("\033[1;32m^\033[0m"), std::string::npos) << coloured;
}

}  // namespace
}  // namespace velmotest
