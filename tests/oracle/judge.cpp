#include "judge.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <set>

#include "check/checker.h"
#include "memory_streams.h"
#include "source/cleanup.h"
#include "source/linetest.h"
#include "trace.h"

namespace oracle {

namespace {

using namespace velmofuzz;

// The written puzzle a built line holds, -1 for none.
int PuzzleOf(const Source& s, const Built& b, unsigned long line) {
  if (line == 0 || line > b.id.size()) return -1;
  const long id = b.id[line - 1];
  if (id >= 0) return s.lines[static_cast<std::size_t>(id)].puzzle;
  const long n = -1 - id;
  const long origin = s.edits[static_cast<std::size_t>(n / kPerEdit)].lines[static_cast<std::size_t>(n % kPerEdit)].origin;
  return origin >= 0 ? s.lines[static_cast<std::size_t>(origin)].puzzle : -1;
}

// Whether the lines that went into record `r` (-2: the incomplete one) are
// all of one written puzzle.
bool OnePuzzle(const Source& s, const Built& b, const Trace& t, int r) {
  int puzzle = -2;
  for (std::size_t n = 0; n < t.lines.size(); ++n) {
    if (t.lines[n].record != r) continue;
    const int p = PuzzleOf(s, b, n + 1);
    if (p < 0 || (puzzle != -2 && p != puzzle)) return false;
    puzzle = p;
  }
  return true;
}

// Whether the file proves that VelmoDB does not store what was written:
// lines left over at the end, no puzzle stored of a file that has some, or
// the same puzzle stored twice.
bool ProvedAmiss(const Source& s, const Trace& t) {
  if (t.error != 0 || (t.records == 0 && s.puzzles > 0)) return true;
  for (const ReadLine& l : t.lines) {
    if (l.record == -2) return true;
  }
  std::set<std::string> seen;
  for (unsigned r = 0; r < t.records; ++r) {
    if (!seen.insert(t.stored.substr(r * velmo::kRecordSize, velmo::kRecordSize)).second) return true;
  }
  return false;
}

unsigned long FirstLineOf(const Trace& t, int r) {
  for (std::size_t n = 0; n < t.lines.size(); ++n) {
    if (t.lines[n].record == r) return n + 1;
  }
  return 0;
}

// Whether built line `line` is a copy of a written line that stands
// elsewhere too, put in by an edit no longer `active`.
bool IsUndoneCopy(const Source& s, const Built& b, unsigned long line, const std::vector<bool>& active) {
  if (line == 0 || line > b.id.size() || b.id[line - 1] >= 0) return false;
  const long n = -1 - b.id[line - 1];
  const std::size_t e = static_cast<std::size_t>(n / kPerEdit);
  const Edit& edit = s.edits[e];
  const long origin = edit.lines[static_cast<std::size_t>(n % kPerEdit)].origin;
  return !active[e] && origin >= 0 &&
         (static_cast<std::size_t>(origin) < edit.at || static_cast<std::size_t>(origin) >= edit.at + edit.count);
}

struct Diagnostic {
  unsigned long line;  // 0 for none
  std::size_t column;  // 0 for none
  bool error;
  std::string text;
  std::string whole;
};

std::vector<Diagnostic> RunVelmoCheck(const std::string& bytes, std::string& out) {
  static velmo::CheckSpace* space = new velmo::CheckSpace;
  static Bytes in;
  static Sink sink;
  velmo::Reporter reporter{Empty(sink), false, false, 0, 0};
  velmo::CheckSource(Point(in, bytes.data(), bytes.size()), "in", *space, reporter);
  Flush(sink);
  out.assign(sink.data, sink.size);
  std::vector<Diagnostic> said;
  for (std::size_t from = 0, lf; (lf = out.find('\n', from)) != std::string::npos; from = lf + 1) {
    const std::string whole = out.substr(from, lf - from);
    Diagnostic d{0, 0, false, {}, whole};
    std::size_t at = 2;  // past "in"
    const auto number = [&](unsigned long& n) {
      if (at < whole.size() && whole[at] == ':' && at + 1 < whole.size() && whole[at + 1] >= '0' && whole[at + 1] <= '9') {
        char* end;
        n = std::strtoul(whole.c_str() + at + 1, &end, 10);
        at = static_cast<std::size_t>(end - whole.c_str());
      }
    };
    number(d.line);
    unsigned long column = 0;
    number(column);
    d.column = column;
    const std::size_t severity = whole.find(": ", at);
    const std::size_t text = severity == std::string::npos ? std::string::npos : whole.find(": ", severity + 2);
    d.error = whole.compare(at, 9, ": error: ") == 0;
    d.text = text == std::string::npos ? whole : whole.substr(text + 2);
    // A note tells more of the diagnostic before it, as JSON keeps it: no diagnostic of its own.
    if (whole.compare(at, 8, ": note: ") == 0) continue;
    said.push_back(d);
  }
  return said;
}

bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// The column an editor shows for byte `at` of `line`: a tab to the next
// multiple of 8, in a valid UTF-8 file a character as its width, a byte
// inside a character at that character.
std::size_t EditorColumn(const std::string& line, std::size_t at, bool utf8) {
  std::size_t column = 0;
  for (std::size_t i = 0; i < at && i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '\t') {
      column = (column / 8 + 1) * 8;
      ++i;
      continue;
    }
    if (!utf8 || c < 0x80) {
      ++column;
      ++i;
      continue;
    }
    const std::size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    if (i + n > at) break;
    unsigned code = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n && i + k < line.size(); ++k) code = code << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    const bool combining = code >= 0x300 && code < 0x370;
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) || (code >= 0xAC00 && code <= 0xD7A3) ||
                      (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFF00 && code <= 0xFF60) || (code >= 0xFFE0 && code <= 0xFFE6);
    column += combining ? 0 : wide ? 2 : 1;
    i += n;
  }
  return column + 1;
}

