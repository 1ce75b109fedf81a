// VelmoCheck judged by VelmoDB on the mistakes authors make, a family of
// mistakes a row. Each source is a pack of clean puzzles whose every line
// knows the puzzle it was written in, and its mistakes; the judge is the
// real source pass, traced line by line, on the source and on the source as
// its author fixes, one after another, the mistake VelmoDB's message leads
// to. For each family it counts the sources where VelmoCheck
//
//   untrue       says what the file does not bear out: a pairing claim or
//                an end-of-file claim that what VelmoDB stores of the fixed
//                file disproves, a count or a line of the wrong kind, a fix
//                that VelmoDB's line test refuses once applied, or nothing
//                at all where the file proves VelmoDB stores amiss;
//   first-error  gives its first error elsewhere than VelmoDB stops;
//   missed       never names a line that VelmoDB names as the mistakes are
//                fixed in turn;
//   cascades     says more than the mistakes call for (one diagnostic each,
//                two for a wrapped row and for a last puzzle line without
//                its line feed, none for a mistake VelmoDB takes as meant),
//                leaving out sources whose lines cannot tell two readings
//                apart: a mistake that adds, removes or moves whole puzzle
//                lines, in a pack with no blank or comment line between its
//                puzzles and each puzzle in its own order of kinds, where as
//                many other mistakes make the same file. What VelmoCheck
//                says past its first error in such a source rests on a mend
//                no file can prove wrong, and is not judged either.
//
// Besides, the sources where an error's column is not its cell's, counted
// in bytes (cols-bytes) and as editors count (cols-editor: a tab to the next
// multiple of 8; in a valid UTF-8 file a character as its width). Where no
// tab or UTF-8 letter stands before the cell the two agree. A source is
// misplaced where its first error or a column as editors count is wrong.
//
// With --fixes, VelmoCheck's --fix and --diff are run on each source too,
// the real program (--velmocheck PATH, else this build's), and the sources
// counted where
//
//   fix-earlier  VelmoDB stops after --fix where it did not, or with fewer
//                puzzles stored;
//   fix-lost     a puzzle VelmoDB stored before is gone after --fix, and no
//                diagnostic names a line of it;
//   fix-again    a second --fix changes the file;
//   fix-diff     --diff applied by patch(1) does not give --fix's bytes;
//   fix-crash    a run ended by a signal;
//
// and, of the single mistakes the file alone can undo (bytes put before a
// kind digit, lines joined, a line split, a whole line put in: the first
// such of each source, made alone in its pack), the share that --fix
// undoes byte for byte (goal 95%); fix-restored, as a measure, is all.
//
//   check_oracle [SOURCES [SEED]] [--family NAME]... [--enforce ITEM,...]
//                [--show N] [--texts] [--passing] [--fixes [--velmocheck PATH]]
//
// SOURCES is per family (default 2000). An ITEM is FAMILY (its untrue,
// first-error and missed) or FAMILY/MEASURE+MEASURE..., a MEASURE one of
// those three, one thing untrue statements say (silent, count, fix-star,
// fix-1252, fix-break, fix-lf, pairing, at-end), cols-bytes, cols-editor,
// or with --fixes one of the fix- measures; FAMILY "all" is every family. The run exits with 1 when an enforced
// measure of a family is not 0; the others are measured and printed, with
// the measures that fail (a untrue, b first-error, c missed). --passing
// prints the measures each family meets, as an ITEM list; --show the first
// N sources of each family that fail a measure, with what VelmoCheck said
// and why; --texts what VelmoCheck says in each family, its numbers and
// quotes left out, and how often, to read new texts by.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "families.h"
#include "fixjudge.h"
#include "judge.h"

namespace {

using namespace oracle;

struct Row {
  unsigned long byKind[kUntrueKinds] = {};
  unsigned long sources = 0, untrue = 0, firstError = 0, missed = 0, cascades = 0, judged = 0, columnBytes = 0, columnEditor = 0,
                misplaced = 0;
  unsigned long fixEarlier = 0, fixLost = 0, fixAgain = 0, fixDiff = 0, fixCrash = 0, singles = 0, restored = 0;
  unsigned long singlesBy[kUndoKinds] = {}, restoredBy[kUndoKinds] = {};
};

// The bytes of a source as a person reads them: each line numbered, its
// control and high bytes as \xHH.
void ShowFile(const std::string& bytes) {
  unsigned long line = 1;
  std::printf("%5lu| ", line);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      std::printf("\n");
      if (i + 1 < bytes.size()) std::printf("%5lu| ", ++line);
    } else if (c == '\t') {
      std::printf("\\t");
    } else if (c < 0x20 || c >= 0x7F) {
      std::printf("\\x%02X", c);
    } else {
      std::putchar(c);
    }
  }
  if (!bytes.empty() && bytes.back() != '\n') std::printf("   (no line feed)\n");
}

