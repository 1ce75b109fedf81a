#include "habits.h"

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

namespace oracle {

namespace {

long Origin(std::size_t i) { return static_cast<long>(i); }

// Written line i typed as `text`, which the file alone can undo so or not.
Edit Typed(std::size_t i, const std::string& text, int allowed, Undo undo) {
  Edit e = Replace(i, text, allowed);
  e.undo = undo;
  return e;
}

// Bytes put before line i's kind digit.
Edit Before(const Source& s, std::size_t i, const std::string& bytes) { return Typed(i, bytes + s.lines[i].text, 1, Undo::kBefore); }

// The key a French keyboard types for each kind digit without shift or
// caps lock: & é " ' (, the é in UTF-8 or in Windows-1252.
std::string Azerty(int kind, bool utf8) {
  static const char* const kKeys[] = {"&", "", "\"", "'", "("};
  return kind == 1 ? (utf8 ? "\xC3\xA9" : "\xE9") : kKeys[kind];
}

// The kind digit typed with shift still held, on a US keyboard.
std::string Shifted(int kind) { return std::string(1, "!@#$%"[kind]); }

// Puzzle lines i and the `count - 1` after it, with no blank or comment
// line among them, joined by `seps` (one a join, cycled).
Edit Join(const Source& s, std::size_t i, std::size_t count, const std::vector<std::string>& seps) {
  std::string text = s.lines[i].text;
  bool marked = false;  // a byte stands where a line ended
  for (std::size_t k = 1; k < count; ++k) {
    const std::string& sep = seps[(k - 1) % seps.size()];
    marked = marked || !sep.empty();
    text += sep + s.lines[i + k].text;
  }
  Edit e{i, count, {Put{text, Origin(i)}}, Whole::kNone, 1, false};
  // Joined by nothing, categories short enough make a category VelmoDB
  // takes, and nothing in the file shows the join.
  if (marked || !(s.lines[i].kind == 4 && text.size() <= 15)) e.undo = Undo::kJoined;
  return e;
}

// Whether lines [i, i + count) are all puzzle lines.
bool Run(const Source& s, std::size_t i, std::size_t count) {
  if (i + count > s.lines.size()) return false;
  for (std::size_t k = i; k < i + count; ++k) {
    if (s.lines[k].puzzle < 0) return false;
  }
  return true;
}

// A start of `count` puzzle lines in a row, or the lines' count for none.
std::size_t RunStart(Rng& rng, const Source& s, std::size_t count) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i + count <= s.lines.size(); ++i) {
    if (Run(s, i, count)) starts.push_back(i);
  }
  return starts.empty() ? s.lines.size() : starts[Pick(rng, starts.size())];
}

// Puzzle p's lines with two or three of them left out, as one mistake.
Edit LinesLeftOut(Rng& rng, const Source& s, int p) {
  const std::vector<std::size_t> lines = LinesOf(s, p);
  std::vector<std::size_t> gone(lines);
  std::shuffle(gone.begin(), gone.end(), rng);
  gone.resize(2 + Pick(rng, 2));
  std::sort(gone.begin(), gone.end());
  Edit e{gone.front(), gone.back() - gone.front() + 1, {}, Whole::kNone, 1, true};
  for (std::size_t k = gone.front(); k <= gone.back(); ++k) {
    if (!std::binary_search(gone.begin(), gone.end(), k)) e.lines.push_back(Put{s.lines[k].text, Origin(k)});
  }
  return e;
}

// Puzzles apart by one at least, so that each mistake is one of its own.
std::vector<int> ApartPuzzles(Rng& rng, const Source& s, int count) {
  std::set<int> used;
  for (int tries = 0; static_cast<int>(used.size()) < count && tries < 60; ++tries) {
    const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles)));
    if (!used.count(p) && !used.count(p - 1) && !used.count(p + 1)) used.insert(p);
  }
  return {used.begin(), used.end()};
}

