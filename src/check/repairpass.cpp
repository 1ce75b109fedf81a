#include "check/repairpass.h"

#include <cstring>

#include "source/cleanup.h"
#include "source/linetest.h"
#include "source/sourcepass.h"

namespace velmo {

namespace {

void OnDropped(void* context, Dropped what, std::uint64_t at) {
  auto& s = *static_cast<RepairSpace*>(context);
  if (what != Dropped::kLoneReturn) return;
  if (s.lones <= View::kReturns) s.lone[s.lones] = at;
  ++s.lones;
}

enum class Got { kLine, kEnd, kFailed };

// The next line as VelmoDB reads it, with where its bytes lie. `whole`
// says the line before ended with its line feed: a piece of a long line
// does not begin one.
Got ReadOne(RepairSpace& s, unsigned long& line, bool& whole, RepairLine& out) {
  TextReader& in = s.reader;
  const std::uint64_t start = RawOffset(in);
  const std::uint64_t textStart = TextOffset(in);
  s.lones = 0;
  char buffer[kBufferSize];
  SourceLine l;
  switch (ReadSourceLine(in, buffer, line, l)) {
    case LineRead::kLine: break;
    case LineRead::kEnd: return Got::kEnd;
    case LineRead::kFailed: return Got::kFailed;
  }
  const bool feed = l.taken > 0 && l.length == l.taken && l.text[l.taken - 1] == '\n';
  out.length = feed ? l.taken - 1 : l.length;
  std::memcpy(out.text, l.text, out.length);
  out.start = start;
  out.next = RawOffset(in);
  out.returns = 0;
  for (int k = 0; k < s.lones && k < View::kReturns; ++k) {
    const std::uint64_t at = s.lone[k] - textStart;
    if (at < out.length) out.returnAt[out.returns++] = static_cast<unsigned char>(at);
  }
  const std::uint64_t extra = out.next - start - l.taken - static_cast<std::uint64_t>(s.lones);
  out.crlf = extra == 1;
  out.editable = feed && whole && s.lones <= View::kReturns && s.lones == out.returns && extra <= 1 && out.length < 256;
  out.rawEnd = out.editable ? out.next - 1 - (out.crlf ? 1 : 0) : kNoOffset;
  whole = feed;
  return Got::kLine;
}

View ViewOf(const RepairLine& l, int origin) {
  View v{};
  v.text = l.text;
  v.length = l.length;
  v.origin = origin;
  v.raw = l.editable ? l.start : kNoOffset;
  v.rawEnd = l.rawEnd;
  v.next = l.editable ? l.next : kNoOffset;
  v.crlf = l.crlf;
  v.editable = l.editable;
  v.returns = l.returns;
  std::memcpy(v.returnAt, l.returnAt, sizeof v.returnAt);
  return v;
}

// The puzzle collected and the file's order of kinds, as the pass carries them.
struct Carried {
  Collecting c;
  unsigned long puzzles;  // stored so far
  bool oneOrder;
  unsigned char order[kLineKinds];
};

void Take(Carried& k, int index, unsigned long at) {
  if (!Arrive(k.c, index, at)) return;
  unsigned char order[kLineKinds];
  Order(k.c, order);
  if (k.puzzles++ == 0) {
    std::memcpy(k.order, order, sizeof order);
  } else if (std::memcmp(order, k.order, sizeof order) != 0) {
    k.oneOrder = false;
  }
  StartPuzzle(k.c);
}

// Whether line `at` of the window, read from the puzzle collected before it, completes a puzzle.
bool Completes(const Window& w, int at) {
  Collecting c = w.before;
  unsigned long n = 1;
  for (int k = 0; k < kLineKinds; ++k) n = c.linecheck[k] && c.line[k] >= n ? c.line[k] + 1 : n;
  for (int i = 0; i <= at && i < w.lines; ++i) {
    const Trimmed t = Trim(w.line[i].text, w.line[i].length);
    int index = 0;
    if (TestLine(w.line[i].text + t.lead, t.length, c.linecheck, index) != LineVerdict::kPuzzleLine) continue;
    if (Arrive(c, index, n++)) {
      if (i == at) return true;
      StartPuzzle(c);
    }
  }
  return false;
}

// Whether the repair's fix is made unasked by its edits alone.
bool Unasked(const Window& w, const Repair& r, RepairSpace& s) {
  Fix f;
  return ApplyRepair(w, r, s.repaired, s.made, &f) && f.applicability == Applicability::kMachineApplicable;
}

// The file ends inside a puzzle, which VelmoDB drops without a word: where
// that puzzle is its last line alone, the same as the puzzle line before
// it, the line is one written twice, and deleted.
void RepairLastCopy(RepairSpace& s, long last, bool guessed, OnRepaired on, void* context) {
  const RepairLine& l = s.ring[last % RepairSpace::kRing];
  if (!l.editable) return;
  for (long j = last - 1; j >= 0 && last - j < RepairSpace::kRing; --j) {
    const RepairLine& b = s.ring[j % RepairSpace::kRing];
    const Trimmed t = Trim(b.text, b.length);
    if (t.length == 0 || (t.length >= 2 && b.text[t.lead] == '/' && b.text[t.lead + 1] == '/')) continue;
    const Trimmed u = Trim(l.text, l.length);
    if (t.length != u.length || std::memcmp(b.text + t.lead, l.text + u.lead, t.length) != 0) return;
    Repaired r{};
    r.line = static_cast<unsigned long>(last) + 1;
    r.fixes = 1;
    r.fix[0] = EditFix(l.start, l.next, "");
    if (guessed) r.fix[0].applicability = Applicability::kMaybeIncorrect;
    r.atEnd = true;
    on(context, r);
    return;
  }
}

bool Report(const Window& w, const Found& found, bool guessed, RepairSpace& s, OnRepaired on, void* context) {
  Repaired r{};
  r.line = w.firstLine + static_cast<unsigned long>(w.error);
  for (int k = 0; k < found.count; ++k) {
    Fix& f = r.fix[r.fixes];
    if (!ApplyRepair(w, found.repair[k], s.repaired, s.made, &f) || f.edits == 0) continue;
    // Only the one least-cost repair that reads on as far as a repair must is made unasked.
    // ... and only where the reading before it rests on no guess.
    if ((found.count > 1 || !found.complete || guessed) && f.applicability == Applicability::kMachineApplicable) {
      f.applicability = Applicability::kMaybeIncorrect;
    }
    ++r.fixes;
  }
  // A join of the line before, where that line completed a puzzle VelmoDB stored: the repair changes it.
  const Primitive& first = found.repair[0].step[0];
  if (found.count == 1 && found.repair[0].steps > 0 && w.error > 0 && first.line == w.error - 1 &&
      (first.step == Step::kJoin || first.step == Step::kJoinWhole || first.step == Step::kJoinBlank) &&
      Completes(w, w.error - 1)) {
    r.changes = w.firstLine + static_cast<unsigned long>(w.error - 1);
  }
  if (found.count > 1) {
    std::size_t used = static_cast<std::size_t>(std::snprintf(r.note, sizeof r.note, "either "));
    for (int k = 0; k < found.count && used < sizeof r.note; ++k) {
      if (k > 0) used += static_cast<std::size_t>(std::snprintf(r.note + used, sizeof r.note - used, ", or "));
      if (used >= sizeof r.note) break;
      DescribeRepair(w, found.repair[k], r.note + used, sizeof r.note - used);
      used += std::strlen(r.note + used);
    }
  }
  return r.fixes == 0 && !r.note[0] ? true : on(context, r);
}

}  // namespace

bool RepairPass(std::FILE* in, RepairSpace& s, OnRepaired on, void* context) {
  StartText(s.reader, in, OnDropped, &s);
  unsigned long line = 0;
  bool whole = true;
  long count = 0;  // lines read
  long cur = 0;    // the line the pass is at
  bool ended = false;
  bool failed = false;
  const auto fill = [&](long upTo) {
    while (!ended && count < upTo) {
      const Got g = ReadOne(s, line, whole, s.ring[count % RepairSpace::kRing]);
      if (g == Got::kLine) {
        ++count;
      } else {
        ended = true;
        failed = g == Got::kFailed;
      }
    }
  };
  Carried k{{}, 0, true, {}};
  Collecting before{};  // the puzzle before the line before, where that was read as it is
  bool beforeKnown = false;
  long begun = -1;  // the first line of the puzzle being collected, where it was read as it is
  Found found;
  unsigned long seq = 0;  // puzzle lines taken: the order of a puzzle's kinds
  unsigned long guessUntil = 0;  // the reading rests on a guess until this many are taken
  for (;;) {
    fill(cur + 1);
    if (cur >= count) break;
    const RepairLine& l = s.ring[cur % RepairSpace::kRing];
    const Trimmed t = Trim(l.text, l.length);
    int index = 0;
    const LineVerdict verdict = TestLine(l.text + t.lead, t.length, k.c.linecheck, index);
    if (verdict == LineVerdict::kSkip || verdict == LineVerdict::kPuzzleLine) {
      before = k.c;
      beforeKnown = true;
      if (verdict == LineVerdict::kPuzzleLine && Lines(k.c) == 0) begun = cur;
      if (verdict == LineVerdict::kPuzzleLine) Take(k, index, ++seq);
      ++cur;
      continue;
    }
    fill(cur + kWindowRoom - kRepairSteps);
    Window& w = s.window;
    // From the first line of the puzzle being collected, where it was read
    // as it is: any of its lines may be the one that does not belong.
    constexpr long kBack = 12;
    const bool fromBegun = begun >= 0 && Lines(k.c) > 0 && cur - begun <= kBack && cur - begun > 1;
    const long first = fromBegun ? begun : beforeKnown && cur > 0 ? cur - 1 : cur;
    const Collecting none{};
    w.before = fromBegun ? none : first < cur ? before : k.c;
    w.firstLine = static_cast<unsigned long>(first) + 1;
    // Room left for the lines a repair's splits and insertions add.
    constexpr long kTaken = kWindowRoom - kRepairSteps;
    w.lines = static_cast<int>(count - first < kTaken ? count - first : kTaken);
    for (int i = 0; i < w.lines; ++i) w.line[i] = ViewOf(s.ring[(first + i) % RepairSpace::kRing], i);
    w.toEnd = ended && first + w.lines == count;
    // One puzzle's order may be its own: two in one make the file's.
    w.haveOrder = k.puzzles >= 2 && k.oneOrder;
    std::memcpy(w.order, k.order, sizeof w.order);
    w.error = static_cast<int>(cur - first);
    SearchRepairs(w, found);
    if (found.count > 0 && !Report(w, found, seq < guessUntil, s, on, context)) return !failed;
    // The reading carried on from a repair not made unasked is a guess, for the next lines a repair must read.
    if (found.count != 1 || !found.complete || !Unasked(w, found.repair[0], s)) guessUntil = seq + kReadOn + kLineKinds;
    beforeKnown = false;
    begun = -1;
    if (found.count == 0 || !ApplyRepair(w, found.repair[0], s.repaired, s.made, nullptr)) {
      // No repair: the line is passed over, as one that does not belong.
      ++cur;
      continue;
    }
    // The reading carried on from the first repair, over the lines it edits.
    const Window& r = s.repaired;
    const int upTo = RepairedUpTo(found.repair[0]);
    k.c = w.before;
    for (int i = 0; i < upTo && i < r.lines; ++i) {
      const Trimmed rt = Trim(r.line[i].text, r.line[i].length);
      const LineVerdict v = TestLine(r.line[i].text + rt.lead, rt.length, k.c.linecheck, index);
      if (v == LineVerdict::kPuzzleLine) Take(k, index, ++seq);
      else if (v != LineVerdict::kSkip) break;
    }
    int next = w.lines;
    for (int i = upTo; i < r.lines; ++i) {
      if (r.line[i].origin >= 0) {
        next = r.line[i].origin;
        break;
      }
    }
    const long resume = first + next;
    cur = resume > cur ? resume : cur + 1;
  }
  if (!failed && begun >= 0 && Lines(k.c) == 1 && begun == count - 1) RepairLastCopy(s, begun, seq < guessUntil, on, context);
  return !failed;
}

void StartRepairs(RepairTable& t) {
  t.built = false;
  t.count = 0;
  t.next = 0;
}

namespace {

// The table full, the pass stops: the diagnostics after it offer none of the search's fixes.
bool Keep(void* context, const Repaired& r) {
  auto& t = *static_cast<RepairTable*>(context);
  if (t.count < RepairTable::kRoom) t.entry[t.count++] = r;
  return t.count < RepairTable::kRoom;
}

}  // namespace

void BuildRepairs(RepairTable& t, RepairSpace& space, std::FILE* in) {
  t.built = true;
  const long at = std::ftell(in);
  if (at < 0 || std::fseek(in, 0, SEEK_SET) != 0) return;
  RepairPass(in, space, Keep, &t);
  if (std::fseek(in, at, SEEK_SET) != 0) t.count = 0;
}

Repaired* RepairsOf(RepairTable& t, unsigned long line) {
  int lo = 0, hi = t.count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    (t.entry[mid].line < line ? lo : hi) = mid + (t.entry[mid].line < line ? 1 : 0);
  }
  return lo < t.count && t.entry[lo].line == line ? &t.entry[lo] : nullptr;
}

}  // namespace velmo