// A diagnostic's text without its place, numbers and quoted characters.
std::string Shape(const std::string& diagnostic) {
  std::size_t from = diagnostic.find(": error: ");
  if (from == std::string::npos) from = diagnostic.find(": warning: ");
  std::string out;
  bool quoted = false;
  for (std::size_t i = from == std::string::npos ? 0 : from + 2; i < diagnostic.size(); ++i) {
    const char c = diagnostic[i];
    if (c == '\'') {
      quoted = !quoted;
      if (quoted) out += "'C'";
    } else if (quoted) {
    } else if (c >= '0' && c <= '9') {
      if (out.empty() || out.back() != 'N') out += 'N';
    } else {
      out += c;
    }
  }
  return out;
}

// The measures a gate can hold a family to: the three, and what the
// untrue statements say, one by one.
std::vector<std::string> Measures(bool fixes) {
  std::vector<std::string> all{"untrue", "first-error", "missed"};
  for (int k = 0; k < kUntrueKinds; ++k) all.push_back(kUntrueNames[k]);
  all.push_back("cols-bytes");
  all.push_back("cols-editor");
  if (fixes) all.insert(all.end(), {"fix-earlier", "fix-lost", "fix-again", "fix-diff", "fix-crash", "fix-restored"});
  return all;
}