// One mistake of any kind this file writes, in puzzle p at its line i.
Edit OneMistake(Rng& rng, const Source& s, int p, std::size_t i) {
  const Written& w = s.lines[i];
  static const char* const kPrefixes[] = {"- ", "* ", "3. ", "12. ", "1) ", "\f", "\v", "\x1B", "\xE2\x80\xA2 "};
  switch (Pick(rng, 10)) {
    case 0: return Before(s, i, kPrefixes[Pick(rng, 9)]);
    case 1: return Typed(i, (Chance(rng, 3) ? Shifted(w.kind) : Azerty(w.kind, !Chance(rng, 3))) + Cells(w.text), 1, Undo::kNone);
    case 2:
      if (Run(s, i, 2)) return Join(s, i, 2, {Chance(rng, 2) ? "" : "\r"});
      return Before(s, i, "\f");
    case 3: {
      const std::size_t cut = 2 + Pick(rng, w.text.size() - 2);
      Edit e{i, 1, {Put{w.text.substr(0, cut), Origin(i)}, Put{w.text.substr(cut), -1}}, Whole::kNone, 2, false};
      e.undo = Undo::kSplit;
      return e;
    }
    case 4: {  // written twice, one after the other
      Edit e{i + 1, 0, {Put{w.text, Origin(i)}}, Whole::kNone, 1, true};
      e.undo = Undo::kInserted;
      return e;
    }
    case 5: {
      static const char* const kStray[] = {"More to come", "Page 2", "\f", "Puzzles by Ann"};
      Edit e{i, 0, {Put{kStray[Pick(rng, 4)], -1}}, Whole::kNone, 1, false};
      e.undo = Undo::kInserted;
      return e;
    }
    case 6: return Edit{i, 1, {}, Whole::kNone, 1, true};
    case 7: return LinesLeftOut(rng, s, p);
    case 8: {
      std::string text = w.text;
      if (w.kind == 4) text += " and more things";
      else if (Chance(rng, 2)) text.erase(1 + Pick(rng, 14), 1);
      else text.insert(1 + Pick(rng, 14), "x");
      return Typed(i, text, 1, Undo::kNone);
    }
    default:
      if (w.kind == 4) return Typed(i, "5Salt &amp; pepper", 1, Undo::kNone);
      return Typed(i, w.text + ",", 1, Undo::kNone);
  }
}

// --- editor commands ---

// Lines from the first of puzzle p to the last of puzzle q.
std::pair<std::size_t, std::size_t> Span(const Source& s, int p, int q) { return {LinesOf(s, p).front(), LinesOf(s, q).back()}; }

// A block re-indented: every line of it but the blank ones.
void Reindent(Rng& rng, Source& s) {
  static const char* const kIndents[] = {"\t", "    ", "  ", "\t\t"};
  const std::string indent = kIndents[Pick(rng, 4)];
  const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles)));
  const int q = Chance(rng, 3) ? s.puzzles - 1 : p + static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles - p)));
  const auto [from, to] = Chance(rng, 4) ? std::pair<std::size_t, std::size_t>{0, s.lines.size() - 1} : Span(s, p, q);
  for (std::size_t i = from; i <= to; ++i) {
    if (!s.lines[i].text.empty()) Add(s, Typed(i, indent + s.lines[i].text, 0, Undo::kNone));
  }
}

// A selection of two to four puzzles sorted, or the whole file, in byte
// order as sort(1) and the editors' sort commands put lines.
void Sort(Rng& rng, Source& s) {
  std::size_t from = 0, to = s.lines.size() - 1;
  if (!Chance(rng, 4)) {
    const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles - 1)));
    const int q = std::min(s.puzzles - 1, p + 1 + static_cast<int>(Pick(rng, 3)));
    std::tie(from, to) = Span(s, p, q);
  }
  std::vector<Put> lines;
  for (std::size_t i = from; i <= to; ++i) lines.push_back(Put{s.lines[i].text, Origin(i)});
  std::stable_sort(lines.begin(), lines.end(), [](const Put& a, const Put& b) { return a.text < b.text; });
  bool moved = false;
  for (std::size_t k = 0; k < lines.size(); ++k) moved = moved || lines[k].origin != Origin(from + k);
  if (moved) Add(s, Edit{from, to - from + 1, lines, Whole::kNone, 1, true});
}