int ToWindows1252(unsigned code) {
  static const unsigned short kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (code < 0x80 || (code >= 0xA0 && code < 0x100)) return static_cast<int>(code);
  for (int k = 0; k < 32; ++k) {
    if (kHigh[k] != 0 && kHigh[k] == code) return 0x80 + k;
  }
  return -1;
}

// `line` saved as Windows-1252: each UTF-8 character that set has as its
// byte, every other byte as it is.
std::string SavedAs1252(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const std::size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (c >= 0x80 && n > 1 && i + n <= line.size() && ValidUtf8(line.substr(i, n))) {
      unsigned code = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
      for (std::size_t k = 1; k < n; ++k) code = code << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
      const int b = ToWindows1252(code);
      if (b >= 0) {
        out += static_cast<char>(b);
        i += n;
        continue;
      }
    }
    out += line[i];
    ++i;
  }
  return out;
}

// VelmoDB's line test, with no kind yet arrived: whether it takes the line.
bool Accepted(const std::string& line) {
  const velmo::Trimmed t = velmo::Trim(line.data(), line.size());
  const unsigned char none[5] = {};
  int index = 0;
  const velmo::LineVerdict v = velmo::TestLine(line.data() + t.lead, t.length, none, index);
  return v == velmo::LineVerdict::kSkip || v == velmo::LineVerdict::kPuzzleLine;
}

// The byte of `line` that `column` names, counted in bytes or as editors
// count; npos for none.
std::size_t ByteAt(const std::string& line, std::size_t column, bool editor, bool utf8) {
  if (!editor) return column >= 1 && column <= line.size() + 1 ? column - 1 : std::string::npos;
  for (std::size_t at = 0; at <= line.size(); ++at) {
    const bool inside = at < line.size() && utf8 && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80;
    if (!inside && EditorColumn(line, at, utf8) == column) return at;
  }
  return std::string::npos;
}

// Whether the line broken before byte `at`, a kind digit inside its text,
// gives two lines VelmoDB's line test takes.
bool SplitsAt(const ReadLine& l, std::size_t at) {
  // The second half a puzzle line, or a comment moved to a line of its own.
  if (at == std::string::npos || at <= l.lead || at >= l.lead + l.trimmed) return false;
  if ((l.text[at] < '1' || l.text[at] > '5') && l.text.compare(at, 2, "//") != 0) return false;
  return Accepted(l.text.substr(0, at)) && Accepted(l.text.substr(at));
}

bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// The number right before `what` in `text`, -1 for none.
long NumberBefore(const std::string& text, const char* what) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos || at == 0) return -1;
  std::size_t from = at;
  while (from > 0 && text[from - 1] >= '0' && text[from - 1] <= '9') --from;
  return from == at ? -1 : std::strtol(text.c_str() + from, nullptr, 10);
}

