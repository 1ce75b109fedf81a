#include "check/checker.h"

#include <cstring>

#include "check/collection.h"
#include "check/columns.h"
#include "check/encoding.h"
#include "check/held.h"
#include "check/meant.h"
#include "check/linechecks.h"
#include "check/pairing.h"
#include "check/recovery.h"
#include "check/saving.h"
#include "source/cleanup.h"
#include "source/linetest.h"
#include "source/placeline.h"
#include "source/puzzle.h"
#include "source/sourcepass.h"

namespace velmo {

namespace {

struct Check {
  Voice voice;
  CheckSpace& space;
  Collection puzzle{};
  Pairing pairing{};
  Recovery recovery{};
  bool gapBefore{true};  // a gap, or the file's start, since the last puzzle line VelmoDB took
  unsigned char returnJoins{};  // the line read joins lines where reading dropped carriage returns, as Meant has it
  int swapTo{-1};        // a line of this kind to come is of kind `swapAs`, by a mend that swaps two
  int swapAs{-1};
  int sorted{-1};        // the kind of the last line of a sorted run being left, -1 for none
  bool nested{};         // a puzzle written inside `outer` is being collected, by a mend
  Collection outer{};
  unsigned long completed{};
  HeldCorners corners{};
  HeldErrors errors{};
  Indents indents{};
  std::FILE* in{};
  signed char saves{-1};  // FileSavesAsWindows1252, once asked; -1 before
  // A comment that a lone carriage return, dropped, joins to the puzzle line
  // after it, which VelmoDB skips with it: its warning waits for the error
  // the line's loss leads to, which says it in its place.
  struct Swallowed {
    bool held;
    int kind;
    unsigned long line;
    std::size_t column;
    Fix fix;
    std::size_t length;
    char shown[kBufferSize];
  } swallowed{};
};

// Says the warning of a comment that swallows a line, where no error said it.
__attribute__((noinline)) void SaySwallowed(Check& c) {
  Check::Swallowed& w = c.swallowed;
  if (!w.held) return;
  w.held = false;
  const Reading was = TurnTo(c.voice, w.line, w.shown, w.length);
  Say(c.voice, Severity::kWarning, w.column,
      "a carriage return without a line feed stood before this character and is dropped: lines end at line feeds "
      "only");
  TurnBack(c.voice, was);
}

void CheckLineText(Check& c, std::size_t lead, int kind, const char* text, std::size_t length) {
  const auto* cells = reinterpret_cast<const unsigned char*>(text);
  unsigned char cell;
  if (const std::size_t column = UnmarkedCorner(lead, kind, cells, cell)) HoldCorner(c.corners, c.voice, column, cell);
  CheckText(c.voice, lead, kind, cells, length);
  if (kind == static_cast<int>(kCategoryRow)) CheckCategory(c.voice, lead, cells, length);
}

void Commit(Check& c, bool atEnd);

bool SavesAs1252(void* context) {
  auto& c = *static_cast<Check*>(context);
  if (c.saves < 0) c.saves = FileSavesAsWindows1252(c.in, c.space.ahead);
  return c.saves > 0;
}

// The repairs of an error's line, searched once the first error is said.
Repaired* RepairsAt(void* context, unsigned long line) {
  auto& c = *static_cast<Check*>(context);
  if (!c.space.repairs.built) BuildRepairs(c.space.repairs, c.space.repair, c.in);
  return RepairsOf(c.space.repairs, line);
}

void LookUpBefore(void* context) {
  auto& c = *static_cast<Check*>(context);
  LookUpPending(c.space.table, c.voice);
  SaySwallowed(c);
}

// Where a diagnostic about a line goes: the line being read has its caret.
struct At {
  unsigned long line;
  std::size_t lead;
  bool reading;
};

void Store(Check& c, const At& at) {
  Collection& p = c.puzzle;
  if (++c.completed == kMaxPuzzles + 1) {
    const char* const format = "this line completes puzzle %u, but a database holds at most %u puzzles: VelmoDB stops here";
    if (at.reading) Say(c.voice, Severity::kError, at.lead + 1, format, kMaxPuzzles + 1, kMaxPuzzles);
    else SayAt(c.voice, at.line, at.lead + 1, Severity::kError, format, kMaxPuzzles + 1, kMaxPuzzles);
  }
  if (c.corners.count > 0) SayCorners(c.corners, c.voice, at.line + 1);
  PairStored(c.pairing, p, at.line);
  if (!p.damaged && c.completed <= kMaxPuzzles) {
    MarkCorners(p.record);
    AddRecord(c.space.table, p.record, p.start, c.voice);
  }
  std::memset(&p, 0, sizeof p);
  if (c.nested) {
    // The puzzle written inside another is complete: the other goes on.
    p = c.outer;
    c.nested = false;
  }
}

// A line VelmoDB takes as kind `kind`; `text` null where its text is not known.
inline __attribute__((always_inline)) void Take(Check& c, int kind, const char* text, std::size_t length,
                                                const At& at) {
  Collection& p = c.puzzle;
  const int collected = Lines(p.kinds);
  PairLine(c.pairing, kind, at.line, collected);
  if (collected == 0) p.start = at.line;
  else if (c.gapBefore) p.gapped |= static_cast<unsigned char>(1u << kind);
  const bool complete = Arrive(p.kinds, kind, at.line);
  p.kindLength[kind] = static_cast<unsigned char>(length);
  if (text) PlaceLine(p.record, kind, text, length);
  else p.damaged = true;
  c.gapBefore = false;
  if (complete) Store(c, at);
}

void Gap(Check& c) {
  c.gapBefore = true;
  PairGap(c.pairing);
}

void Begin(Check& c, const At& at, const char* text, std::size_t length, int kind, bool fits, const Meant& meant) {
  const Pairing& p = c.pairing;
  const ErrorLine e{at.line,
                    at.lead,
                    text,
                    length,
                    kind,
                    fits,
                    c.gapBefore,
                    c.gapBefore || kind == Anchor(p),
                    CorneredKinds(c.corners, c.puzzle),
                    // Before any gap stood after a puzzle line, none has said otherwise.
                    GapsKeepPuzzlesApart(p) || (p.closed == 0 && !p.gap),
                    !p.seenLine,
                    kind >= 0 && Has(c.puzzle.kinds, kind) && p.closed == 1 && p.first.lines == 1 &&
                        p.first.start == c.puzzle.kinds.line[kind],
                    meant,
                    p.havePattern && !p.orderChanged && !p.rotation.active && p.kept >= 2};
  if (BeginRecovery(c.recovery, c.puzzle, e, p.havePattern ? p.pattern : nullptr)) Commit(c, false);
}

// A line of a kind its puzzle has: VelmoDB's error, and the mends of it.
__attribute__((noinline, cold)) void Twice(Check& c, int kind, const char* text, std::size_t length, const At& at) {
  const Collection& p = c.puzzle;
  char lacking[32];
  const bool begins = c.gapBefore || kind == Anchor(c.pairing);
  const char* const format = begins ? "line kind %d came twice before its puzzle was complete (first on line %lu); "
                                      "the puzzle begun on line %lu lacks %s"
                                    : "line kind %d came twice before its puzzle was complete (first on line %lu)";
  KindsText(Lacking(p), lacking);
  // The line it lacks, in a comment before it: said here, with its fix.
  Check::Swallowed& w = c.swallowed;
  const bool swallowed = w.held && !Has(p.kinds, w.kind) && kind != w.kind;
  const char* const why = !swallowed ? ""
                          : begins   ? ", which stands in a comment before it after a carriage return that VelmoDB "
                                       "drops: lines end at line feeds only (put a line feed there)"
                                     : "; a line it lacks stands in a comment before it after a carriage return that "
                                       "VelmoDB drops: lines end at line feeds only (put a line feed there)";
  const Fix fix = swallowed ? w.fix : Fix{};
  w.held = w.held && !swallowed;
  char said[320];
  std::snprintf(said, sizeof said, format, kind + 1, p.kinds.line[kind], p.start, lacking);
  if (at.reading) SayFixed(c.voice, fix, Severity::kError, at.lead + 1, "%s%s", said, why);
  else SayAt(c.voice, at.line, at.lead + 1, Severity::kError, "%s%s", said, why);
  Begin(c, at, text, length, kind, true, kNothingMeant);
}

void Hold(Check& c, const Held& h);

// The kind a line of `kind` stands for: where a mend swapped two lines, the
// first of `swapTo` stands in the place of the other, of `swapAs`, where its
// puzzle lacks that; `take` ends the swap.
int Swapped(Check& c, int kind, bool take) {
  if (kind != c.swapTo) return kind;
  if (take) c.swapTo = -1;
  return Has(c.puzzle.kinds, c.swapAs) ? kind : c.swapAs;
}

// The error of a line in error, read or held, and what its text proves.
__attribute__((noinline, cold)) Meant SayError(Check& c, const Held& h, const char* text, bool reading) {
  Meant j = LineMeant(&c.puzzle.kinds, h.kind, text, h.length);
  j.afterReturn = j.proof == Proof::kJoined ? h.afterReturn : 0;
  if (reading) SayLineInError(c.voice, h.lead, text, h.length, h.kind, c.puzzle.kinds.linecheck, j);
  else SayHeldError(c.errors, c.voice, h.line, c.puzzle.kinds.linecheck, j);
  return j;
}

// Every line, as it is read or as it was held while mends were weighed:
// what VelmoDB does with it. `text` is the line's text: read, all of it,
// with its digit for a puzzle line; held, as the Held keeps it.
void Line(Check& c, const Held& h, const char* text, bool reading) {
  const At at{h.line, h.lead, reading};
  // A gap, or a line of a lower kind, ends a sorted run.
  if (__builtin_expect(c.sorted >= 0, 0) && !c.recovery.active && (h.gap || h.kind < c.sorted)) c.sorted = -1;
  if (c.recovery.active) {
    Hold(c, h);
  } else if (h.gap) {
    Gap(c);
  } else if (c.sorted >= 0) {
    // A line of the sorted run: its puzzle is not known. Its own errors and
    // warnings are VelmoDB's still, in their order.
    c.sorted = h.kind;
    SayCorners(c.corners, c.voice, h.line + 1);
    if (h.error) SayError(c, h, text, reading);
  } else if (h.error) {
    Begin(c, at, text, h.length, h.kind, false, SayError(c, h, text, reading));
  } else if (const int as = Swapped(c, h.kind, true); as != h.kind) {
    // Its text is the other line's, which is not known here.
    Take(c, as, nullptr, h.length, at);
  } else if (Has(c.puzzle.kinds, h.kind)) {
    char digit[1 + kCells] = {static_cast<char>('1' + h.kind)};
    if (!reading) std::memcpy(digit + 1, h.text, h.length);
    Twice(c, h.kind, reading ? text : digit, h.length + 1, at);
  } else {
    Take(c, h.kind, reading ? text + 1 : h.text, h.length, at);
  }
}

// The lines held while the mend was chosen, taken as VelmoDB takes them; a
// copy, since an error among them begins a recovery of its own.
__attribute__((noinline)) void Replay(Check& c) {
  Held held[kLookahead];
  const int n = c.recovery.held;
  std::memcpy(held, c.recovery.heldLines, sizeof held[0] * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) Line(c, held[i], held[i].text, false);
}

// VelmoCheck's collection as the chosen mend is made: the steps of ApplyMend.
struct Mending {
  Check& c;
  At at;  // the line in error
  const char* text;  // its text as the mend reads it, null where it is not placed
  std::size_t length;
};

void DropEarlier(Mending& m, int kind) {
  Collection& p = m.c.puzzle;
  const unsigned long line = p.kinds.line[kind];
  PairDrop(m.c.pairing, kind, line);
  DropCorner(m.c.corners, line);
  Leave(p.kinds, kind);
  // Its text out of the record, which the line in error's takes.
  std::memset(p.record + kRowSize * static_cast<std::size_t>(kind), 0, kRowSize);
  p.damaged = true;
}

void PendSwap(Mending& m, const Mend& mend) {
  m.c.swapTo = mend.to;
  m.c.swapAs = mend.kind;
}

void SetAside(Mending& m) {
  m.c.outer = m.c.puzzle;
  // What it lacks the error said: where it is left so at the end, that is not said again.
  m.c.outer.damaged = true;
  m.c.nested = true;
  std::memset(&m.c.puzzle, 0, sizeof m.c.puzzle);
  // Its place is the mend's reading: it is not compared for duplicates, nor reported incomplete.
  m.c.puzzle.damaged = true;
}

// The puzzle collected ends at the last gap: stored as it stood there, and
// its lines after it, their texts as placed, begin the next.
void CloseAtGap(Mending& m, int from) {
  Collection& p = m.c.puzzle;
  Collection next{};
  next.start = p.kinds.line[from];
  const unsigned moved = From(p.kinds, from);
  for (int k = 0; k < kKinds; ++k) {
    if (!(moved & (1u << k))) continue;
    const std::size_t row = kRowSize * static_cast<std::size_t>(k);
    Arrive(next.kinds, k, p.kinds.line[k]);
    next.kindLength[k] = p.kindLength[k];
    std::memcpy(next.record + row, p.record + row, kRowSize);
    std::memset(p.record + row, 0, kRowSize);
    Leave(p.kinds, k);
  }
  next.gapped = static_cast<unsigned char>(p.gapped & moved & ~(1u << from));
  next.damaged = p.damaged;
  p.damaged = true;
  PairRestart(m.c.pairing);
  Store(m.c, m.at);
  m.c.puzzle = next;
}

void CloseCollected(Mending& m) {
  Collection& p = m.c.puzzle;
  if (Lines(p.kinds) == 0) return;
  PairRestore(m.c.pairing, Lacking(p));
  p.damaged = true;
  Store(m.c, m.at);
}

// The earlier line keeps its place in the order, as kind `to`.
void RekindCollected(Mending& m, int from, int to) {
  Collection& p = m.c.puzzle;
  PairRekind(m.c.pairing, from, to, p.kinds.line[from]);
  DropCorner(m.c.corners, p.kinds.line[from]);
  Rekind(p.kinds, from, to);
  p.kindLength[to] = p.kindLength[from];
  p.damaged = true;
}

void TakeMended(Mending& m, const Mend& mend) {
  Collection& p = m.c.puzzle;
  if (mend.kind < 0) {
    // The puzzle it stood in is not all as written.
    p.damaged = Lines(p.kinds) > 0;
    return;
  }
  if (!mend.asWritten) p.damaged = true;
  Take(m.c, mend.kind, m.text, m.length, m.at);
}

void TakeRest(Mending& m, const Mend& mend, int i) {
  const Recovery& e = m.c.recovery;
  Take(m.c, mend.then[i], nullptr, PartLength(e.meant, i + 1, e.errorText, e.errorLength), m.at);
}

// The chosen mend made, and the lines held meanwhile taken as VelmoDB takes them.
void Commit(Check& c, bool atEnd) {
  if (c.recovery.sort.sorted) {
    // Lines sorted by an editor: one mistake, which the error names. The
    // puzzles in them are the author's to restore, and the check goes on
    // after them with none collected.
    c.recovery.active = false;
    DropCorner(c.corners, c.puzzle.kinds.line[c.recovery.errorKind]);
    std::memset(&c.puzzle, 0, sizeof c.puzzle);
    c.nested = false;
    c.swapTo = -1;
    c.sorted = c.recovery.errorKind;
    PairUnknown(c.pairing);
    Replay(c);
    return;
  }
  const Mend m = ChooseMend(c.recovery, atEnd);
  const Recovery& e = c.recovery;
  const std::size_t length =
      m.how == MendKind::kSplit ? PartLength(e.meant, 0, e.errorText, e.errorLength) : e.errorLength - m.textAt;
  Mending mending{c, {e.errorLine, e.errorLead, false}, m.placed ? e.errorText + m.textAt : nullptr, length};
  ApplyMend(mending, m);
  if (m.asWritten && m.placed) {
    // The line stands as written: what its text says, without a caret, as it was read before.
    Voice& v = c.voice;
    const Reading was = TurnTo(v, e.errorLine, nullptr, 0);
    unsigned char cell;
    const auto* cells = reinterpret_cast<const unsigned char*>(e.errorText + 1);
    if (const std::size_t column = UnmarkedCorner(e.errorLead, m.kind, cells, cell)) SayCorner(v, column, cell);
    CheckText(v, e.errorLead, m.kind, cells, length);
    if (m.kind == static_cast<int>(kCategoryRow)) CheckCategory(v, e.errorLead, cells, length);
    TurnBack(v, was);
  }
  if (c.recovery.held > 0) Replay(c);
}

void Hold(Check& c, const Held& h) {
  if (Weigh(c.recovery, h)) Commit(c, false);
}

void Settle(Check& c, bool atEnd) {
  while (c.recovery.active) Commit(c, atEnd);
}

// A line read, of `kind` (-1 for none), its trimmed text `length`
// characters at `text`, after `lead` blanks: held as the mends read it, and
// its own diagnostics said, or held where mends are being weighed. A line
// in error is so under every mend: its mends are weighed once the mends
// before it are chosen, with the lines after it; the line VelmoDB stops at
// has its text checked once it is mended.
void Read(Check& c, LineVerdict verdict, const char* text, std::size_t length, std::size_t lead, int kind) {
  Held h;
  h.gap = verdict == LineVerdict::kSkip;
  h.error = verdict == LineVerdict::kInvalidNumber || verdict == LineVerdict::kInvalidLength;
  h.kind = h.gap ? -1 : kind;
  h.stands = kind;
  h.thens = 0;
  h.afterReturn = 0;
  h.line = c.voice.line;
  h.lead = lead;
  h.length = h.error ? length : length - 1;
  // What the mends read of it, where they are being weighed; else the text itself is read.
  const bool held = c.recovery.active;
  if (h.error && held) {
    const Meant meant = LineMeant(nullptr, kind, text, length);
    h.stands = meant.proof != Proof::kNone ? meant.kind : kind;
    for (int i = 1; meant.proof == Proof::kJoined && i < meant.parts; ++i) {
      if (meant.kinds[i] >= 0) h.then[h.thens++] = meant.kinds[i];
    }
    h.afterReturn = c.returnJoins;
    std::memcpy(h.text, text, length < sizeof h.text ? length : sizeof h.text);
    HoldError(c.errors, c.voice, lead, text, length, kind);
  } else if (h.error) {
    h.afterReturn = c.returnJoins;
  } else if (!h.gap) {
    if (held || Swapped(c, kind, false) != kind || !Has(c.puzzle.kinds, kind)) {
      CheckLineText(c, lead, kind, text + 1, length - 1);
    }
    // The 16 bytes of a row its line's reading guarantees.
    if (held) std::memcpy(h.text, text + 1, 16);
  }
  Line(c, h, text, true);
}

void CheckLine(Check& c, const char* text, std::size_t length, std::size_t lead) {
  int kind = -1;
  const LineVerdict verdict = TestLine(text, length, c.puzzle.kinds.linecheck, kind);
  if (verdict == LineVerdict::kInvalidNumber && StartsWithByteOrderMark(c.voice, lead, text, length)) {
    // The line as it is without the mark.
    const Trimmed rest = Trim(text + 3, length - 3);
    SayByteOrderMark(c.voice, text + 3 + rest.lead, rest.length, c.puzzle.kinds.linecheck);
    CheckLine(c, text + 3 + rest.lead, rest.length, lead + 3 + rest.lead);
    return;
  }
  Read(c, verdict, text, length, lead, verdict == LineVerdict::kInvalidNumber ? -1 : kind);
}

// The kind of the puzzle line a comment holds at its end, which a lone
// carriage return may have joined to it, and its column; -1 for none.
int Swallows(const Check& c, const SourceLine& l, std::size_t& column) {
  const char* text = l.text + l.lead;
  if (l.trimmed < 4 || text[0] != '/' || text[1] != '/') return -1;
  for (std::size_t at = l.trimmed > kCells + 1 ? l.trimmed - kCells - 1 : 2; at < l.trimmed; ++at) {
    int kind;
    if (text[at] < '1' || text[at] > '5' ||
        TestLine(text + at, l.trimmed - at, c.puzzle.kinds.linecheck, kind) != LineVerdict::kPuzzleLine) {
      continue;
    }
    column = l.lead + at + 1;
    return kind;
  }
  return -1;
}

// The columns where the lines joined in a line begin, after the first; how many.
int Joins(const Check& c, const SourceLine& l, std::size_t* joins) {
  const char* text = l.text + l.lead;
  const int kind = l.trimmed > 0 ? text[0] - '1' : -1;
  if (kind < 0 || kind >= kKinds || FitsKind(kind, l.trimmed - 1)) return 0;
  const Meant m = LineMeant(c.recovery.active ? nullptr : &c.puzzle.kinds, kind, text, l.trimmed);
  if (m.proof != Proof::kJoined) return 0;
  for (int i = 1; i < m.parts; ++i) joins[i - 1] = l.lead + m.starts[i] + 1;
  return m.parts - 1;
}

// What reading did to a line whose carriage returns were dropped: those
// that join lines its error says, or a comment and the line it swallows.
__attribute__((noinline)) unsigned char ReadReturns(Check& c, const SourceLine& l, std::uint64_t end) {
  std::size_t joins[kJoinedMost];
  int count = Joins(c, l, joins);
  const int hidden = count == 0 ? Swallows(c, l, joins[0]) : -1;
  count += hidden >= 0;
  const unsigned char joined = CheckReading(c.space.dropped, c.voice, l, end, joins, count);
  if (hidden < 0 || !joined) return joined;
  SaySwallowed(c);
  Check::Swallowed& w = c.swallowed;
  w = {true, hidden, c.voice.line, joins[0], ReturnFix(c.voice, "\n"), c.voice.shownLength, {}};
  std::memcpy(w.shown, l.text, w.length);
  return 0;
}


}  // namespace

CheckResult CheckSource(std::FILE* in, const char* name, CheckSpace& space, Reporter& reporter) {
  TextReader& reader = space.reader;
  StartText(reader, in, OnDrop, &space.dropped);
  StartDropped(space.dropped);
  StartTable(space.table);

  Check c{.voice = {name, &reporter, 0, nullptr, 0, 0, nullptr, nullptr, true, nullptr, SavesAs1252}, .space = space};
  c.in = in;
  c.voice.before = LookUpBefore;
  c.voice.context = &c;
  c.voice.indents = &c.indents;
  c.voice.repairsOf = RepairsAt;
  c.voice.repairContext = &c;
  StartRepairs(space.repairs);
  std::uint64_t checkedBlock = ~std::uint64_t{0};
  StartPairing(c.pairing);
  char buffer[kBufferSize];
  unsigned long line = 0;
  // A file in UTF-16, or with carriage returns alone for line ends, is named
  // once: its lines' own diagnostics, one a line, would not say why.
  Encoding encoding{Utf16::kNone, false, false};
  Reporter muted{nullptr, false, false, 0, 0};
  bool sniffed = false;
  const auto unusable = [&] {
    if (!Unreadable(encoding)) return false;
    c.voice.reporter = &reporter;
    SayEncoding(c.voice, encoding, c.voice.firstError);
    return true;
  };
  for (;;) {
    SourceLine l;
    const std::uint64_t lineAt = RawOffset(reader);
    const LineRead read = ReadSourceLine(reader, buffer, line, l);
    // Columns count characters while the file is UTF-8.
    if (reader.before != checkedBlock && reader.len > 0) {
      checkedBlock = reader.before;
      c.voice.utf8 = c.voice.utf8 && IsUtf8Block(reader.block, reader.len);
    }
    // A file of one line without a line feed is not in the block, but in `buffer`.
    if (!sniffed && (reader.len > 0 || read == LineRead::kEnd)) {
      sniffed = true;
      const bool whole = line == 0 && read == LineRead::kEnd && l.taken > 0;
      encoding = whole ? SniffEncoding(reinterpret_cast<const unsigned char*>(buffer), l.taken)
                       : SniffEncoding(reader.block, reader.len);
      // The line's returns are dropped from `buffer`: the reading counted them.
      if (whole && encoding.utf16 == Utf16::kNone) encoding.returnsOnly = space.dropped.head < space.dropped.tail;
      if (Unreadable(encoding)) c.voice.reporter = &muted;
    }
    if (read == LineRead::kFailed) {
      LookUpPending(space.table, c.voice);
      return {true, c.voice.firstError, unusable()};
    }
    if (read == LineRead::kEnd) {
      c.voice.line = line + 1;
      c.voice.offset = kNoOffset;
      Settle(c, true);
      SayCorners(c.corners, c.voice, line + 1);
      // A puzzle written inside another that is still set aside: both are the mend's reading.
      if (c.nested) c.puzzle.damaged = true;
      // The line a comment swallowed, where the puzzle left over lacks its kind, is why.
      Check::Swallowed& w = c.swallowed;
      char why[160];
      std::snprintf(why, sizeof why, "; that line stands in the comment on line %lu, after a carriage return that "
                    "VelmoDB drops: lines end at line feeds only (put a line feed there)", w.line);
      const bool lacks = w.held && !Has(c.puzzle.kinds, w.kind) && Lines(c.puzzle.kinds) > 0 &&
                         w.line > c.puzzle.start && Lacking(c.puzzle) == 1u << w.kind;
      w.held = w.held && !lacks;
      if (!EndPairing(c.pairing, c.puzzle, c.voice, lacks ? why : nullptr)) w.held = w.held || lacks;
      SaySwallowed(c);
      if (l.taken == 0) buffer[0] = '\0';
      // The text's offset where the line began: before the characters it took.
      CheckEndOfText(space.dropped, c.voice, in, buffer, l.taken, TextOffset(reader) - l.taken, RawOffset(reader),
                     c.puzzle.kinds.linecheck);
      LookUpPending(space.table, c.voice);
      return {false, c.voice.firstError, unusable()};
    }
    c.voice.line = line;
    if (l.lead > 0 && std::memchr(l.text, '\t', l.lead)) {
      Indents::Indent& i = c.indents.indent[c.indents.next++ % Indents::kRoom];
      i = {line, l.lead, DisplayColumn(l.text, l.taken, l.lead + 1, c.voice.utf8)};
    }
    c.voice.shown = l.text;
    c.voice.shownLength = l.taken - (l.taken > 0 && l.text[l.taken - 1] == '\n');
    c.voice.offset = lineAt;
    c.voice.returnAt = kNoReturn;
    // A lone carriage return, dropped, may have joined two lines, which the line's error says.
    const DroppedBytes& d = space.dropped;
    c.returnJoins = d.head < d.tail ? ReadReturns(c, l, TextOffset(reader))
                                    : CheckReading(space.dropped, c.voice, l, TextOffset(reader), nullptr, 0);
    // A line whose carriage returns are not all at its end takes the line
    // end of the last that were: a file keeps one.
    if (l.taken > 0 && l.text[l.taken - 1] == '\n' && c.voice.returnAt == kNoReturn) {
      c.voice.ending = RawOffset(reader) - lineAt == l.taken + 1 ? "\r\n" : "\n";
    }
    CheckLine(c, l.text + l.lead, l.trimmed, l.lead);
  }
}

}  // namespace velmo