// Every line that repeats one above it deleted, as the editors' "delete
// duplicate lines" does: a category or a row met before, a blank line.
void DeleteDuplicates(Source& s) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (seen.insert(s.lines[i].text).second) continue;
    const bool puzzle = s.lines[i].puzzle >= 0;
    Add(s, Edit{i, 1, {}, Whole::kNone, puzzle ? 1 : 0, puzzle});
    if (!puzzle) s.gapsBetween = false;
  }
}

// --- exports ---

// Categories with the characters a CSV quotes and a web page escapes.
const char* const kMarked[] = {"Rock, paper", "Salt & pepper", "Tom's things", "\"Big\" words", "A < B", "Fish, chips", "Q&A", "Mum's recipes"};

std::string CsvField(const std::string& text, char sep) {
  if (text.find_first_of(std::string(",\"") + sep) == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string Escaped(const std::string& text, bool numeric) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += numeric ? "&#39;" : "&apos;"; break;
      case ' ': out += numeric ? " " : "&nbsp;"; break;
      default: out += c;
    }
  }
  return out;
}

// Each cell of a board row apart by a tab, as a web page's table copies.
std::string TabbedCells(const std::string& line) {
  std::string out(1, line[0]);
  for (std::size_t k = 1; k < line.size(); ++k) out += std::string("\t") + line[k];
  return out;
}

}  // namespace

Source SeveralMistakes(Rng& rng) {
  PackOptions o;
  o.fewest = 20;
  o.most = 300;
  Source s = Pack(rng, o);
  for (int p : ApartPuzzles(rng, s, 2 + static_cast<int>(Pick(rng, 5)))) {
    const std::vector<std::size_t> lines = LinesOf(s, p);
    Add(s, OneMistake(rng, s, p, lines[Pick(rng, 5)]));
  }
  return s;
}

Source Reindented(Rng& rng) {
  Source s = Pack(rng);
  Reindent(rng, s);
  return s;
}

Source Sorted(Rng& rng) {
  Source s = Pack(rng);
  Sort(rng, s);
  return s;
}

Source Deduplicated(Rng& rng) {
  PackOptions o;
  o.common = true;
  Source s = Pack(rng, o);
  DeleteDuplicates(s);
  return s;
}

