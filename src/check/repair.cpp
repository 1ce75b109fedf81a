#include "check/repair.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "check/repaircosts.h"
#include "source/cleanup.h"
#include "source/linetest.h"
#include "source/record.h"

namespace velmo {

namespace {

// The text a line put in holds until its author writes it: a row of
// placeholder cells, or a category of one.
constexpr const char* kPlaceholder[kLineKinds] = {"1??????????????", "2??????????????", "3??????????????",
                                                  "4??????????????", "5?"};

const char* Ending(const View& v) { return v.crlf ? "\r\n" : "\n"; }

// Returns dropped inside `v` before byte `p` of its text, and at it with `at`.
std::size_t ReturnsBefore(const View& v, std::size_t p, bool at) {
  std::size_t n = 0;
  for (int k = 0; k < v.returns; ++k) n += v.returnAt[k] < p || (at && v.returnAt[k] == p);
  return n;
}

bool ReturnAt(const View& v, std::size_t p) {
  for (int k = 0; k < v.returns; ++k) {
    if (v.returnAt[k] == p) return true;
  }
  return false;
}

// The file offset of byte `p` of the view's text.
std::uint64_t RawAt(const View& v, std::size_t p) { return v.raw + p + ReturnsBefore(v, p, true); }

struct Edits {
  int count;
  Edit edit[kRepairSteps];
  bool placeholder;
  bool loses;  // it deletes what the author wrote for a line, which no edit puts back
  bool guesses;  // it changes a line VelmoDB takes as it is: which of two lines is wrong is the author's to say
};

bool AddEdit(Edits* e, std::uint64_t start, std::uint64_t end, const char* text) {
  if (!e) return true;
  const std::size_t length = std::strlen(text);
  if (e->count == kRepairSteps || length > sizeof e->edit[0].text) return false;
  Edit& x = e->edit[e->count++];
  x.start = start;
  x.end = end;
  x.length = static_cast<unsigned char>(length);
  std::memcpy(x.text, text, length);
  return true;
}

// The view as it is from byte `p` of its text on, for what follows a cut.
View From(const View& v, std::size_t p) {
  View r = v;
  r.text = v.text + p;
  r.length = v.length - p;
  r.raw = v.raw == kNoOffset ? kNoOffset : RawAt(v, p);
  r.returns = 0;
  for (int k = 0; k < v.returns; ++k) {
    if (v.returnAt[k] > p) r.returnAt[r.returns++] = static_cast<unsigned char>(v.returnAt[k] - p);
  }
  return r;
}

// A text the edits made, from the window's own room.
View MadeView(const View& like, Made& made, const char* a, std::size_t na, const char* b, std::size_t nb) {
  View r = like;
  char* text = made.text[made.used++];
  std::memcpy(text, a, na);
  std::memcpy(text + na, b, nb);
  r.text = text;
  r.length = na + nb;
  r.raw = kNoOffset;
  r.returns = 0;
  return r;
}

void Remove(Window& w, int at, int count) {
  std::memmove(w.line + at, w.line + at + count, sizeof w.line[0] * static_cast<std::size_t>(w.lines - at - count));
  w.lines -= count;
}

bool Open(Window& w, int at) {
  if (w.lines == kWindowRoom) return false;
  std::memmove(w.line + at + 1, w.line + at, sizeof w.line[0] * static_cast<std::size_t>(w.lines - at));
  ++w.lines;
  return true;
}

bool Gap(const View& v) {
  const Trimmed t = Trim(v.text, v.length);
  const unsigned char none[kLineKinds] = {};
  int index;
  return TestLine(v.text + t.lead, t.length, none, index) == LineVerdict::kSkip;
}

// A line VelmoDB would take as it is, where its puzzle lacks its kind.
bool Whole(const View& v) {
  const Trimmed t = Trim(v.text, v.length);
  const unsigned char none[kLineKinds] = {};
  int index;
  return TestLine(v.text + t.lead, t.length, none, index) == LineVerdict::kPuzzleLine;
}

// A line of a kind, of the wrong length.
bool Misfit(const View& v) {
  const Trimmed t = Trim(v.text, v.length);
  const unsigned char none[kLineKinds] = {};
  int index;
  return TestLine(v.text + t.lead, t.length, none, index) == LineVerdict::kInvalidLength;
}

// Whether a puzzle line stands in the window before line `p`.
bool PuzzleLineBefore(const Window& w, int p) {
  for (int i = 0; i < p; ++i) {
    if (!Gap(w.line[i])) return true;
  }
  return false;
}

bool IsCategory(const View& v) {
  const Trimmed t = Trim(v.text, v.length);
  return t.length > 0 && v.text[t.lead] == '1' + static_cast<int>(kCategoryRow);
}

// Whether the lines from `p` on show the line before them heads the
// puzzles rather than begins one: a blank line or a category follows it; a
// whole puzzle does before any blank line; or rows do, where the puzzles
// after a blank line begin with rows.
bool Heads(const Window& w, int p) {
  if (p < w.lines && IsCategory(w.line[p])) return true;
  bool gap = false;
  for (int i = p + 1; i < w.lines; ++i) {
    if (Gap(w.line[i])) gap = true;
    else if (gap) {
      if (!IsCategory(w.line[i])) return true;
      break;
    }
  }
  unsigned kinds = 0;
  for (int i = p; i < w.lines; ++i) {
    const View& v = w.line[i];
    const Trimmed t = Trim(v.text, v.length);
    // A comment may stand among a puzzle's lines; a blank line parts puzzles.
    if (Gap(v)) {
      if (t.length == 0) return kinds == 0;
      continue;
    }
    int index = 0;
    const unsigned char none[kLineKinds] = {};
    if (TestLine(v.text + t.lead, t.length, none, index) != LineVerdict::kPuzzleLine) return false;
    kinds |= 1u << index;
    if (kinds == (1u << kLineKinds) - 1) return true;
  }
  return kinds == 0;
}

bool Same(const View& a, const View& b) {
  const Trimmed x = Trim(a.text, a.length), y = Trim(b.text, b.length);
  return x.length == y.length && std::memcmp(a.text + x.lead, b.text + y.lead, x.length) == 0;
}

bool ApplyStep(Window& w, const Primitive& s, Made& made, Edits* edits) {
  if (s.line >= w.lines && !(s.step == Step::kInsertLine && s.line == w.lines)) return false;
  View& v = w.line[s.line < w.lines ? s.line : w.lines - 1];
  const Trimmed t = Trim(v.text, v.length);
  if (edits && Whole(v) &&
      (s.step == Step::kRekind || s.step == Step::kRekindCategory || s.step == Step::kReplaceLead ||
       s.step == Step::kDeleteLine || s.step == Step::kDeleteMisfit)) {
    edits->guesses = true;
  }
  const std::size_t at = s.at;
  char digit[2] = {static_cast<char>('1' + s.kind), '\0'};
  switch (s.step) {
    case Step::kDeleteLead: {
      if (!v.editable || v.raw == kNoOffset || at == 0 || at >= t.length) return false;
      if (ReturnsBefore(v, t.lead + at + 1, false) > 0) return false;
      // A list's mark is figures, signs and blanks; letters are the author's words.
      for (std::size_t k = 0; edits && k < at; ++k) {
        const char b = v.text[t.lead + k];
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) edits->guesses = true;
      }
      // The blanks before a mark are the mark's, as a list indents its items.
      if (!AddEdit(edits, v.raw, RawAt(v, t.lead + at), "")) return false;
      v = From(v, t.lead + at);
      return true;
    }
    case Step::kReplaceLead:
    case Step::kRekindCategory:
    case Step::kRekind: {
      if (!v.editable || v.raw == kNoOffset || at == 0 || at >= t.length) return false;
      if (ReturnsBefore(v, t.lead + at + 1, false) > 0) return false;
      if (!AddEdit(edits, RawAt(v, t.lead), RawAt(v, t.lead + at), digit)) return false;
      v = MadeView(v, made, digit, 1, v.text + t.lead + at, t.length - at);
      return true;
    }
    case Step::kInsertDigit: {
      if (!v.editable || v.raw == kNoOffset || t.length == 0 || ReturnsBefore(v, t.lead + 1, false) > 0) return false;
      if (edits) {
        // Where the first character typed in the digit's place reads as well,
        // the digit left out and the digit mistyped store different texts.
        char retyped[kBufferSize];
        const std::size_t n = t.length < sizeof retyped ? t.length : sizeof retyped;
        std::memcpy(retyped, v.text + t.lead, n);
        retyped[0] = digit[0];
        const unsigned char none[kLineKinds] = {};
        int index = 0;
        if (TestLine(retyped, n, none, index) == LineVerdict::kPuzzleLine && index == s.kind) edits->guesses = true;
      }
      if (!AddEdit(edits, RawAt(v, t.lead), RawAt(v, t.lead), digit)) return false;
      v = MadeView(v, made, digit, 1, v.text + t.lead, t.length);
      return true;
    }
    case Step::kSplit: {
      if (!v.editable || v.raw == kNoOffset || at == 0 || at >= t.length || !Open(w, s.line + 1)) return false;
      View& first = w.line[s.line];
      const std::size_t p = t.lead + at;
      const bool onReturn = ReturnAt(first, p);
      const std::uint64_t cut = first.raw + p + ReturnsBefore(first, p, false);
      // A control byte before the digit, a word processor's line break, stood for the line's end.
      const auto before = static_cast<unsigned char>(first.text[p - 1]);
      const bool stood = !onReturn && before < 0x20 && before != '\t' && !ReturnAt(first, p - 1);
      if (!AddEdit(edits, stood ? cut - 1 : cut, cut + (onReturn ? 1 : 0), Ending(first))) return false;
      View second = From(first, p);
      second.editable = first.editable;
      first.length = stood ? p - 1 : p;
      first.rawEnd = cut;
      first.next = kNoOffset;
      int kept = 0;
      for (int k = 0; k < first.returns; ++k) {
        if (first.returnAt[k] < p) first.returnAt[kept++] = first.returnAt[k];
      }
      first.returns = static_cast<unsigned char>(kept);
      w.line[s.line + 1] = second;
      w.line[s.line + 1].raw = onReturn ? cut + 1 : cut;
      return true;
    }
    case Step::kJoin:
    case Step::kJoinWhole:
    case Step::kJoinBlank: {
      if (s.line + 1 >= w.lines) return false;
      const View& b = w.line[s.line + 1];
      if (!v.editable || !b.editable || v.rawEnd == kNoOffset || v.next == kNoOffset || b.raw != v.next) return false;
      // A wrap leaves text on both lines: a blank or a comment line is no part of one.
      if (Gap(v) || Gap(b)) return false;
      // ... and leaves a part that is no line of its own; a page break alone on a line is none.
      if (Whole(v) && Whole(b)) return false;
      const Trimmed bt = Trim(b.text, b.length);
      const auto lead = static_cast<unsigned char>(b.text[bt.lead]);
      if (lead < 0x20 || lead == 0x7F) return false;
      const char* blank = s.step == Step::kJoinBlank ? " " : "";
      const std::size_t nb = std::strlen(blank);
      if (v.length + nb + b.length >= kLineMax) return false;
      if (!AddEdit(edits, v.rawEnd, v.next, blank)) return false;
      char* text = made.text[made.used++];
      std::memcpy(text, v.text, v.length);
      std::memcpy(text + v.length, blank, nb);
      std::memcpy(text + v.length + nb, b.text, b.length);
      View joined = v;
      joined.text = text;
      joined.length = v.length + nb + b.length;
      joined.raw = kNoOffset;
      joined.returns = 0;
      joined.rawEnd = b.rawEnd;
      joined.next = b.next;
      joined.crlf = b.crlf;
      v = joined;
      Remove(w, s.line + 1, 1);
      return true;
    }
    case Step::kDeleteCopy:
    case Step::kDeleteMisfit:
    case Step::kDeleteLine: {
      if (!v.editable || v.raw == kNoOffset || v.next == kNoOffset) return false;
      if (!AddEdit(edits, v.raw, v.next, "")) return false;
      // A line of a kind and the wrong length is the author's cells or
      // category for it: deleted, they are lost. Before any puzzle line, a
      // category too long that a gap or a category follows is a heading.
      const unsigned char none[kLineKinds] = {};
      int index = 0;
      if (edits && TestLine(v.text + t.lead, t.length, none, index) == LineVerdict::kInvalidLength &&
          (index < kLineKinds - 1 || Lines(w.before) > 0 || PuzzleLineBefore(w, s.line) || !Heads(w, s.line + 1))) {
        edits->loses = true;
      }
      Remove(w, s.line, 1);
      return true;
    }
    case Step::kInsertLine: {
      const bool atEnd = s.line == w.lines;
      const View& by = w.line[atEnd ? w.lines - 1 : s.line];
      const std::uint64_t place = atEnd ? by.next : by.raw;
      if (!by.editable || place == kNoOffset || !Open(w, s.line)) return false;
      char text[2 * kBufferSize];
      std::snprintf(text, sizeof text, "%s%s", kPlaceholder[s.kind], Ending(by));
      if (!AddEdit(edits, place, place, text)) return false;
      if (edits) edits->placeholder = true;
      View& put = w.line[s.line];
      put = by;
      put.text = kPlaceholder[s.kind];
      put.length = std::strlen(put.text);
      put.origin = -1;
      put.raw = put.rawEnd = put.next = kNoOffset;
      put.returns = 0;
      return true;
    }
  }
  return false;
}

// The edits in the order of their places, inserts at one place as one;
// false where two overlap.
bool Ordered(Edits& e, Fix& fix) {
  for (int i = 1; i < e.count; ++i) {
    for (int j = i; j > 0 && e.edit[j].start < e.edit[j - 1].start; --j) {
      const Edit x = e.edit[j];
      e.edit[j] = e.edit[j - 1];
      e.edit[j - 1] = x;
    }
  }
  fix = Fix{e.placeholder ? Applicability::kHasPlaceholders
            : e.loses || e.guesses ? Applicability::kMaybeIncorrect
                          : Applicability::kMachineApplicable,
            0, {}};
  for (int i = 0; i < e.count; ++i) {
    const Edit& x = e.edit[i];
    if (fix.edits > 0) {
      Edit& last = fix.edit[fix.edits - 1];
      if (x.start < last.end) return false;
      if (x.start == last.start && x.start == x.end && last.start == last.end) {
        if (last.length + x.length > sizeof last.text) return false;
        std::memcpy(last.text + last.length, x.text, x.length);
        last.length = static_cast<unsigned char>(last.length + x.length);
        continue;
      }
      if (x.start == last.end && x.start == x.end && last.start == last.end) return false;
    }
    fix.edit[fix.edits++] = x;
  }
  return true;
}

int StepCost(Step s) {
  const RepairCosts& c = kRepairCosts;
  switch (s) {
    case Step::kDeleteLead: return c.deleteLead;
    case Step::kSplit: return c.split;
    case Step::kJoin: return c.join;
    case Step::kJoinWhole: return c.joinWhole;
    case Step::kJoinBlank: return c.joinBlank;
    case Step::kRekind: return c.rekind;
    case Step::kRekindCategory: return c.rekindCategory;
    case Step::kDeleteLine: return c.deleteLine;
    case Step::kDeleteCopy: return c.deleteCopy;
    case Step::kDeleteMisfit: return c.deleteMisfit;
    case Step::kInsertLine: return c.insertLine;
    case Step::kReplaceLead: return c.replaceLead;
    case Step::kInsertDigit: return c.insertDigit;
  }
  return 0;
}

// Puzzle lines a repair reads before an error the line there makes of
// its own, a mistake of its own: the repair is then kept, but not made
// unasked until that mistake is mended and it reads on.
constexpr int kSettle = 5;

// What VelmoDB's pass reads of a window once repaired.
struct Reading {
  int stop;          // the line it stops at; `lines` for none
  int after;         // puzzle lines read past `from` before it stops
  int total;         // ... and in all
  int penalty;       // the reading's cost: puzzles out of the file's order, one left incomplete at the end
  bool success;
  bool settled;      // it reads on to another mistake of its own, kSettle puzzle lines on
  Collecting at;     // the puzzle collected at the stop
  std::uint64_t outcome;  // what it reads from `from` on, for telling repairs apart
};

std::uint64_t Mix(std::uint64_t h, std::uint64_t x) { return (h ^ x) * 1099511628211ull; }

Reading Read(const Window& w, int from) {
  Reading r{w.lines, 0, 0, 0, false, false, w.before, 1469598103934665603ull};
  Collecting& c = r.at;
  // Lines of the window come after those collected before it.
  unsigned long base = 1;
  for (int k = 0; k < kLineKinds; ++k) {
    if (c.linecheck[k] && c.line[k] >= base) base = c.line[k] + 1;
  }
  // What it stores, puzzle by puzzle: each kind's text, in the order of kinds.
  std::uint64_t text[kLineKinds] = {};
  for (int i = 0; i < w.lines; ++i) {
    const View& v = w.line[i];
    const Trimmed t = Trim(v.text, v.length);
    const char* at = v.text + t.lead;
    int index = 0;
    const LineVerdict verdict = TestLine(at, t.length, c.linecheck, index);
    if (verdict == LineVerdict::kSkip) continue;
    if (verdict != LineVerdict::kPuzzleLine) {
      r.stop = i;
      break;
    }
    const bool counted = r.total < 2 * kReadOn + kLineKinds;
    if (counted) {
      std::uint64_t h = 1469598103934665603ull;
      for (std::size_t k = 0; k < t.length; ++k) h = Mix(h, static_cast<unsigned char>(at[k]));
      text[index] = h;
    }
    if (i >= from) ++r.after;
    ++r.total;
    if (Arrive(c, index, base + static_cast<unsigned long>(i))) {
      unsigned char order[kLineKinds];
      Order(c, order);
      if (counted) {
        if (w.haveOrder && std::memcmp(order, w.order, sizeof order) != 0) r.penalty += kRepairCosts.orderBroken;
        for (const std::uint64_t h : text) r.outcome = Mix(r.outcome, h);
      }
      StartPuzzle(c);
    }
  }
  for (int k = 0; k < kLineKinds; ++k) r.outcome = Mix(r.outcome, c.linecheck[k] ? text[k] : 0);
  if (r.stop == w.lines && w.toEnd && Lines(c) > 0) r.penalty += kRepairCosts.incompleteAtEnd;
  r.success = r.after >= kReadOn || (r.stop == w.lines && w.toEnd);
  // A line past the edits that no puzzle takes, of no kind or the wrong
  // length, is a mistake of its own, whatever the repair before it.
  // It must lie past the line VelmoDB stopped at, which the repair is to mend.
  const bool own = r.stop < w.lines && r.stop >= from && w.line[r.stop].origin > w.error && !Whole(w.line[r.stop]) &&
                   !Gap(w.line[r.stop]);
  r.settled = r.success || r.after >= kSettle || own;
  if (!r.success) r.penalty += kRepairCosts.stopsShort;
  return r;
}

// The candidates' pool: repairs whose reading got past the error, to be
// lengthened, taken cheapest first.
struct Node {
  Repair repair;
  int reach;  // how far its reading got: the origin of the line it stops at, and the lines read
  bool open;
};

int Reach(const Window& w, const Reading& r) {
  int origin = kWindowRoom;
  for (int i = r.stop; i < w.lines && origin == kWindowRoom; ++i) {
    if (w.line[i].origin >= 0) origin = w.line[i].origin;
  }
  return origin * 64 + (r.stop < w.lines ? (r.total < 63 ? r.total : 62) : 63);
}

struct Search {
  const Window& base;
  Found& out;
  int best;
  bool complete;
  int bestReach;
  std::uint64_t outcome[kTies];
  Node pool[64];
  int pooled;
};

void Consider(Search& s, const Repair& r, const Reading& read) {
  const int cost = r.cost + read.penalty;
  if (cost > s.best) return;
  if (cost < s.best) {
    s.best = cost;
    s.out.count = 0;
    // A reading that meets a mistake of its own before any puzzle line past
    // the edits proves nothing of them: offered, not made unasked.
    s.out.complete = read.settled && (read.success || read.after > 0);
  }
  for (int k = 0; k < s.out.count; ++k) {
    if (s.outcome[k] == read.outcome) return;
  }
  if (s.out.count == kTies) return;
  s.outcome[s.out.count] = read.outcome;
  s.out.repair[s.out.count++] = r;
}

// A join of line `j` with the next: a whole line's wrap goes on with a
// word, a letter in lower case; else its next line may as well be a stray.
Step JoinOf(const Window& w, int j) {
  if (j + 1 >= w.lines || !Whole(w.line[j])) return Step::kJoin;
  const View& b = w.line[j + 1];
  const Trimmed t = Trim(b.text, b.length);
  return t.length > 0 && b.text[t.lead] >= 'a' && b.text[t.lead] <= 'z' ? Step::kJoin : Step::kJoinWhole;
}

// The steps tried at one line, at most.
constexpr int kSteps = 64;

// The steps that may mend line `p`, where `w`'s reading stops with `at` collected.
int Steps(const Window& w, int p, const Collecting& at, Primitive* out) {
  int n = 0;
  const auto add = [&](Step step, int line, std::size_t offset, int kind) {
    if (n == kSteps) return;
    out[n++] = Primitive{step, static_cast<unsigned char>(line), static_cast<unsigned char>(offset),
                         static_cast<signed char>(kind)};
  };
  const View& v = w.line[p];
  const Trimmed t = Trim(v.text, v.length);
  const char* text = v.text + t.lead;
  const bool digit = t.length > 0 && text[0] >= '1' && text[0] <= '5';
  // Bytes no keyboard types as text, a mark, a page break or a no-break
  // space, before whatever follows them; any few before a digit.
  std::size_t odd = 0;
  while (odd < t.length && odd < 8 && (static_cast<unsigned char>(text[odd]) < 0x20 || static_cast<unsigned char>(text[odd]) >= 0x80)) ++odd;
  // ... with the blanks after a mark (a bullet, a byte above 0x7F), which it has; a page
  // break stands before the line's own indentation.
  bool mark = false;
  for (std::size_t k = 0; k < odd; ++k) mark = mark || static_cast<unsigned char>(text[k]) >= 0x80;
  while (mark && odd < t.length && odd < 8 && (text[odd] == ' ' || text[odd] == '\t')) ++odd;
  for (std::size_t k = 1; k < t.length && k <= 8; ++k) {
    if ((text[k] >= '1' && text[k] <= '5') || k == odd) add(Step::kDeleteLead, p, k, 0);
  }
  int splits = 0;
  for (std::size_t q = 2; q < t.length && splits < 8; ++q) {
    const bool comment = text[q] == '/' && q + 1 < t.length && text[q + 1] == '/';
    if ((text[q] >= '1' && text[q] <= '5') || comment) {
      add(Step::kSplit, p, q, 0);
      ++splits;
    }
  }
  if (p + 1 < w.lines) {
    add(JoinOf(w, p), p, 0, 0);
    if (JoinOf(w, p) == Step::kJoin) add(Step::kJoinBlank, p, 0, 0);
  }
  if (p > 0) {
    add(JoinOf(w, p - 1), p - 1, 0, 0);
    if (JoinOf(w, p - 1) == Step::kJoin) add(Step::kJoinBlank, p - 1, 0, 0);
  }
  for (int k = 0; k < kLineKinds; ++k) {
    if (!digit || text[0] == '1' + k || !FitsKind(k, t.length - 1)) continue;
    const bool category = k == kLineKinds - 1 || text[0] == '0' + kLineKinds;
    add(category ? Step::kRekindCategory : Step::kRekind, p, 1, k);
  }
  // A line the same as the puzzle line before it: written twice.
  int before = p - 1;
  while (before >= 0 && Gap(w.line[before])) --before;
  const bool copy = before >= 0 && Same(w.line[before], v);
  add(copy ? Step::kDeleteCopy : Misfit(v) ? Step::kDeleteMisfit : Step::kDeleteLine, p, 0, 0);
  // Any earlier line of the puzzle being collected may be the one that does not belong.
  for (int j = p - 1; j >= 0 && j >= p - 2 * kLineKinds; --j) {
    if (!Gap(w.line[j])) add(Misfit(w.line[j]) ? Step::kDeleteMisfit : Step::kDeleteLine, j, 0, 0);
  }
  const unsigned lacking = Lacking(at);
  for (int k = 0; k < kLineKinds; ++k) {
    if (lacking & (1u << k)) add(Step::kInsertLine, p, 0, k);
  }
  if (!digit) {
    for (int d = 0; d < kLineKinds; ++d) {
      if (FitsKind(d, t.length)) add(Step::kInsertDigit, p, 0, d);
    }
    for (std::size_t k = 1; k <= 3 && k < t.length; ++k) {
      for (int d = 0; d < kLineKinds; ++d) {
        if (FitsKind(d, t.length - k)) add(Step::kReplaceLead, p, k, d);
      }
    }
  }
  return n;
}

void CopyWindow(Window& to, const Window& from) {
  std::memcpy(&to, &from, offsetof(Window, line));
  std::memcpy(to.line, from.line, sizeof from.line[0] * static_cast<std::size_t>(from.lines));
  to.firstLine = from.firstLine;
  to.before = from.before;
  to.haveOrder = from.haveOrder;
  std::memcpy(to.order, from.order, sizeof to.order);
  to.toEnd = from.toEnd;
  to.error = from.error;
}

// The first line a step leaves as it was.
int Past(const Primitive& s) {
  return s.step == Step::kSplit                                         ? s.line + 2
         : s.step == Step::kDeleteLine || s.step == Step::kDeleteCopy || s.step == Step::kDeleteMisfit ? s.line
                                                                      : s.line + 1;
}

// The window once `r` is made, and the first line its steps left as they were.
bool Make(const Window& w, const Repair& r, Window& out, Made& made, int& from) {
  CopyWindow(out, w);
  made.used = 0;
  from = 0;
  for (int k = 0; k < r.steps; ++k) {
    if (!ApplyStep(out, r.step[k], made, nullptr)) return false;
    const int past = Past(r.step[k]);
    from = past > from ? past : from;
  }
  return true;
}

}  // namespace