long NumberAfter(const std::string& text, const char* what) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos) return -1;
  const char* p = text.c_str() + at + std::strlen(what);
  return *p >= '0' && *p <= '9' ? std::strtol(p, nullptr, 10) : -1;
}

std::string Line(unsigned long n) { return "line " + std::to_string(n); }

}  // namespace

const char* const kUntrueNames[kUntrueKinds] = {"silent", "count", "fix-star", "fix-1252", "fix-break", "fix-lf", "pairing", "at-end"};

Verdict Judge(const Source& s) {
  Verdict v;
  {
    // The puzzles as meant are what VelmoDB stores, each as written.
    const Built clean = Build(s, std::vector<bool>(s.edits.size(), false));
    const Trace t = RunVelmoDB(clean.bytes);
    bool asWritten = t.error == 0 && static_cast<int>(t.records) == s.puzzles;
    for (int r = 0; asWritten && r < s.puzzles; ++r) asWritten = OnePuzzle(s, clean, t, r);
    for (const ReadLine& l : t.lines) asWritten = asWritten && l.record != -2;
    Require(asWritten, "a source without its mistakes is stored as written");
  }
  const std::vector<bool> all(s.edits.size(), true);
  const Built full = Build(s, all);
  v.file = full.bytes;
  const std::vector<Diagnostic> said = RunVelmoCheck(full.bytes, v.said);
  const Trace db = RunVelmoDB(full.bytes);

  std::set<unsigned long> errors;
  for (const Diagnostic& d : said) {
    if (d.error && d.line) errors.insert(d.line);
  }
  v.firstError = (errors.empty() ? 0 : *errors.begin()) != db.error;

  // The author fixes, one after another, the mistake that VelmoDB's message
  // leads to: of those on the line it names or before it, the one whose
  // undoing takes VelmoDB furthest.
  std::set<unsigned long> named;
  std::vector<bool> active = all;
  Built last = full;
  Trace lastDb = db;
  while (lastDb.error != 0) {
    const unsigned long stop = MapLine(s, last, lastDb.error, full);
    named.insert(stop);
    std::vector<std::size_t> near;
    for (std::size_t e = 0; e < s.edits.size(); ++e) {
      if (active[e] && last.editLine[e] != 0 && last.editLine[e] <= lastDb.error) near.push_back(e);
    }
    std::stable_sort(near.begin(), near.end(), [&](std::size_t a, std::size_t b) { return last.editLine[a] > last.editLine[b]; });
    if (near.empty()) {
      for (std::size_t e = 0; e < s.edits.size() && near.empty(); ++e) {
        if (active[e]) near.push_back(e);
      }
    }
    if (near.empty()) break;
    // The undoing that takes VelmoDB furthest: past every error with the
    // fewest lines left over at the end, or to the latest line; ties to the
    // nearest mistake.
    std::size_t best = near.front();
    unsigned long furthest = 0;
    for (std::size_t e : near) {
      std::vector<bool> trial = active;
      trial[e] = false;
      const Built b = Build(s, trial);
      const Trace t = RunVelmoDB(b.bytes);
      unsigned long leftOver = 0;
      for (const ReadLine& l : t.lines) leftOver += l.record == -2;
      const unsigned long reach = t.error == 0 ? ~0UL - leftOver : MapLine(s, b, t.error, full);
      if (reach > furthest) {
        furthest = reach;
        best = e;
      }
    }
    active[best] = false;
    last = Build(s, active);
    lastDb = RunVelmoDB(last.bytes);
  }
  named.erase(0);
  for (unsigned long n : named) {
    v.named += (v.named.empty() ? "" : " ") + std::to_string(n);
    if (!errors.count(n)) v.missed = true;
  }
  const bool endKnown = lastDb.error == 0;
  v.fixed = last.bytes;

  Untrue about = kCount;
  const auto untrue = [&](const Diagnostic& d, const std::string& why) {
    v.untrue.push_back(d.whole + "\n    -- " + why);
    v.untrueKinds |= 1u << about;
  };
  bool regroups = false;
  for (const Edit& e : s.edits) regroups = regroups || e.regroups;
  v.ambiguous = regroups && !s.gapsBetween && !s.oneOrder;
  if (said.empty() && ProvedAmiss(s, db)) {
    v.untrue.push_back("(nothing said)\n    -- the file shows that VelmoDB does not store the puzzles as written");
    v.untrueKinds |= 1u << kSilent;
  }
  const bool utf8 = ValidUtf8(full.bytes);
  bool pairingSaid = false;
  for (const Diagnostic& d : said) pairingSaid = pairingSaid || Has(d.text, "out of step") || Has(d.text, "pairs it with");
  int allowed = 0;
  for (const Edit& e : s.edits) allowed += e.allowed;
  for (const Diagnostic& d : said) {
    const ReadLine* read = d.line && d.line <= db.lines.size() ? &db.lines[d.line - 1] : nullptr;
    const std::string trimmed = read ? read->text.substr(read->lead, read->trimmed) : std::string();
    // Facts about the line as read, true whatever was mended before it.
    about = kCount;
    // A count in bytes of UTF-8 text comes with its characters.
    if (const long bytes = NumberBefore(d.text, " bytes ("); read && bytes >= 0 && Has(d.text, "has ")) {
      if (static_cast<long>(read->trimmed) - 1 != bytes) untrue(d, "the line has " + std::to_string(read->trimmed - 1) + " bytes after its digit");
      long characters = 0;
      for (std::size_t i = 1; i < trimmed.size(); ++i) characters += (static_cast<unsigned char>(trimmed[i]) & 0xC0) != 0x80;
      if (NumberAfter(d.text, " bytes (") != characters) untrue(d, "the line has " + std::to_string(characters) + " characters after its digit");
    } else if (const long cells = NumberBefore(d.text, " cells"); read && cells >= 0 && Has(d.text, "has ")) {
      if (static_cast<long>(read->trimmed) - 1 != cells) untrue(d, "the line has " + std::to_string(read->trimmed - 1) + " characters after its digit");
    }
    if (const long chars = NumberBefore(d.text, " characters"); read && chars >= 0 && Has(d.text, "category has ") && !Has(d.text, " bytes (")) {
      if (static_cast<long>(read->trimmed) - 1 != chars) untrue(d, "the category has " + std::to_string(read->trimmed - 1) + " characters");
    }
    if (const long first = NumberAfter(d.text, "(first on line "); read && first > 0) {
      const ReadLine* other = static_cast<unsigned long>(first) <= db.lines.size() ? &db.lines[static_cast<std::size_t>(first) - 1] : nullptr;
      if (!other || other->trimmed == 0 || trimmed.empty() || other->text[other->lead] != trimmed[0]) untrue(d, Line(static_cast<unsigned long>(first)) + " is no line of that kind");
    }
    // At VelmoDB's own stop, the puzzle it was collecting: where it began,
    // what it lacks, and where the kind that came twice came first.
    if (d.error && d.line == db.error && db.error != 0) {
      unsigned long begun = 0, first = 0;
      for (std::size_t n = 0; n < db.lines.size(); ++n) {
        if (db.lines[n].record != -2) continue;
        if (!begun) begun = n + 1;
        if (!trimmed.empty() && db.lines[n].text[db.lines[n].lead] == trimmed[0]) first = n + 1;
      }
      if (const long said = NumberAfter(d.text, "the puzzle begun on line "); said > 0) {
        if (static_cast<unsigned long>(said) != begun) untrue(d, "VelmoDB's puzzle began on " + Line(begun));
        const std::size_t lacks = d.text.find("lacks kind", d.text.find("the puzzle begun on line "));
        for (int k = 0; k < 5 && lacks != std::string::npos; ++k) {
          if ((d.text.find(static_cast<char>('1' + k), lacks) != std::string::npos) != (db.lacking[k] != 0)) {
            untrue(d, "VelmoDB's puzzle lacks other kinds");
            break;
          }
        }
      }
      if (const long said = NumberAfter(d.text, "(first on line "); said > 0 && first != 0 && static_cast<unsigned long>(said) != first) {
        untrue(d, "the kind came first on " + Line(first));
      }
    }
    if (read && Has(d.text, "is not a line kind")) {
      const unsigned char none[5] = {};
      int index = 0;
      if (velmo::TestLine(read->text.data() + read->lead, read->trimmed, none, index) != velmo::LineVerdict::kInvalidNumber) {
        untrue(d, "the line starts with a line kind or is a comment");
      }
    }
    // Fixes, applied and tested by VelmoDB's line test.
    about = kFixRow;
    if (Has(d.text, "write a blank last cell as '*'") && read && !Accepted(trimmed + "*")) {
      untrue(d, "with a '*' added VelmoDB still refuses the line");
    }
    about = kFix1252;
    if (Has(d.text, "save the file as Windows-1252") && read && !Accepted(SavedAs1252(read->text))) {
      untrue(d, "saved as Windows-1252 the line is refused");
    }
    about = kFixLineFeed;
    if (Has(d.text, "save the file without it") && read && !Accepted(SavedAs1252(read->text.substr(read->text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0)))) {
      untrue(d, "saved without the mark the line is refused");
    }
    about = kFixBreak;
    if (Has(d.text, "(break the line before it)") && read && d.column &&
        !SplitsAt(*read, ByteAt(read->text, d.column, false, utf8)) && !SplitsAt(*read, ByteAt(read->text, d.column, true, utf8))) {
      untrue(d, "broken there, VelmoDB refuses a half");
    }
    about = kFixLineFeed;
    if (Has(d.text, "end it with a line feed") && !Accepted(db.tail)) {
      untrue(d, "with a line feed the last line is refused");
    }
    // Columns: a line said to be two joined points where the second begins,
    // a length error past the 14th cell or at the end of a short row, any
    // other error at the line's first character.
    if (d.error && read && d.column) {
      if (Has(d.text, "which begins here")) {
        v.columnBytes += !SplitsAt(*read, ByteAt(read->text, d.column, false, utf8));
        v.columnEditor += !SplitsAt(*read, ByteAt(read->text, d.column, true, utf8));
      } else {
        const bool length = Has(d.text, " cells") || Has(d.text, "category has ");
        const std::size_t at = read->lead + (length ? std::min<std::size_t>(read->trimmed, 15) : 0);
        if (d.column != at + 1) ++v.columnBytes;
        if (d.column != EditorColumn(read->text, at, utf8)) ++v.columnEditor;
      }
    }
    // Pairing, judged where the fixed file is read to its end.
    if (!endKnown || d.error || d.line == 0) continue;
    // Past an error what VelmoCheck says rests on how it mended the error;
    // where the lines cannot tell two readings apart, no mend is wrong.
    if (v.ambiguous && !errors.empty() && d.line > *errors.begin()) continue;
    // A copy the author took out again is not judged by the file without it.
    if (IsUndoneCopy(s, full, d.line, active)) continue;
    // A line VelmoDB does not read (an unterminated last one) is in no puzzle.
    const unsigned long here = MapLine(s, full, d.line, last);
    const int record = here && here <= lastDb.lines.size() ? lastDb.lines[here - 1].record : -1;
    about = kPairing;
    if (Has(d.text, "out of step") || Has(d.text, "pairs it with") || Has(d.text, "completes it with")) {
      if (here == 0) untrue(d, "no such line once the errors are fixed");
      else if (record == -1) untrue(d, "VelmoDB stores no puzzle of this line");
      else if (OnePuzzle(s, last, lastDb, record)) untrue(d, "VelmoDB stores this line's puzzle as written");
      const long next = NumberAfter(d.text, "with line ");
      if (next > 0 && here) {
        const unsigned long there = MapLine(s, full, static_cast<unsigned long>(next), last);
        if (there == 0 || there > lastDb.lines.size() || lastDb.lines[there - 1].record != record) untrue(d, "VelmoDB does not put " + Line(static_cast<unsigned long>(next)) + " with it");
        else if (Has(d.text, "of the next puzzle") && PuzzleOf(s, last, there) != PuzzleOf(s, last, here) + 1) untrue(d, Line(static_cast<unsigned long>(next)) + " is not of the next puzzle");
      }
      if (Has(d.text, "next puzzle") && PuzzleOf(s, last, here) + 1 >= s.puzzles) untrue(d, "there is no next puzzle");
      else if (Has(d.text, "pairs it with lines of the next puzzle") && record >= 0) {
        bool withNext = false;
        for (std::size_t n = 0; n < lastDb.lines.size(); ++n) {
          withNext = withNext || (lastDb.lines[n].record == record && PuzzleOf(s, last, n + 1) == PuzzleOf(s, last, here) + 1);
        }
        if (!withNext) untrue(d, "VelmoDB puts no line of the next puzzle with it");
      }
      // Back in step from the line named on: it begins a puzzle stored as written.
      if (const long until = NumberAfter(d.text, "out of step until line "); until > 0) {
        const unsigned long back = MapLine(s, full, static_cast<unsigned long>(until), last);
        const int r = back && back <= lastDb.lines.size() ? lastDb.lines[back - 1].record : -1;
        if (r < 0 || FirstLineOf(lastDb, r) != back || !OnePuzzle(s, last, lastDb, r)) {
          untrue(d, "VelmoDB does not begin a puzzle as written on " + Line(static_cast<unsigned long>(until)));
        }
      }
    }
    // The same puzzle twice: the two records' bytes.
    if (const long same = NumberAfter(d.text, "same as the one begun on line ");
        same > 0 && !IsUndoneCopy(s, full, static_cast<unsigned long>(same), active)) {
      const unsigned long other = MapLine(s, full, static_cast<unsigned long>(same), last);
      const int r = other && other <= lastDb.lines.size() ? lastDb.lines[other - 1].record : -1;
      const auto bytes = [&](int n) { return lastDb.stored.substr(static_cast<std::size_t>(n) * velmo::kRecordSize, velmo::kRecordSize); };
      if (record < 0 || r < 0 || r == record || bytes(r) != bytes(record)) untrue(d, "VelmoDB does not store the same puzzle twice there");
    }
    about = kAtTheEnd;
    if (Has(d.text, "incomplete at the end")) {
      unsigned long begun = 0;
      for (std::size_t n = 0; n < lastDb.lines.size() && !begun; ++n) {
        if (lastDb.lines[n].record == -2) begun = n + 1;
      }
      // The note says the lines may instead be paired out of step by a
      // line left out or written twice, which is true where one is.
      const bool hedged = Has(d.text, "(or a line is left out") && regroups;
      if (begun == 0) {
        if (!hedged) untrue(d, "VelmoDB leaves no puzzle incomplete at the end");
      } else if (!Has(d.text, "(or a line is left out") && !pairingSaid) {
        // Without its note the warning says the puzzles before it are
        // paired as written.
        for (int r = 0; r < static_cast<int>(lastDb.records); ++r) {
          if (!OnePuzzle(s, last, lastDb, r)) {
            untrue(d, "VelmoDB pairs lines of two puzzles before it, from " + Line(MapLine(s, last, FirstLineOf(lastDb, r), full)));
            break;
          }
        }
      } else if (begun != here) untrue(d, "the incomplete puzzle begins on " + Line(MapLine(s, last, begun, full)));
      const std::size_t lacks = d.text.find("lacks kind");
      const std::size_t stop = d.text.find(", so", lacks);
      if (begun && lacks != std::string::npos) {
        std::string kinds = d.text.substr(lacks, stop == std::string::npos ? std::string::npos : stop - lacks);
        for (int k = 0; k < 5; ++k) {
          if ((kinds.find(static_cast<char>('1' + k)) != std::string::npos) != (lastDb.lacking[k] != 0)) {
            untrue(d, "the kinds it lacks are not those");
            break;
          }
        }
      }
    }
  }
  // The reverse: VelmoDB reads the file to its end and leaves lines over,
  // which proves a puzzle lost, and VelmoCheck says nothing of it. (A
  // puzzle VelmoCheck mended a line of is not reported so, by design; a
  // file in another form altogether is told once, for all its lines.)
  const bool whole = std::any_of(s.edits.begin(), s.edits.end(), [](const Edit& e) { return e.whole != Whole::kNone; });
  if (db.error == 0 && !v.ambiguous && !pairingSaid && !whole) {
    bool endSaid = false;
    // A file VelmoCheck says VelmoDB cannot use as it is (UTF-16) has said its end too.
    for (const Diagnostic& d : said) {
      endSaid = endSaid || Has(d.text, "incomplete at the end") || Has(d.text, "cannot use the file as it is");
    }
    unsigned long begun = 0;
    for (std::size_t n = 0; n < lastDb.lines.size() && !begun; ++n) {
      if (lastDb.lines[n].record == -2) begun = n + 1;
    }
    if (begun && !endSaid) {
      v.untrue.push_back("(nothing said of the end)\n    -- VelmoDB leaves the puzzle begun on " + Line(MapLine(s, last, begun, full)) +
                         " incomplete at the end");
      v.untrueKinds |= 1u << kAtTheEnd;
    }
  }
  v.cascade = static_cast<int>(said.size()) > allowed;
  return v;
}

}  // namespace oracle