// A pack kept in a spreadsheet, one line a row, saved as CSV or TSV, or
// copied from a web page; the whole file or a few puzzles pasted so.
Source Exported(Rng& rng) {
  // A whole file so is a small pack: each of its lines is a mistake the
  // judge undoes in turn.
  const bool whole = Chance(rng, 2);
  PackOptions o;
  o.most = whole ? 8 : 20;
  Source s = Pack(rng, o);
  const std::size_t how = Pick(rng, 7);
  const char sep = ",;\t"[Pick(rng, 3)];
  const bool crlf = Chance(rng, 2);
  std::vector<bool> in(s.lines.size(), true);
  if (!whole) {
    in.assign(s.lines.size(), false);
    const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles)));
    const auto [from, to] = Span(s, p, std::min(s.puzzles - 1, p + static_cast<int>(Pick(rng, 3))));
    for (std::size_t i = from; i <= to; ++i) in[i] = true;
  }
  // What a page or a sheet holds that a text editor would not.
  if (how == 1 || how == 4) {
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
      if (in[i] && s.lines[i].kind == 4 && Chance(rng, 2)) s.lines[i].text = std::string("5") + kMarked[Pick(rng, 8)];
      if (in[i] && how == 4 && s.lines[i].kind == 1 && Chance(rng, 4)) s.lines[i].text[6] = '&';
    }
  }
  static const char* const kTags[][2] = {{"<p>", "</p>"}, {"<li>", "</li>"}, {"", "<br>"}, {"<div>", "</div>"}};
  const std::size_t tag = Pick(rng, 4);
  const bool numeric = Chance(rng, 2), eachCell = Chance(rng, 2);
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (!in[i]) continue;
    const Written& w = s.lines[i];
    const bool puzzle = w.puzzle >= 0;
    std::string typed = w.text;
    int allowed = 1;
    switch (how) {
      case 0:  // the kind in one column, the text in the next
        typed = puzzle ? w.text.substr(0, 1) + sep + CsvField(Cells(w.text), sep) : w.text.empty() ? std::string(1, sep) : w.text + sep;
        allowed = puzzle || (w.text.empty() && sep != '\t') ? 1 : 0;
        break;
      case 1:  // quoted where a field needs it
        typed = CsvField(w.text, sep);
        break;
      case 2:  // an empty second column
        typed = w.text + sep;
        allowed = sep == '\t' || (!puzzle && !w.text.empty()) ? 0 : 1;
        break;
      case 3:  // a tab-separated sheet with its empty columns, blank rows a tab
        typed = w.text + "\t\t";
        allowed = 0;
        break;
      case 4:  // escaped for HTML
        typed = Escaped(w.text, numeric);
        allowed = puzzle ? 1 : 0;
        break;
      case 5:  // in tags, a blank line an empty paragraph
        typed = w.text.empty() && tag == 2 ? std::string("<br>") : kTags[tag][0] + Escaped(w.text, true) + kTags[tag][1];
        break;
      default:  // a web table copied: a tab between its cells
        typed = !puzzle ? w.text : eachCell && w.kind < 4 ? TabbedCells(w.text) : w.text.substr(0, 1) + "\t" + Cells(w.text);
        break;
    }
    if (typed == w.text && !crlf) continue;
    if (typed == w.text) allowed = 0;
    Add(s, Typed(i, typed + (crlf ? "\r" : ""), allowed, Undo::kNone));
  }
  return s;
}

// A list's marks before each kind digit: numbered through the file or
// within each puzzle, bullets, or a few lines marked.
Source ListPrefix(Rng& rng) {
  static const char* const kBullets[] = {"- ", "* ", "+ ", "\xE2\x80\xA2 ", "\xB7 ", "  - ", "-\t"};
  const std::size_t how = Pick(rng, 5);
  // Marks on every line come in a small pack, as in Exported.
  PackOptions o;
  o.most = how < 4 ? 8 : 20;
  Source s = Pack(rng, o);
  const std::string bullet = kBullets[Pick(rng, 7)];
  const char* const number = Chance(rng, 2) ? ". " : ") ";
  int n = 0, inPuzzle = 0, last = -1;
  std::vector<std::size_t> few;
  if (how == 4) {
    for (int k = 1 + static_cast<int>(Pick(rng, 3)); k > 0; --k) few.push_back(AnyLine(rng, s));
  }
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const Written& w = s.lines[i];
    if (w.puzzle < 0) continue;
    ++n;
    inPuzzle = w.puzzle == last ? inPuzzle + 1 : 1;
    last = w.puzzle;
    std::string mark;
    switch (how) {
      case 0: mark = std::to_string(n) + number; break;
      case 1: mark = std::to_string(inPuzzle) + number; break;
      case 2:
      case 3: mark = bullet; break;
      default:
        if (std::find(few.begin(), few.end(), i) == few.end()) continue;
        mark = bullet;
        break;
    }
    Edit e = Before(s, i, mark);
    // "5. " before a short category makes a category VelmoDB takes, and
    // nothing in the file shows the mark is not meant.
    if (w.kind == 4 && mark[0] == '5' && mark.size() + w.text.size() <= 15) e.undo = Undo::kNone;
    Add(s, e);
  }
  return s;
}