int RepairedUpTo(const Repair& r) {
  int from = 0;
  for (int k = 0; k < r.steps; ++k) {
    const int past = Past(r.step[k]);
    from = past > from ? past : from;
  }
  return from;
}

bool ApplyRepair(const Window& w, const Repair& r, Window& out, Made& made, Fix* fix) {
  out = w;
  made.used = 0;
  Edits edits{0, {}, false, false, false};
  for (int k = 0; k < r.steps; ++k) {
    if (!ApplyStep(out, r.step[k], made, fix ? &edits : nullptr)) return false;
  }
  return !fix || Ordered(edits, *fix);
}

void SearchRepairs(const Window& w, Found& out) {
  out.count = 0;
  out.complete = false;
  out.tried = 0;

  Search s{w, out, 1 << 20, false, -1, {}, {}, 1};
  s.pool[0] = Node{Repair{0, 0, {}}, 0, true};
  Window cur, next, check;
  Made made, madeCheck;
  // The furthest a repair reads, where none reads on as far as it must.
  Found partial{0, false, {}, 0};
  int partialReach = -1, partialCost = 0;

  for (;;) {
    int pick = -1;
    for (int i = 0; i < s.pooled; ++i) {
      // The cheapest first; of those, the one that reads furthest.
      if (!s.pool[i].open) continue;
      if (pick < 0 || s.pool[i].repair.cost < s.pool[pick].repair.cost ||
          (s.pool[i].repair.cost == s.pool[pick].repair.cost && s.pool[i].reach > s.pool[pick].reach)) {
        pick = i;
      }
    }
    if (pick < 0 || s.pool[pick].repair.cost >= s.best) break;
    Node node = s.pool[pick];
    s.pool[pick].open = false;
    int from;
    if (!Make(w, node.repair, cur, made, from)) continue;
    const Reading here = Read(cur, from);
    if (here.stop >= cur.lines) continue;
    const int reachHere = Reach(cur, here);
    const int used = made.used;
    Primitive steps[kSteps];
    const int n = Steps(cur, here.stop, here.at, steps);
    for (int i = 0; i < n && out.tried < kTried; ++i) {
      Repair r = node.repair;
      r.step[r.steps++] = steps[i];
      // Once a line is proven two joined, its rest split again is as likely.
      const bool again = steps[i].step == Step::kSplit && node.repair.steps > 0 &&
                         node.repair.step[node.repair.steps - 1].step == Step::kSplit &&
                         node.repair.step[node.repair.steps - 1].line + 1 == steps[i].line;
      r.cost += again ? kRepairCosts.splitAgain : StepCost(steps[i].step);
      if (r.cost > s.best) continue;
      ++out.tried;
      CopyWindow(next, cur);
      made.used = used;
      if (!ApplyStep(next, steps[i], made, nullptr)) continue;
      const int past = Past(steps[i]);
      const int upTo = past > from ? past : from;
      const Reading read = Read(next, upTo);
      if (read.settled) {
        Fix fix;
        const bool ok = ApplyRepair(w, r, check, madeCheck, &fix);
        if (ok) Consider(s, r, read);
        continue;
      }
      const int reach = Reach(next, read);
      // A further step only for an error still within what the steps so far edit.
      if (reach >= reachHere && read.stop <= upTo && r.steps < kRepairSteps && s.pooled < 64) {
        s.pool[s.pooled++] = Node{r, reach, true};
      }
      const int cost = r.cost + read.penalty;
      if (reach > partialReach || (reach == partialReach && cost < partialCost)) {
        partialReach = reach;
        partialCost = cost;
        partial.count = 1;
        partial.repair[0] = r;

      }
    }
    if (out.tried >= kTried) break;
  }
  if (out.count > 0) return;
  const int tried = out.tried;
  out = partial;
  out.tried = tried;

}