// Whether `list` enforces `measure` of family `name`: comma-separated
// items FAMILY (its untrue, first-error and missed) or FAMILY/M+M..., with
// FAMILY "all" for every family.
bool Enforced(const std::string& list, const char* name, const std::string& measure) {
  for (std::size_t from = 0; from < list.size();) {
    std::size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    const std::string item = list.substr(from, comma - from);
    from = comma + 1;
    const std::size_t slash = item.find('/');
    const std::string family = item.substr(0, slash);
    if (family != "all" && family != name) continue;
    if (slash == std::string::npos) {
      if (measure == "untrue" || measure == "first-error" || measure == "missed") return true;
      continue;
    }
    const std::string measures = "+" + item.substr(slash + 1) + "+";
    if (measures.find("+" + measure + "+") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long sources = 2000;
  unsigned long long seed = 29;
  std::vector<std::string> only;
  std::string enforce;
  unsigned long show = 0;
  bool texts = false;
  bool printPassing = false;
  bool fixes = false;
  std::string velmocheck = VELMOCHECK_BIN;
  int positional = 0;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    const bool more = a + 1 < argc;
    if (arg == "--family" && more) only.push_back(argv[++a]);
    else if (arg == "--enforce" && more) enforce = argv[++a];
    else if (arg == "--show" && more) show = std::strtoul(argv[++a], nullptr, 10);
    else if (arg == "--texts") texts = true;
    else if (arg == "--passing") printPassing = true;
    else if (arg == "--fixes") fixes = true;
    else if (arg == "--velmocheck" && more) velmocheck = argv[++a];
    else if (arg[0] != '-' && positional == 0) {
      sources = std::strtoul(arg.c_str(), nullptr, 10);
      ++positional;
    } else if (arg[0] != '-' && positional == 1) {
      seed = std::strtoull(arg.c_str(), nullptr, 10);
      ++positional;
    } else {
      std::fprintf(stderr, "usage: check_oracle [SOURCES [SEED]] [--family NAME]... [--enforce ITEM,...] "
                           "[--show N] [--texts] [--passing] [--fixes [--velmocheck PATH]]\n");
      return 2;
    }
  }
  for (const std::string& name : only) {
    bool known = false;
    for (int f = 0; f < kFamilyCount; ++f) known = known || name == kFamilies[f].name;
    if (!known) {
      std::fprintf(stderr, "check_oracle: no family %s\n", name.c_str());
      return 2;
    }
  }
  bool failed = false;
  const std::vector<std::string> measures = Measures(fixes);
  FixRun run;
  if (fixes && !StartFixRun(run, velmocheck)) {
    std::fprintf(stderr, "check_oracle: cannot make a folder for the fixes\n");
    return 2;
  }
  std::string passingList;
  std::vector<std::pair<const Family*, Row>> rows;
  for (int f = 0; f < kFamilyCount; ++f) {
    const Family& family = kFamilies[f];
    bool wanted = only.empty();
    for (const std::string& name : only) wanted = wanted || name == family.name;
    if (!wanted) continue;
    Rng rng(seed + static_cast<unsigned long long>(f) * 7919);
    Row row;
    unsigned long shown = 0;
    std::map<std::string, unsigned long> shapes;
    for (unsigned long n = 0; n < sources; ++n) {
      const Source s = family.make(rng);
      const Verdict v = Judge(s);
      for (std::size_t from = 0, lf; texts && (lf = v.said.find('\n', from)) != std::string::npos; from = lf + 1) {
        ++shapes[Shape(v.said.substr(from, lf - from))];
      }
      ++row.sources;
      row.untrue += !v.untrue.empty();
      for (int k = 0; k < kUntrueKinds; ++k) row.byKind[k] += (v.untrueKinds >> k) & 1;
      row.firstError += v.firstError;
      row.missed += v.missed;
      row.judged += !v.ambiguous;
      row.cascades += v.cascade && !v.ambiguous;
      row.columnBytes += v.columnBytes != 0;
      row.columnEditor += v.columnEditor != 0;
      row.misplaced += v.firstError || v.columnEditor != 0;
      FixVerdict fv;
      if (fixes) {
        fv = JudgeFixes(s, v.said, run);
        row.fixEarlier += fv.earlier;
        row.fixLost += fv.lost;
        row.fixAgain += fv.again;
        row.fixDiff += fv.diff;
        row.fixCrash += fv.crashed;
        row.singles += fv.restored >= 0;
        row.restored += fv.restored == 1;
        row.singlesBy[static_cast<int>(fv.undo)] += fv.restored >= 0;
        row.restoredBy[static_cast<int>(fv.undo)] += fv.restored == 1;
      }
      const bool fixBad = !fv.why.empty() || fv.restored == 0;
      const bool bad = !v.untrue.empty() || v.firstError || v.missed || (v.cascade && !v.ambiguous) || fixBad;
      if (bad && shown < show) {
        ++shown;
        std::printf("=== %s, source %lu:\n", family.name, n);
        ShowFile(v.file);
        std::printf("--- VelmoCheck said:\n%s", v.said.c_str());
        for (const std::string& why : v.untrue) std::printf("--- untrue: %s\n", why.c_str());
        if (v.firstError) std::printf("--- first error not VelmoDB's\n");
        if (v.columnEditor) std::printf("--- %u columns not the cell's as editors count\n", v.columnEditor);
        if (v.missed) std::printf("--- a line VelmoDB names missed\n");
        if (v.cascade && !v.ambiguous) std::printf("--- more diagnostics than the mistakes call for\n");
        std::printf("--- VelmoDB names, as the mistakes are fixed in turn: %s\n", v.named.empty() ? "none" : v.named.c_str());
        if (v.fixed != v.file) {
          std::printf("--- fixed so:\n");
          ShowFile(v.fixed);
        }
        if (fixes && !fv.why.empty()) {
          std::printf("--- --fix: %s; the file after --fix:\n", fv.why.c_str());
          ShowFile(fv.fixed);
        }
        if (fv.restored == 0) {
          std::printf("--- a single mistake --fix does not undo byte for byte:\n");
          ShowFile(fv.single);
          std::printf("--- --fix made it:\n");
          ShowFile(fv.singleFixed);
        }
        std::printf("\n");
      }
    }
    if (texts) {
      std::printf("--- %s says:\n", family.name);
      for (const auto& [shape, count] : shapes) std::printf("%7lu %s\n", count, shape.c_str());
    }
    rows.emplace_back(&family, row);
  }
  std::printf("%-10s %7s %7s %9s %11s %7s %16s %10s %11s  %s\n", "family", "sources", "untrue", "misplaced", "first-error",
              "missed", "cascades", "cols-bytes", "cols-editor", "enforced");
  Row total;
  for (const auto& [family, row] : rows) {
    const bool bads[3] = {row.untrue != 0, row.firstError != 0, row.missed != 0};
    // Each measure: whether it fails, and whether the gate holds it.
    std::string gate, failing, passing;
    unsigned enforced = 0;
    for (const std::string& m : measures) {
      std::size_t k = 0;
      while (k < kUntrueKinds && m != kUntrueNames[k]) ++k;
      const bool bad = m == "untrue"        ? bads[0]
                       : m == "first-error" ? bads[1]
                       : m == "missed"      ? bads[2]
                       : m == "cols-bytes"  ? row.columnBytes != 0
                       : m == "cols-editor" ? row.columnEditor != 0
                       : m == "fix-earlier" ? row.fixEarlier != 0
                       : m == "fix-lost"    ? row.fixLost != 0
                       : m == "fix-again"   ? row.fixAgain != 0
                       : m == "fix-diff"    ? row.fixDiff != 0
                       : m == "fix-crash"   ? row.fixCrash != 0
                       : m == "fix-restored" ? row.restored != row.singles
                                            : row.byKind[k] != 0;
      if (!bad) passing += (passing.empty() ? "" : "+") + m;
      if (!Enforced(enforce, family->name, m)) continue;
      ++enforced;
      if (bad) failing += (failing.empty() ? "" : "+") + m;
    }
    failed = failed || !failing.empty();
    gate = enforced == 0 ? "-" : std::to_string(enforced) + (failing.empty() ? " ok" : " FAILED " + failing);
    if (bads[0] || bads[1] || bads[2]) gate += "; fails ";
    for (int m = 0; m < 3; ++m) {
      if (bads[m]) gate += "abc"[m];
    }
    if (!passing.empty()) passingList += (passingList.empty() ? "" : ",") + std::string(family->name) + "/" + passing;
    char cascades[64];
    std::snprintf(cascades, sizeof cascades, "%lu/%lu %.1f%%", row.cascades, row.judged,
                  row.judged ? 100.0 * static_cast<double>(row.cascades) / static_cast<double>(row.judged) : 0.0);
    std::printf("%-10s %7lu %7lu %9lu %11lu %7lu %16s %10lu %11lu  %s\n", family->name, row.sources, row.untrue, row.misplaced,
                row.firstError, row.missed, cascades, row.columnBytes, row.columnEditor, gate.c_str());
    total.sources += row.sources;
    total.untrue += row.untrue;
    total.firstError += row.firstError;
    total.missed += row.missed;
    total.cascades += row.cascades;
    total.judged += row.judged;
    total.columnBytes += row.columnBytes;
    total.columnEditor += row.columnEditor;
    total.misplaced += row.misplaced;
  }
  char cascades[64];
  std::snprintf(cascades, sizeof cascades, "%lu/%lu %.1f%%", total.cascades, total.judged,
                total.judged ? 100.0 * static_cast<double>(total.cascades) / static_cast<double>(total.judged) : 0.0);
  std::printf("%-10s %7lu %7lu %9lu %11lu %7lu %16s %10lu %11lu\n", "all", total.sources, total.untrue, total.misplaced,
              total.firstError, total.missed, cascades, total.columnBytes, total.columnEditor);
  std::string over;
  for (const auto& [family, row] : rows) {
    if (row.cascades * 50 > row.judged) over += std::string(over.empty() ? "" : ", ") + family->name;
  }
  std::printf("cascades: %.1f%% of all sources judged (goal 0.5%%); families over 2%%: %s\n",
              total.judged ? 100.0 * static_cast<double>(total.cascades) / static_cast<double>(total.judged) : 0.0,
              over.empty() ? "none" : over.c_str());
  std::printf("\nuntrue, by what it says:\n%-10s", "family");
  for (int k = 0; k < kUntrueKinds; ++k) std::printf(" %9s", kUntrueNames[k]);
  std::printf("\n");
  for (const auto& [family, row] : rows) {
    std::printf("%-10s", family->name);
    for (int k = 0; k < kUntrueKinds; ++k) std::printf(" %9lu", row.byKind[k]);
    std::printf("\n");
  }
  if (fixes) {
    EndFixRun(run);
    std::printf("\n--fix and --diff:\n%-10s %7s %7s %7s %7s %7s %7s %17s\n", "family", "sources", "earlier", "lost", "again",
                "diff", "crashed", "restored");
    Row sum;
    const auto line = [](const char* name, const Row& r) {
      char restored[64];
      std::snprintf(restored, sizeof restored, "%lu/%lu %.1f%%", r.restored, r.singles,
                    r.singles ? 100.0 * static_cast<double>(r.restored) / static_cast<double>(r.singles) : 0.0);
      std::printf("%-10s %7lu %7lu %7lu %7lu %7lu %7lu %17s\n", name, r.sources, r.fixEarlier, r.fixLost, r.fixAgain, r.fixDiff,
                  r.fixCrash, restored);
    };
    for (const auto& [family, row] : rows) {
      line(family->name, row);
      sum.sources += row.sources;
      sum.fixEarlier += row.fixEarlier;
      sum.fixLost += row.fixLost;
      sum.fixAgain += row.fixAgain;
      sum.fixDiff += row.fixDiff;
      sum.fixCrash += row.fixCrash;
      sum.singles += row.singles;
      sum.restored += row.restored;
      for (int k = 0; k < kUndoKinds; ++k) {
        sum.singlesBy[k] += row.singlesBy[k];
        sum.restoredBy[k] += row.restoredBy[k];
      }
    }
    line("all", sum);
    static const char* const kUndoNames[kUndoKinds] = {"", "bytes put before a kind digit", "lines joined", "a line split",
                                                       "a whole line put in"};
    for (int k = 1; k < kUndoKinds; ++k) {
      std::printf("restored, %-29s %6lu/%-6lu %5.1f%%\n", kUndoNames[k], sum.restoredBy[k], sum.singlesBy[k],
                  sum.singlesBy[k] ? 100.0 * static_cast<double>(sum.restoredBy[k]) / static_cast<double>(sum.singlesBy[k]) : 0.0);
    }
    std::printf("restored: goal 95%% of the single mistakes the file alone can undo\n");
  }
  if (printPassing) std::printf("\nmeasures met, for --enforce:\n%s\n", passingList.c_str());
  return failed ? 1 : 0;
}