// Keys that type something else than the digit meant: a French keyboard
// with caps lock off, shift still held, or caps lock on over the text.
Source Keyboard(Rng& rng) {
  Source s = Pack(rng);
  const std::size_t how = Pick(rng, 3);
  const bool utf8 = !Chance(rng, 3);
  if (how == 2) {
    // Caps lock on over a puzzle or a few: only letters change.
    for (int p : ApartPuzzles(rng, s, 1 + static_cast<int>(Pick(rng, 2)))) {
      for (std::size_t i : LinesOf(s, p)) {
        std::string typed = s.lines[i].text;
        for (char& c : typed) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (typed != s.lines[i].text) Add(s, Typed(i, typed, 0, Undo::kNone));
      }
    }
  }
  if (how == 2 && Chance(rng, 2)) return s;
  // The digits, on a few lines or on every line of a puzzle.
  std::vector<std::size_t> lines;
  if (how != 2 && Chance(rng, 3)) lines = LinesOf(s, static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles))));
  else
    for (int k = 1 + static_cast<int>(Pick(rng, 3)); k > 0; --k) lines.push_back(AnyLine(rng, s));
  for (std::size_t i : lines) {
    const Written& w = s.lines[i];
    Add(s, Typed(i, (how == 1 ? Shifted(w.kind) : Azerty(w.kind, utf8)) + Cells(w.text), 1, Undo::kNone));
  }
  return s;
}

// A word processor's page breaks and line breaks, and other control bytes
// left before a digit or on the board.
Source ControlBytes(Rng& rng) {
  Source s = Pack(rng);
  const std::size_t how = Pick(rng, 5);
  if (how == 0) {
    // A page break every few puzzles: before the digit, or a line of its own.
    const int every = 2 + static_cast<int>(Pick(rng, 5));
    const bool own = Chance(rng, 2);
    for (int p = every; p < s.puzzles; p += every) {
      const std::size_t i = LinesOf(s, p).front();
      if (!own) {
        Add(s, Before(s, i, "\f"));
        continue;
      }
      Edit e{i, 0, {Put{"\f", -1}}, Whole::kNone, 1, false};
      e.undo = Undo::kInserted;
      Add(s, e);
    }
    return s;
  }
  for (int k = 1 + static_cast<int>(Pick(rng, 3)); k > 0; --k) {
    const std::size_t i = AnyLine(rng, s);
    const Written& w = s.lines[i];
    static const char* const kControls[] = {"\x1B", "\x7F", "\x08", "\x01", "\x1E", "\f\v"};
    switch (how) {
      case 1: Add(s, Before(s, i, "\v")); break;
      case 2:  // a manual line break in place of a line feed
        if (Run(s, i, 2)) Add(s, Join(s, i, 2, {"\v"}));
        break;
      case 3: Add(s, Before(s, i, kControls[Pick(rng, 6)])); break;
      default: {  // a cell of the board or a letter of the category
        std::string typed = w.text;
        typed[1 + Pick(rng, typed.size() - 1)] = "\f\v\x1B"[Pick(rng, 3)];
        Add(s, Typed(i, typed, 1, Undo::kNone));
        break;
      }
    }
  }
  return s;
}

Source LinesMissing(Rng& rng) {
  Source s = Pack(rng);
  for (int p : ApartPuzzles(rng, s, Chance(rng, 3) ? 2 : 1)) Add(s, LinesLeftOut(rng, s, p));
  return s;
}

// Three to five puzzle lines made one, by lone carriage returns (an old
// Mac's line ends in a paste) or by nothing, once or twice in a pack.
Source ManyJoined(Rng& rng) {
  Source s = Pack(rng);
  for (int m = 1 + static_cast<int>(Chance(rng, 3)); m > 0; --m) {
    const std::size_t count = 3 + Pick(rng, 3);
    const std::size_t i = RunStart(rng, s, count);
    if (i == s.lines.size()) continue;
    std::vector<std::string> seps;
    switch (Pick(rng, 3)) {
      case 0: seps = {"\r"}; break;
      case 1: seps = {""}; break;
      default: seps = {"\r", ""}; break;
    }
    Add(s, Join(s, i, count, seps));
  }
  return s;
}

}  // namespace oracle
