// VelmoCheck against VelmoDB on generated sources whose every line is tagged
// with the puzzle it was written in. Each source is a pack of clean puzzles,
// in one order of kinds or each in its own, with blank and comment lines
// between puzzles, anywhere, or nowhere, and with 0 to 4 mistakes of the
// kinds authors make. The oracle is the real source pass: what it stores,
// read back from the work file, and the lines it names as the mistakes are
// fixed one after the other, as an author fixes them: the mistake on the line
// VelmoDB names, or the last before it.
//
//   check_oracle [SOURCES [SEED]]
//
// prints each measure with its goal, "met" or "MISSED", and exits with 1
// when VelmoCheck said something untrue: a pairing warning on a source
// stored as written, or a first error where VelmoDB does not stop. The
// others measure how well the recovery guesses, and are for the benchmark.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "check/checker.h"
#include "memory_streams.h"

namespace {

using namespace velmofuzz;

// A written line: its text, and the puzzle it was written in (-1 for none).
struct Written {
  std::string text;
  int puzzle;
};

enum Mistake {
  kShortRow,
  kLongRow,
  kLongCategory,
  kOtherKind,      // a kind digit typed as another kind
  kLeftOut,        // a line left out
  kDoubled,        // a line written twice
  kStray,          // a line of text among the puzzles
  kNoDigit,        // a category written without its 5
  kNotAKind,       // a kind digit typed as a digit of no kind
  kByteOrderMark,  // the file saved with a UTF-8 byte-order mark
  kHeading,        // a long heading led by a digit before the first puzzle
  kMistakes
};

const char* const kMistakeNames[kMistakes] = {"a short row",        "a long row",       "a long category",
                                              "a kind typed as another", "a line left out", "a line written twice",
                                              "a stray line",       "a category without its 5", "a digit of no kind",
                                              "a byte-order mark",  "a long heading"};

// One mistake: at written line `at` (before it for an insertion), the text it
// puts there; an empty `text` with `remove` leaves the line out.
struct Edit {
  Mistake kind;
  std::size_t at;
  bool insert;
  bool remove;
  std::string text;
};

struct Source {
  std::vector<Written> lines;  // as written, before any mistake
  std::vector<Edit> edits;     // in the order of their lines
  int puzzles;
  bool oneOrder;
};

std::string Tag(int puzzle) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "p%05d", puzzle);
  return tag;
}

// Five lines of which every one names its puzzle, so that a stored record
// shows which written puzzle each row came from; no line draws a warning.
std::vector<std::string> PuzzleLines(int puzzle) {
  const std::string t = Tag(puzzle);
  return {"1*" + t + "aaaaaa*", "2" + t + "bbbbbbbb", "3" + t + "cccccccc", "4*" + t + "dddddd*", "5cat " + t};
}