void DescribeRepair(const Window& w, const Repair& r, char* out, std::size_t room) {
  Window cur = w;
  Made made{{}, 0};
  std::size_t used = 0;
  out[0] = '\0';
  for (int k = 0; k < r.steps && used < room; ++k) {
    const Primitive& s = r.step[k];
    // Lines put in have no number of their own: they stand before the next.
    int origin = -1;
    for (int i = s.line; i < cur.lines && origin < 0; ++i) origin = cur.line[i].origin;
    const unsigned long line = w.firstLine + static_cast<unsigned long>(origin < 0 ? w.lines : origin);
    const char* then = k == 0 ? "" : ", then ";
    int n = 0;
    switch (s.step) {
      case Step::kDeleteLead: n = std::snprintf(out + used, room - used, "%sdelete the %u bytes before line %lu's kind digit", then, s.at, line); break;
      case Step::kSplit: {
        // Where in the file's line it is split, as the column a diagnostic gives.
        const View& v = cur.line[s.line];
        const std::uint64_t start = origin >= 0 ? w.line[origin].raw : kNoOffset;
        if (v.raw == kNoOffset || start == kNoOffset || v.raw < start) {
          n = std::snprintf(out + used, room - used, "%ssplit line %lu", then, line);
        } else {
          const std::uint64_t column = v.raw - start + Trim(v.text, v.length).lead + s.at + 1;
          n = std::snprintf(out + used, room - used, "%ssplit line %lu before column %llu", then, line,
                            static_cast<unsigned long long>(column));
        }
        break;
      }
      case Step::kJoinWhole:
      case Step::kJoin: n = std::snprintf(out + used, room - used, "%sjoin line %lu with the next", then, line); break;
      case Step::kJoinBlank: n = std::snprintf(out + used, room - used, "%sjoin line %lu with the next by a blank", then, line); break;
      case Step::kRekindCategory:
      case Step::kRekind: n = std::snprintf(out + used, room - used, "%sread line %lu as kind %d", then, line, s.kind + 1); break;
      case Step::kDeleteCopy:
      case Step::kDeleteMisfit:
      case Step::kDeleteLine: n = std::snprintf(out + used, room - used, "%sdelete line %lu", then, line); break;
      case Step::kInsertLine: n = std::snprintf(out + used, room - used, "%sput in a line of kind %d before line %lu", then, s.kind + 1, line); break;
      case Step::kInsertDigit: n = std::snprintf(out + used, room - used, "%sput the digit %d before line %lu's text", then, s.kind + 1, line); break;
      case Step::kReplaceLead: n = std::snprintf(out + used, room - used, "%sread the first %u bytes of line %lu as the digit %d", then, s.at, line, s.kind + 1); break;
    }
    used += n > 0 ? static_cast<std::size_t>(n) : 0;
    ApplyStep(cur, s, made, nullptr);
  }
}

}  // namespace velmo
