#include "check/pairing.h"

#include <cstdio>
#include <cstring>

namespace velmo {

namespace {

bool Normal(const Block& b) {
  if (b.lines != 5) return false;
  for (unsigned char n : b.count) {
    if (n != 1) return false;
  }
  return true;
}

// One line less than a puzzle, of five kinds, or one more, with every kind.
bool OneLineOff(const Block& b) {
  bool all = true, once = true;
  for (unsigned char n : b.count) {
    all = all && n >= 1;
    once = once && n <= 1;
  }
  return (b.lines == 4 && once) || (b.lines == 6 && all);
}

void CloseBlock(Pairing& p) {
  const Block& b = p.block;
  if (p.closed++ == 0) p.first = b;
  if (!b.inStep) ++p.outOfStep;
  if (Normal(b)) {
    ++p.normal;
    p.normalInStep += b.inStep;
    p.normalCarried = p.normal == 1 || p.normalCarried == b.carried ? b.carried : -1;
    p.normalFirst = p.normal == 1 || p.normalFirst == b.firstKind ? b.firstKind : -1;
    return;
  }
  if (!OneLineOff(b)) {
    p.irregular = true;
    // Not whole puzzles, each kind as often: a gap inside a puzzle.
    bool whole = true;
    for (unsigned char n : b.count) whole = whole && n > 0 && n == b.count[0];
    p.gapInside = p.gapInside || !whole;
    return;
  }
  if (p.deviationCount == Pairing::kDeviationsMax) {
    p.tooMany = true;
    return;
  }
  p.deviations[p.deviationCount] = b;
  if (b.completes == 0) p.awaiting = p.deviationCount;
  ++p.deviationCount;
}

// Apart from PairLine, which runs for every line and opens a block after a gap alone.
__attribute__((noinline)) void OpenBlock(Pairing& p, unsigned long line, int collected) {
  p.block = {line, line, {}, 0, collected == 0, collected, 0, 0, 0, false, -1};
  if (collected != 0) return;
  for (int i = p.deviationCount - 1; i >= 0 && p.deviations[i].backInStep == 0; --i) {
    if (!p.deviations[i].inStep) continue;
    p.deviations[i].backInStep = line;
    p.deviations[i].mendedBack = p.restored;
  }
}

// How far `order` is rotated from `pattern`: 1 to 4, or 0 when it is none of those.
int RotationOf(const unsigned char pattern[5], const unsigned char order[5]) {
  for (int by = 1; by < 5; ++by) {
    bool same = true;
    for (int i = 0; i < 5 && same; ++i) same = order[i] == pattern[(i + by) % 5];
    if (same) return by;
  }
  return 0;
}

void Ordered(Pairing& p, const Collection& c) {
  Rotation& r = p.rotation;
  // Most puzzles keep the order of the one before.
  if (p.havePattern && ArrivedIn(c.kinds, r.active ? r.order : p.pattern)) {
    p.kept += !r.active;
    r.kept += r.active;
    return;
  }
  unsigned char order[5];
  Order(c.kinds, order);
  if (p.havePattern) {
    if (r.active && std::memcmp(r.order, order, sizeof r.order) == 0) return;
    const int by = r.active ? 0 : RotationOf(p.pattern, order);
    if (by > 0) {
      r = {true, by, c.start, c.kinds.line[p.pattern[0]], {}, p.kept >= 2, 1};
      std::memcpy(r.order, order, sizeof r.order);
      p.orderChanged = true;
      return;
    }
    if (std::memcmp(p.pattern, order, sizeof p.pattern) != 0) p.orderChanged = true;
  }
  // The file's own order, or another its author chose.
  r.active = false;
  p.kept = 1;
  std::memcpy(p.pattern, order, sizeof p.pattern);
  p.havePattern = true;
}

const char* const kEveryAfter = "every puzzle after it out of step";

// Room for the tail below with the widest line number.
constexpr std::size_t kUntilSize = 72;

// The tail of a pairing warning: how far VelmoDB pairs out of step.
const char* Until(unsigned long back, char* out) {
  if (back == 0) return kEveryAfter;
  std::snprintf(out, kUntilSize, "the puzzles after it out of step until line %lu", back);
  return out;
}

// `blocks` where the gaps show the written puzzles, so that the lines VelmoDB
// pairs are known to be of the next; the order of kinds alone does not show
// which puzzle a line was written in.
void SayLacks(Voice& v, unsigned long start, unsigned missing, unsigned long taken, unsigned long back, bool blocks) {
  char kinds[32], until[kUntilSize];
  SayAt(v, start, 0, Severity::kWarning, "puzzle begun on line %lu lacks %s: VelmoDB completes it with line %lu%s and pairs %s",
        start, KindsText(missing, kinds), taken, blocks ? " of the next puzzle" : "", Until(back, until));
}

void SayRepeats(Voice& v, unsigned long line, unsigned doubled, unsigned long back, bool blocks) {
  char kinds[32], until[kUntilSize];
  SayAt(v, line, 0, Severity::kWarning, "line %lu repeats %s of the puzzle before it: VelmoDB pairs it with %s and %s",
        line, KindsText(doubled, kinds), blocks ? "lines of the next puzzle" : "the lines after it", Until(back, until));
}

// Each block one line off that VelmoDB entered in step; whether it pairs out of step at the end.
bool SayDeviations(Pairing& p, Voice& v, const Collection& left, bool& said) {
  bool outAtEnd = false;
  for (int i = 0; i < p.deviationCount; ++i) {
    const Block& b = p.deviations[i];
    // Back in step where a line in error was read as one left out before
    // it: that error names the mistake, which the lines paired so tell no
    // more of.
    if (!b.inStep || b.mendedBack) continue;
    unsigned missing = 0, doubled = 0;
    for (int k = 0; k < 5; ++k) {
      missing |= b.count[k] == 0 ? 1u << k : 0u;
      doubled |= b.count[k] > 1 ? 1u << k : 0u;
    }
    if (b.lines == 4) {
      SayLacks(v, b.start, missing, b.completes, b.backInStep, true);
    } else if (i == 0 && p.first.start == b.start && (doubled & (1u << b.firstKind)) && p.normalFirst >= 0 &&
               p.normalFirst != b.firstKind) {
      // The file's first line, of a kind its puzzle has, where the puzzles
      // after begin with another kind: a heading, not a line written twice.
      char until[kUntilSize];
      SayAt(v, b.start, 0, Severity::kWarning,
            "line %lu stands before the first puzzle, which has a line of its kind: VelmoDB pairs it with lines of "
            "that puzzle, and %s",
            b.start, Until(b.backInStep, until));
    } else if (b.backInStep == 0 && left.start == b.repeat && Have(left.kinds) == doubled) {
      // Written twice at the very end: no puzzle follows to pair it with.
      char kinds[32];
      SayAt(v, b.repeat, 0, Severity::kWarning,
            "line %lu repeats %s of the puzzle before it: VelmoDB takes it as the first line of a puzzle that is "
            "incomplete at the end, and drops it",
            b.repeat, KindsText(doubled, kinds));
    } else {
      SayRepeats(v, b.repeat, doubled, b.backInStep, true);
    }
    said = true;
    outAtEnd = b.backInStep == 0;
  }
  return outAtEnd;
}

}  // namespace

void StartPairing(Pairing& p) {
  std::memset(&p, 0, sizeof p);
  p.awaiting = -1;
  p.firstKind = -1;
}

void PairGap(Pairing& p) { p.gap = p.seenLine; }

void PairLine(Pairing& p, int kind, unsigned long line, int collected) {
  if (!p.seenLine) {
    p.seenLine = true;
    p.firstKind = kind;
    OpenBlock(p, line, collected);
  } else if (p.gap) {
    p.gap = false;
    p.gapped = true;
    CloseBlock(p);
    OpenBlock(p, line, collected);
  }
  Block& b = p.block;
  if (b.lines == 0) b.firstKind = kind;
  if (b.count[kind] > 0 && b.repeat == 0) b.repeat = line;
  if (b.count[kind] < 255) ++b.count[kind];
  ++b.lines;
  b.end = line;
  p.restored = false;
}

void PairRekind(Pairing& p, int from, int to, unsigned long line) {
  Block& b = p.block;
  if (line < b.start || b.count[from] == 0) return;
  --b.count[from];
  if (b.count[to] < 255) ++b.count[to];
}

void PairDrop(Pairing& p, int kind, unsigned long line) {
  Block& b = p.block;
  if (line < b.start || b.count[kind] == 0) return;
  --b.count[kind];
  --b.lines;
}

void PairRestore(Pairing& p, unsigned restored) {
  p.restored = true;
  for (int k = 0; k < 5; ++k) {
    if ((restored & (1u << k)) && p.block.count[k] < 255) {
      ++p.block.count[k];
      ++p.block.lines;
    }
  }
}

void PairStored(Pairing& p, const Collection& c, unsigned long last) {
  ++p.stored;
  if (p.block.start == c.start) {
    p.block.completes = last;
  } else if (p.awaiting >= 0 && p.deviations[p.awaiting].start == c.start) {
    p.deviations[p.awaiting].completes = last;
    p.awaiting = -1;
  }
  if (!c.damaged) Ordered(p, c);
}

void PairRestart(Pairing& p) {
  p.block.inStep = true;
  p.block.carried = 0;
  p.restored = true;
}

void PairUnknown(Pairing& p) {
  p.irregular = p.gapInside = true;
  p.rotation.active = false;
  p.havePattern = false;
  p.kept = 0;
}

bool GapsKeepPuzzlesApart(const Pairing& p) {
  return p.normal > 0 && !p.irregular && p.deviationCount == 0 && p.outOfStep == 0;
}

int Anchor(const Pairing& p) { return p.havePattern ? p.pattern[0] : p.firstKind; }

bool EndPairing(Pairing& p, const Collection& left, Voice& v, const char* why) {
  // The last block is the incomplete puzzle itself when it holds only that.
  unsigned char order[5];
  const auto lines = static_cast<std::size_t>(Order(left.kinds, order));
  const bool lastIsLeft = p.seenLine && p.block.inStep && p.block.start == left.start && lines > 0;
  if (p.seenLine && !lastIsLeft) CloseBlock(p);
  if (lines == 0 || left.damaged) return false;

  // Lines before the first puzzle, apart from it, of the kinds left over at
  // the end, where the puzzles' blocks all begin out of step: VelmoDB paired
  // them with the first puzzle, and each puzzle with the next one's lines.
  const Block& f = p.first;
  unsigned firstKinds = 0;
  for (int k = 0; k < 5; ++k) firstKinds |= f.count[k] ? 1u << k : 0u;
  // Where no error came before, which a mend may have read otherwise.
  // Four lines of four kinds are a puzzle with a line left out, not lines apart.
  const bool apartFirst = p.closed >= 2 && f.lines < 5 && !OneLineOff(f) &&
                          static_cast<std::size_t>(f.lines) == lines && firstKinds == Have(left.kinds) &&
                          (v.firstError == 0 || v.firstError > f.end);
  if (apartFirst && p.normal >= 2 && 2 * p.normal >= p.closed && p.normalCarried == f.lines) {
    if (f.lines == 1) {
      SayAt(v, f.start, 0, Severity::kWarning,
            "line %lu stands apart before the first puzzle: VelmoDB pairs it with lines of the puzzle after it, and "
            "every puzzle after that out of step, which leaves lines over at the end",
            f.start);
    } else {
      SayAt(v, f.start, 0, Severity::kWarning,
            "lines %lu to %lu stand apart before the first puzzle: VelmoDB pairs them with lines of the puzzle after "
            "them, and every puzzle after that out of step, which leaves lines over at the end",
            f.start, f.end);
    }
    return false;
  }
  bool said = false;
  const bool separated = p.gapped && !p.irregular && !p.tooMany && p.normal >= 2 &&
                         p.normal > static_cast<unsigned long>(p.deviationCount);
  if (separated && SayDeviations(p, v, left, said)) return false;
  const Rotation& r = p.rotation;
  // Past an error the order is as the mends read it, which no gap proves.
  // The same file is the order changed for good and the last puzzle short
  // of lines: each order kept by two puzzles or more tells the first, unless
  // blank or comment lines stand between whole puzzles each begun in step.
  const bool proven = r.confirmed && r.kept >= 2 && !(p.gapped && !p.irregular && p.outOfStep == 0);
  if (!said && r.active && std::memcmp(order, r.order, lines) == 0 && v.firstError == 0 && proven) {
    // Paired out of step from the first rotated puzzle on: a line left
    // out of the puzzle there, or written twice just before it.
    unsigned kinds = 0;
    for (int i = 0; i < 5; ++i) {
      if (r.by <= 2 ? i < r.by : i >= r.by) kinds |= 1u << p.pattern[i];
    }
    // Where puzzles kept the file's order before, the rotation's lines are the next puzzle's.
    if (r.by <= 2) SayLacks(v, r.start, kinds, r.taken, 0, r.confirmed);
    else SayRepeats(v, r.start, kinds, 0, r.confirmed);
    return false;
  }
  // Whether the file proves the pairing in step up to the incomplete puzzle:
  // the gaps alone can. One order of kinds kept to the end is no proof, as
  // the same file is that order rotated with the first puzzle's first lines
  // left out.
  const bool told = p.stored == 0 || (lastIsLeft && GapsKeepPuzzlesApart(p));
  // Past an error the puzzles are as the mends read them, VelmoDB itself
  // stopping there: a gap before the puzzle left over alone proves where
  // it begins, in a file whose gaps stand between puzzles.
  if (v.firstError != 0 && !(lastIsLeft && !p.gapInside)) return false;
  char kinds[32];
  SayAt(v, left.start, 0, Severity::kWarning,
        "puzzle begun on line %lu is incomplete at the end: it lacks %s, so VelmoDB drops it%s", left.start,
        KindsText(Lacking(left), kinds),
        why    ? why
        : told ? ""
               : " (or a line is left out of an earlier puzzle, or written twice, and VelmoDB paired lines of "
                 "different puzzles from there on: blank lines between puzzles show where)");
  return why != nullptr;
}

}  // namespace velmo