Source Generate(std::mt19937_64& rng, int mistakes) {
  Source s;
  s.puzzles = 2 + static_cast<int>(rng() % 30);
  s.oneOrder = rng() % 2 == 0;
  const int gaps = static_cast<int>(rng() % 4);  // none, between puzzles, anywhere, between and sometimes inside
  int order[5] = {0, 1, 2, 3, 4};
  std::shuffle(order, order + 5, rng);
  const auto gap = [&] { return Written{rng() % 2 ? "" : "// note", -1}; };
  if (gaps == 1 && rng() % 2) s.lines.push_back({"// the pack", -1});
  for (int p = 0; p < s.puzzles; ++p) {
    if (!s.oneOrder) std::shuffle(order, order + 5, rng);
    const std::vector<std::string> lines = PuzzleLines(p);
    if (p > 0 && (gaps == 1 || gaps == 3)) s.lines.push_back(gap());
    for (int i = 0; i < 5; ++i) {
      if (i > 0 && (gaps == 2 || gaps == 3) && rng() % (gaps == 2 ? 5 : 12) == 0) s.lines.push_back(gap());
      s.lines.push_back({lines[static_cast<std::size_t>(order[i])], p});
    }
  }
  // Distinct lines, each a puzzle line, for the mistakes.
  std::set<std::size_t> used;
  for (int m = 0; m < mistakes; ++m) {
    std::size_t at;
    do at = rng() % s.lines.size();
    while (s.lines[at].puzzle < 0 || used.count(at));
    used.insert(at);
    Edit e{static_cast<Mistake>(rng() % kMistakes), at, false, false, s.lines[at].text};
    std::string& t = e.text;
    const bool row = t[0] != '5';
    switch (e.kind) {
      case kShortRow: case kLongRow: case kLongCategory:
        e.kind = row ? (rng() % 2 ? kShortRow : kLongRow) : kLongCategory;
        if (e.kind == kShortRow) t.erase(1 + rng() % 14, 1);
        else if (e.kind == kLongRow) t.insert(1 + rng() % 14, "x");
        else t += " and more";
        break;
      case kOtherKind: {
        char other;
        do other = static_cast<char>('1' + rng() % 5);
        while (other == t[0]);
        t[0] = other;
        break;
      }
      case kLeftOut: e.remove = true; break;
      case kDoubled: e.insert = true; break;
      case kStray: e.insert = true; t = rng() % 2 ? "Puzzles for March" : "More to come"; break;
      case kNoDigit:
        if (row) { t[0] = static_cast<char>('6' + rng() % 4); e.kind = kNotAKind; }
        else t.erase(0, 1);
        break;
      case kNotAKind: t[0] = "06789"[rng() % 5]; break;
      case kByteOrderMark: case kHeading:
        if (used.count(0) && at != 0) { --m; used.erase(at); continue; }
        at = e.at = 0;
        used.insert(0);
        if (e.kind == kByteOrderMark) { t = "\xEF\xBB\xBF" + s.lines[0].text; }
        else { e.insert = true; t = "5th set of puzzles: animals"; }
        break;
      case kMistakes: break;
    }
    s.edits.push_back(e);
  }
  std::sort(s.edits.begin(), s.edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
  return s;
}

// The source with the edits still `active`: its text, for each of its lines
// the line of the source with every edit (0 for a line that one lacks: a
// line left out, now restored), and for each active edit the line it is on
// (for a line left out, the line after it).
struct Built {
  std::string text;
  std::vector<unsigned long> reference;
  std::vector<unsigned long> editLine;
};

// Calls `emit` with each line of the source with the `active` edits, and
// its identity: a written line's index, or -1 - e for edit e's insertion;
// `mark` with each active edit as its line comes.
template <typename Emit, typename Mark>
void Lines(const Source& s, const std::vector<bool>& active, Emit emit, Mark mark) {
  std::size_t e = 0;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    std::string text = s.lines[i].text;
    bool shown = true;
    for (; e < s.edits.size() && s.edits[e].at == i; ++e) {
      if (!active[e]) continue;
      const Edit& edit = s.edits[e];
      mark(e);
      if (edit.insert) emit(-1 - static_cast<long>(e), edit.text);
      else if (edit.remove) shown = false;
      else text = edit.text;
    }
    if (shown) emit(static_cast<long>(i), text);
  }
}

Built Build(const Source& s, const std::vector<bool>& active) {
  std::vector<unsigned long> written(s.lines.size(), 0), inserted(s.edits.size(), 0);
  unsigned long line = 0;
  Lines(s, std::vector<bool>(s.edits.size(), true), [&](long id, const std::string&) {
    ++line;
    (id >= 0 ? written[static_cast<std::size_t>(id)] : inserted[static_cast<std::size_t>(-1 - id)]) = line;
  }, [](std::size_t) {});
  Built b;
  b.editLine.assign(s.edits.size(), 0);
  Lines(s, active, [&](long id, const std::string& text) {
    b.text += text + "\n";
    b.reference.push_back(id >= 0 ? written[static_cast<std::size_t>(id)] : inserted[static_cast<std::size_t>(-1 - id)]);
  }, [&](std::size_t e) { b.editLine[e] = b.reference.size() + 1; });
  return b;
}

// The line the real pass stops at, 0 for none; and whether every record it
// stored holds one written puzzle's lines.
struct Stored {
  unsigned long error;
  bool asWritten;
  unsigned records;
};

Stored RunVelmoDB(const std::string& text, int puzzles) {
  static Sink work;
  const Pass pass = RunSourcePass(text.data(), text.size(), work);
  const bool error = pass.result.end != velmo::PassEnd::kEndOfSource;
  Stored st{error ? pass.result.line : 0, true, pass.records};
  for (unsigned r = 0; r < pass.records; ++r) {
    const char* rec = work.data + r * velmo::kRecordSize;
    // Each row's tag, where PuzzleLines puts it.
    const std::string first(rec + 1, 6);
    for (std::size_t at : {15, 30, 46, 64}) st.asWritten = st.asWritten && std::string(rec + at, 6) == first;
  }
  if (static_cast<int>(pass.records) != puzzles) st.asWritten = false;
  return st;
}

struct Diagnostics {
  std::set<unsigned long> errors;
  std::size_t count;
  std::string text;
};

Diagnostics RunVelmoCheck(const std::string& text) {
  static velmo::CheckSpace* space = new velmo::CheckSpace;
  static Bytes in;
  static Sink out;
  velmo::Reporter reporter{Empty(out), false, false, 0, 0};
  velmo::CheckSource(Point(in, text.data(), text.size()), "in", *space, reporter);
  Flush(out);
  Diagnostics d{{}, 0, std::string(out.data, out.size)};
  for (std::size_t from = 0, lf; (lf = d.text.find('\n', from)) != std::string::npos; from = lf + 1) {
    ++d.count;
    const std::string line = d.text.substr(from, lf - from);
    if (line.find(": error: ") != std::string::npos) d.errors.insert(std::stoul(line.substr(3)));
  }
  return d;
}

struct Measure {
  const char* what;
  unsigned long bad = 0;
  unsigned long of = 0;
  double goal;  // the largest share of `of` allowed to be bad
  bool must;    // a goal missed fails the run: a statement VelmoCheck makes that is not true
  std::string example;
  std::vector<std::string> examples;
  void Count(bool isBad, const std::string& source, const std::string& said) {
    ++of;
    if (!isBad) return;
    ++bad;
    if (example.empty()) example = source + "--- VelmoCheck said:\n" + said;
    if (examples.size() < 40) examples.push_back(source + "--- VelmoCheck said:\n" + said);
  }
  bool Met() const { return static_cast<double>(bad) <= goal * static_cast<double>(of); }
};

}  // namespace

int main(int argc, char** argv) {
  const unsigned long sources = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
  std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 29);
  Measure clean{"pairing warnings on sources stored as written", 0, 0, 0.0, true, {}, {}};
  Measure firstError{"first error not where VelmoDB stops", 0, 0, 0.0, true, {}, {}};
  Measure oneOrder{"one mistake, not one diagnostic: one order of kinds", 0, 0, 0.0, false, {}, {}};
  Measure ownOrder{"one mistake, not one diagnostic: each puzzle its own order", 0, 0, 0.01, false, {}, {}};
  Measure several{"several mistakes: errors not the lines VelmoDB names as each is fixed", 0, 0, 0.05, false, {}, {}};
  Measure missed{"several mistakes: a line VelmoDB names missed", 0, 0, 0.0, false, {}, {}};
  unsigned long byMistake[kMistakes][2] = {};
  std::string byMistakeExample[kMistakes];
  unsigned long missedBy[2][2] = {};  // own orders, one order: sources, and those missing a line
  for (unsigned long n = 0; n < sources; ++n) {
    const int mistakes = n % 4 == 0 ? 0 : n % 4 == 3 ? 2 + static_cast<int>(rng() % 3) : 1;
    const Source s = Generate(rng, mistakes);
    const Built all = Build(s, std::vector<bool>(s.edits.size(), true));
    const Diagnostics said = RunVelmoCheck(all.text);
    const Stored db = RunVelmoDB(all.text, s.puzzles);
    firstError.Count((said.errors.empty() ? 0 : *said.errors.begin()) != db.error, all.text, said.text);
    if (s.edits.empty()) {
      clean.Count(said.count != 0 || !db.asWritten, all.text, said.text);
      continue;
    }
    // The lines VelmoDB names as the author fixes, one after another, the
    // mistake each names: the last at or before the line it names.
    std::set<unsigned long> named;
    std::vector<bool> active(s.edits.size(), true);
    for (Built b = all; ; b = Build(s, active)) {
      const Stored st = RunVelmoDB(b.text, s.puzzles);
      if (st.error == 0) break;
      unsigned long line = 0;
      for (std::size_t i = st.error - 1; i < b.reference.size() && line == 0; ++i) line = b.reference[i];
      named.insert(line);
      std::size_t fix = s.edits.size();
      for (std::size_t e = 0; e < s.edits.size(); ++e) {
        if (active[e] && (fix == s.edits.size() || b.editLine[e] <= st.error)) fix = e;
      }
      if (fix == s.edits.size()) break;
      active[fix] = false;
    }
    if (s.edits.size() == 1) {
      const bool bad = said.count != 1;
      (s.oneOrder ? oneOrder : ownOrder).Count(bad, all.text, said.text);
      ++byMistake[s.edits[0].kind][0];
      byMistake[s.edits[0].kind][1] += bad;
      if (bad && byMistake[s.edits[0].kind][1] == 1) byMistakeExample[s.edits[0].kind] = all.text + "--- VelmoCheck said:\n" + said.text;
    } else {
      std::string expected = "--- VelmoDB names, as the mistakes are fixed in turn:";
      for (unsigned long line : named) expected += " " + std::to_string(line);
      for (const Edit& e : s.edits) expected += std::string("\n--- mistake: ") + kMistakeNames[e.kind];
      several.Count(said.errors != named, all.text, said.text + expected + "\n");
      bool all_named = true;
      for (unsigned long line : named) all_named = all_named && said.errors.count(line);
      missed.Count(!all_named, all.text, said.text + expected + "\n");
      ++missedBy[s.oneOrder][0];
      missedBy[s.oneOrder][1] += !all_named;
    }
  }
  bool met = true;
  for (const Measure* m : {&clean, &firstError, &oneOrder, &ownOrder, &several, &missed}) {
    std::printf("%-72s %6lu of %6lu (%.2f%%), goal %.0f%%: %s\n", m->what, m->bad, m->of,
                m->of ? 100.0 * static_cast<double>(m->bad) / static_cast<double>(m->of) : 0.0, 100 * m->goal,
                m->Met() ? "met" : "MISSED");
    met = met && (m->Met() || !m->must);
  }
  std::printf("several mistakes, a line VelmoDB names missed: %lu of %lu in one order of kinds, %lu of %lu in their own\n",
              missedBy[1][1], missedBy[1][0], missedBy[0][1], missedBy[0][0]);
  std::printf("one mistake, not one diagnostic, by mistake:\n");
  for (int k = 0; k < kMistakes; ++k) {
    std::printf("  %-28s %6lu of %6lu\n", kMistakeNames[k], byMistake[k][1], byMistake[k][0]);
  }
  if (const char* dir = std::getenv("VELMODB_ORACLE_DUMP")) {
    // Every example kept of each measure, one file each, to study.
    int m = 0;
    for (const Measure* measure : {&clean, &firstError, &oneOrder, &ownOrder, &several, &missed}) {
      for (std::size_t i = 0; i < measure->examples.size(); ++i) {
        const std::string path = std::string(dir) + "/" + std::to_string(m) + "-" + std::to_string(i) + ".txt";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
          std::fputs(measure->examples[i].c_str(), f);
          std::fclose(f);
        }
      }
      ++m;
    }
  }
  if (std::getenv("VELMODB_ORACLE_EXAMPLES")) {
    for (const Measure* m : {&clean, &firstError, &oneOrder, &ownOrder, &several, &missed}) {
      if (!m->example.empty()) std::printf("\n=== %s:\n%s", m->what, m->example.c_str());
    }
    for (int k = 0; k < kMistakes; ++k) {
      if (!byMistakeExample[k].empty()) std::printf("\n=== one mistake, %s:\n%s", kMistakeNames[k], byMistakeExample[k].c_str());
    }
  }
  return met ? 0 : 1;
}
