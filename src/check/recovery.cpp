#include "check/recovery.h"

#include <cstring>

#include "check/linechecks.h"
#include "source/linetest.h"
#include "source/placeline.h"
#include "source/record.h"

namespace velmo {

namespace {

// What each finding is worth, in one table: a mend's standing is what it
// finds in the lines after the error, less what its reading costs. An
// error a mend leads to is a mistake more, the least likely finding; a line
// in the file's order of kinds, a puzzle ending at a gap, and a corner
// warning a mend leaves out are what clean puzzles show, each a little.
struct Costs {
  int error;     // a line VelmoDB would refuse under the mend, or a mistake more that its reading supposes
  int inOrder;   // a line of a puzzle that keeps the file's order of kinds
  int atGap;     // a gap where a puzzle ends
  int noneLeft;  // at the end, no line left over
  int tidy;      // a corner warning a mend leaves out, or brings; a heading taken out
};
constexpr Costs kCost{.error = 4, .inOrder = 1, .atGap = 1, .noneLeft = 3, .tidy = 1};

// Each kind of mend's steps, as ApplyMend makes them, a row a MendKind.
struct Steps {
  bool closesAtGap = false, closes = false, nests = false, dropsFirst = false, rekinds = false, swaps = false,
       drops = false, asWritten = false;
};
constexpr Steps kSteps[] = {
    /* kDrop */ {.drops = true},
    /* kTake */ {},
    /* kCloseFirst */ {.closes = true, .asWritten = true},
    /* kRekind */ {.rekinds = true, .asWritten = true},
    /* kSplit */ {.asWritten = true},
    /* kNest */ {.nests = true, .asWritten = true},
    /* kDropFirst */ {.dropsFirst = true, .asWritten = true},
    /* kSwap */ {.rekinds = true, .swaps = true, .asWritten = true},
    /* kCloseAtGap */ {.closesAtGap = true, .asWritten = true},
};
static_assert(sizeof kSteps / sizeof kSteps[0] == static_cast<int>(MendKind::kCloseAtGap) + 1, "a row a kind of mend");

void Add(Recovery& r, MendKind how, int kind, int to, bool placed, unsigned char textAt = 1) {
  // For a split, `to` is the kind of the line's second part.
  // Each mend once: its kind and the kind it reads another line as, 0 to 5 each.
  const unsigned key = static_cast<unsigned>(how) * 36 + static_cast<unsigned>(kind + 1) * 6 + static_cast<unsigned>(to + 1);
  static_assert(9 * 36 <= 64 * sizeof Recovery::listed / sizeof Recovery::listed[0], "a bit for every mend");
  if (r.mends == kMends || (r.listed[key / 64] & (1ull << (key % 64)))) return;
  r.listed[key / 64] |= 1ull << (key % 64);
  const Steps& s = kSteps[static_cast<int>(how)];
  r.candidate[r.mends++].mend = {.how = how, .endsBefore = s.closesAtGap ? to : -1, .closes = s.closes,
                                 .nests = s.nests, .dropsFirst = s.dropsFirst,
                                 .to = s.rekinds ? to : -1, .kind = s.drops ? -1 : kind, .asWritten = s.asWritten,
                                 .placed = placed, .textAt = textAt, .swaps = s.swaps, .thens = 0, .then = {}};
}

// Whether the kinds of `partial` come in `order` in the same sequence.
bool Keeps(const Collecting& partial, const unsigned char order[5]) {
  unsigned char before[5];
  const int n = Order(partial, before);
  int j = 0;
  for (int i = 0; i < 5 && j < n; ++i) j += order[i] == before[j];
  return j == n;
}

// The order a mend's puzzles are weighed against: the file's, or else the
// last puzzle it stored; null before it stored one.
const unsigned char* Reference(const Recovery& r, const Candidate& m) {
  return r.havePattern ? r.pattern : m.haveRef ? m.ref : nullptr;
}

// A candidate's collection empty, for the next puzzle.
void StartAnew(Candidate& m) {
  StartPuzzle(m.kinds);
  m.resumed = false;
  m.taken = 0;
  m.carried = false;
}

// A puzzle a mend's collection completes: its lines taken since the error
// count as in order when it keeps the order of the file, or else of the
// last puzzle stored. Where neither is known, the first puzzle sets it, and
// counts when it keeps the order of the lines collected before the error.
void Completed(const Recovery& r, Candidate& m) {
  const unsigned char* ref = Reference(r, m);
  unsigned char order[5];
  Order(m.kinds, order);
  if (ref ? std::memcmp(order, ref, 5) == 0 : m.carried || Keeps(r.partial, order)) {
    m.score += kCost.inOrder * m.taken;
  }
  if (!r.havePattern) {
    std::memcpy(m.ref, order, 5);
    m.haveRef = true;
  }
  StartAnew(m);
}

// The next line of a candidate's collection, of kind `k` on `line`; `held`
// for a line after the error, which weighs. A kind the collection has is an
// error under that mend, and begins the next puzzle.
void Take(const Recovery& r, Candidate& m, int k, unsigned long line, bool held) {
  if (k == m.swapTo) {
    k = m.swapAs;
    m.swapTo = -1;
  }
  if (Has(m.kinds, k)) {
    // A puzzle set aside that is never completed has lost its lines, as one closed at the error would.
    m.score -= kCost.error * (m.resumed ? 5 - Lines(m.kinds) : 1);
    StartAnew(m);
  }
  m.taken += held;
  if (!Arrive(m.kinds, k, line)) return;
  Completed(r, m);
  if (m.nested) {
    // The puzzle written inside another is complete: the other goes on.
    m.kinds = m.outer;
    m.nested = false;
    m.resumed = true;
  }
}

void Gap(Candidate& m) {
  if (Lines(m.kinds) == 0) ++m.ends;
  else m.inside = true;
}

// Whether line text `cells` as a row of kind `kind` would draw a corner warning.
bool Cornered(int kind, const char* cells) {
  unsigned char cell;
  return UnmarkedCorner(0, kind, reinterpret_cast<const unsigned char*>(cells), cell) != 0;
}

// Whether the line in error is of a kind its puzzle lacks, a character
// longer or shorter than that kind's line, or as long in UTF-8 characters.
bool NearItsKind(const Collection& c, const ErrorLine& e) {
  if (e.kind < 0 || Has(c.kinds, e.kind) || e.fits || e.length == 0) return false;
  if (FitsKind(e.kind, e.length - 2) || FitsKind(e.kind, e.length)) return true;
  const auto* text = reinterpret_cast<const unsigned char*>(e.text + 1);
  const std::size_t bytes = e.length - 1 < kMeantRead ? e.length - 1 : 0;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < bytes; ++characters) {
    const unsigned char b = text[i++];
    const std::size_t more = b < 0x80 ? 0 : b < 0xC2 ? 4 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF5 ? 3 : 4;
    if (more == 4 || i + more > bytes) return false;
    for (const std::size_t end = i + more; i < end; ++i) {
      if ((text[i] & 0xC0) != 0x80) return false;
    }
  }
  return bytes > 0 && FitsKind(e.kind, characters);
}

// The kinds of `c` whose line came after one of a kind later in `order`:
// where, in a file of one order of kinds, a puzzle begins anew.
unsigned OutOfOrder(const Collecting& c, const unsigned char order[5]) {
  int rank[kKinds];
  for (int i = 0; i < kKinds; ++i) rank[order[i]] = i;
  unsigned char arrived[kKinds];
  unsigned out = 0;
  for (int i = 1, n = Order(c, arrived); i < n; ++i) {
    if (rank[arrived[i]] < rank[arrived[i - 1]]) out |= 1u << arrived[i];
  }
  return out;
}

// What the texts say of mend i, before any line after the error: a
// reading that makes a mistake more of a line costs what an error does; one
// that brings a corner warning, or takes one away, a little.
int Prior(const Recovery& r, const Mend& m, const Collection& c, const ErrorLine& e, bool twinBefore, int& atGap) {
  int score = 0;
  // Each line more than one left out. Lines left out together, which a
  // gap shows (before the line in error, or where the file's gaps part its
  // puzzles), or the file's order of kinds begun anew, are one mistake:
  // each a little.
  const int more = m.how == MendKind::kCloseFirst ? 4 - Lines(c.kinds)
                   : m.how == MendKind::kCloseAtGap
                       ? 4 - Lines(c.kinds) + __builtin_popcount(From(c.kinds, m.endsBefore))
                       : 0;
  const bool anew = m.how == MendKind::kCloseAtGap && e.orderKept &&
                    (OutOfOrder(c.kinds, r.pattern) & (1u << m.endsBefore)) && !(c.gapped & (1u << m.endsBefore));
  const bool together = m.how == MendKind::kCloseAtGap ? e.gapsSeparate || anew : e.afterGap;
  score -= (together ? kCost.tidy : kCost.error) * more;
  // What a puzzle ended at the first gap after the error gives back.
  atGap = m.how == MendKind::kCloseAtGap && !together ? (more > 0 ? (kCost.error - kCost.tidy) * more : kCost.tidy) : 0;
  const char* const read = e.text + m.textAt;
  if (m.how == MendKind::kTake && m.placed) {
    if (Cornered(m.kind, read)) score -= kCost.tidy;
    // A row's text, its blank cells written '*', read as a category.
    if (m.kind == static_cast<int>(kCategoryRow) && std::memchr(read, '*', e.length - m.textAt)) {
      score -= kCost.error;
    }
  }
  if (m.asWritten && e.fits && Cornered(m.kind, e.text + 1)) score -= kCost.tidy;
  // A category collected that holds '*' is a row's text, unless the mend reads it as a row.
  const unsigned char* category = c.record + kRowSize * kCategoryRow;
  if (Has(c.kinds, kCategoryRow) && !c.damaged && std::memchr(category, '*', kCategoryMax) &&
      !(m.to >= 0 && m.kind == static_cast<int>(kCategoryRow))) {
    score -= kCost.error;
  }
  if (m.to >= 0) {
    // The earlier line's text must fit the kind it is read as.
    if (!FitsKind(m.to, c.kindLength[m.kind])) score -= kCost.error;
    // A row's cells read as the category: their texts differ besides.
    if (m.to == static_cast<int>(kCategoryRow)) score -= kCost.tidy;
    if (e.cornered & (1u << m.kind)) {
      score += kCost.tidy;
      if (m.to == 0 || m.to == static_cast<int>(kBoardRows) - 1) score -= kCost.tidy;
    }
  }
  // A line the same as the one before it of its kind is one written twice,
  // not one of another kind; nor is that one.
  if (twinBefore && m.how != MendKind::kDrop) score -= kCost.error;
  // A line of a kind its puzzle lacks, a character from that kind's length,
  // is that line mistyped: taken out, a line of the puzzle would be missing
  // (unless a line of its kind follows it at once: see Weigh).
  if (m.how == MendKind::kDrop && NearItsKind(c, e)) score -= kCost.error;
  // A category as the file's first line, a gap after it, is more likely a
  // heading than a puzzle's first line whose puzzle lacks one.
  if (m.how == MendKind::kDropFirst && e.firstAlone && m.kind == static_cast<int>(kCategoryRow)) score += kCost.tidy;
  return score;
}

// A candidate's collection as the mend is made: the steps of ApplyMend.
struct Starting {
  const Recovery& r;
  Candidate& m;
  bool gapBefore;  // a gap came between the lines collected and the line in error
  unsigned long line;  // the line in error
};

void CloseCollected(Starting& s) { StartAnew(s.m); }

void CloseAtGap(Starting& s, int from) {
  StartAnew(s.m);
  const unsigned next = From(s.r.partial, from);
  unsigned char order[kKinds];
  for (int i = 0, n = Order(s.r.partial, order); i < n; ++i) {
    if (next & (1u << order[i])) Arrive(s.m.kinds, order[i], s.r.partial.line[order[i]]);
  }
  s.m.carried = true;
}

void DropEarlier(Starting& s, int kind) { Leave(s.m.kinds, kind); }

void PendSwap(Starting& s, const Mend& m) {
  s.m.swapTo = m.to;
  s.m.swapAs = m.kind;
}

void SetAside(Starting& s) {
  s.m.outer = s.m.kinds;
  s.m.nested = true;
  StartAnew(s.m);
}

void RekindCollected(Starting& s, int from, int to) { Rekind(s.m.kinds, from, to); }

void TakeMended(Starting& s, const Mend& m) {
  if (s.gapBefore) Gap(s.m);
  if (m.kind >= 0) Take(s.r, s.m, m.kind, s.line, false);
}

void TakeRest(Starting& s, const Mend& m, int i) { Take(s.r, s.m, m.then[i], s.line, false); }

void Start(const Recovery& r, Candidate& m, const Collection& c, const ErrorLine& e, bool twinBefore) {
  m.kinds = c.kinds;
  m.score = Prior(r, m.mend, c, e, twinBefore, m.atGap);
  m.ends = 0;
  m.inside = false;
  m.gapSeen = false;
  // A heading of a kind, a gap after it, then puzzles kept apart by gaps:
  // taken out, it leaves the gaps keeping them apart.
  m.gapsCount = r.gapsSeparate || (m.mend.how == MendKind::kDropFirst && e.firstAlone);
  m.haveRef = false;
  m.carried = Lines(c.kinds) > 0;
  m.taken = 0;
  m.nested = m.resumed = false;
  m.swapTo = m.swapAs = -1;
  Starting s{r, m, e.afterGap && m.carried, e.line};
  ApplyMend(s, m.mend);
}

int Standing(const Candidate& m) {
  return m.score + (m.gapsCount && !m.inside ? kCost.atGap * m.ends : 0);
}

// Whether every mend's collection is the same, so that no line to come can
// change how they stand.
bool Settled(const Recovery& r) {
  const Candidate& first = r.candidate[0];
  for (int i = 1; i < r.mends; ++i) {
    const Candidate& m = r.candidate[i];
    if (!SameCollecting(m.kinds, first.kinds) || m.taken != first.taken || m.carried != first.carried ||
        m.inside != first.inside || m.gapsCount != first.gapsCount || m.nested != first.nested || m.swapTo != first.swapTo ||
        m.resumed != first.resumed ||
        (m.nested && !SameCollecting(m.outer, first.outer))) {
      return false;
    }
    if (!r.havePattern && (m.haveRef != first.haveRef || std::memcmp(m.ref, first.ref, 5) != 0)) return false;
  }
  return true;
}

}  // namespace

// Whether the line in error is the same, as stored, as the earlier line of
// its kind in `c`: one written twice.
bool TwinBefore(const Recovery& r, const Collection& c, bool fits) {
  const int kind = r.errorKind;
  if (!fits || kind < 0 || !Has(c.kinds, kind) || c.damaged) return false;
  unsigned char placed[kRecordSize] = {};
  PlaceLine(placed, kind, r.errorText + 1, r.errorLength - 1);
  const std::size_t row = kRowSize * static_cast<std::size_t>(kind);
  return std::memcmp(placed + row, c.record + row, kRowSize - 1) == 0;
}

bool BeginRecovery(Recovery& r, const Collection& c, const ErrorLine& line, const unsigned char* pattern) {
  r.active = true;
  r.mends = 0;
  r.held = 0;
  r.errors = 0;
  std::memset(r.listed, 0, sizeof r.listed);
  r.havePattern = pattern != nullptr;
  if (pattern) std::memcpy(r.pattern, pattern, sizeof r.pattern);
  r.partial = c.kinds;
  r.gapsSeparate = line.gapsSeparate;
  r.errorLine = line.line;
  r.errorLead = line.lead;
  r.errorLength = line.length;
  r.errorKind = line.kind;
  std::memset(r.errorText, 0, sizeof r.errorText);
  // 32 bytes of it at most, all a line in error that its text proves holds.
  std::memcpy(r.errorText, line.text, line.length < sizeof r.errorText - 16 ? line.length : sizeof r.errorText - 16);
  r.twinAfterWeighed = line.kind < 0 || !line.fits;
  r.nearAfterWeighed = !NearItsKind(c, line);
  r.meant = line.meant;
  unsigned long latest = 0;
  for (int k = 0; k < kKinds; ++k) latest = Has(c.kinds, k) && c.kinds.line[k] > latest ? c.kinds.line[k] : latest;
  r.sort = {line.kind >= 0 && Has(c.kinds, line.kind) && !line.afterGap && c.kinds.line[line.kind] == latest, false,
            line.kind, 2, 1, 0};
  // The mends read the copy, which has its 16 readable bytes.
  ErrorLine e = line;
  e.text = r.errorText;
  const bool twinBefore = TwinBefore(r, c, e.fits);
  const unsigned have = Have(c.kinds);
  if (e.meant.proof != Proof::kNone) {
    // The line as its text proves it meant, which VelmoDB's line tests take.
    if (e.meant.proof == Proof::kJoined) {
      Add(r, MendKind::kSplit, e.kind, -1, false);
      Mend& m = r.candidate[0].mend;
      for (int i = 1; i < e.meant.parts; ++i) {
        if (e.meant.kinds[i] >= 0) m.then[m.thens++] = e.meant.kinds[i];
      }
    } else {
      // Quotes and tabs stand among the text: not placed.
      const bool placed =
          e.meant.proof != Proof::kQuoted && e.meant.proof != Proof::kTabbed && e.meant.proof != Proof::kEscaped;
      Add(r, MendKind::kTake, e.meant.kind, -1, placed, static_cast<unsigned char>(e.meant.at));
    }
    Start(r, r.candidate[0], c, e, twinBefore);
    return true;
  }
  const bool digit = e.length > 0 && e.text[0] >= '0' && e.text[0] <= '9';
  // The kinds this line's text fits: after its digit, or, where it has
  // none, as a whole (a kind digit left out).
  unsigned fitAfter = 0, fitWhole = 0;
  for (int k = 0; k < kKinds; ++k) {
    if (e.length > 0 && FitsKind(k, e.length - 1)) fitAfter |= 1u << k;
    if (!digit && FitsKind(k, e.length)) fitWhole |= 1u << k;
  }
  const auto retyped = [&] {
    for (int k = 0; k < kKinds; ++k) {
      if (have & (1u << k)) continue;
      if (fitAfter & (1u << k)) Add(r, MendKind::kTake, k, -1, true);
      else if (fitWhole & (1u << k)) Add(r, MendKind::kTake, k, -1, true, 0);
    }
  };
  if (e.kind >= 0 && (have & (1u << e.kind))) {
    // A kind its puzzle has: where a gap stands before it, or the kind
    // begins the file's puzzles, most likely a line was left out before it.
    if (e.begins) Add(r, MendKind::kCloseFirst, e.kind, -1, e.fits);
    Add(r, MendKind::kDrop, -1, -1, false);
    retyped();
    for (int k = 0; k < kKinds; ++k) {
      if (!(have & (1u << k))) Add(r, MendKind::kRekind, e.kind, k, e.fits);
    }
    // Its first line before a gap, which lines follow, or where the file's
    // order of kinds begins anew: a puzzle short of lines there.
    const unsigned anew = c.gapped | (e.orderKept ? OutOfOrder(c.kinds, r.pattern) : 0u);
    for (int k = 0; k < kKinds; ++k) {
      if (!(anew & (1u << k)) || !Has(c.kinds, k) || (From(c.kinds, k) & (1u << e.kind))) continue;
      Add(r, MendKind::kCloseAtGap, e.kind, k, e.fits);
    }
    Add(r, MendKind::kCloseFirst, e.kind, -1, e.fits);
    Add(r, MendKind::kDropFirst, e.kind, -1, e.fits);
    Add(r, MendKind::kNest, e.kind, -1, e.fits);
    for (int k = 0; k < kKinds; ++k) {
      if (!(have & (1u << k))) Add(r, MendKind::kSwap, e.kind, k, e.fits);
    }
  } else if (e.kind >= 0) {
    // A kind its puzzle lacks, of the wrong length: a line far from its
    // kind's length is more likely another kind's, its digit mistyped, or
    // else a stray line, than one of its kind mistyped.
    const std::size_t text = e.length - 1;
    const bool far = e.kind == static_cast<int>(kCategoryRow) ? text > kCategoryMax + 6
                                                              : text + 3 < kCells || text > kCells + 3;
    if (far) {
      retyped();
      Add(r, MendKind::kDrop, -1, -1, false);
    }
    // Before the first puzzle, and of no kind's length, such a line is a heading.
    if (far && e.beforeAll && r.mends == 1) {
      for (int i = 0; i < r.mends; ++i) Start(r, r.candidate[i], c, e, twinBefore);
      return true;
    }
    Add(r, MendKind::kTake, e.kind, -1, false);
    Add(r, MendKind::kDrop, -1, -1, false);
    retyped();
  } else {
    // No kind: a mistyped puzzle line is shaped like one, a row's length or
    // a digit and a category; other text (a title, a note) belongs to none.
    const bool shaped = e.length == kCells + 1 || (e.length >= 2 && e.length <= kCategoryMax + 1 && digit);
    if (!shaped) Add(r, MendKind::kDrop, -1, -1, false);
    retyped();
    Add(r, MendKind::kDrop, -1, -1, false);
  }
  for (int i = 0; i < r.mends; ++i) Start(r, r.candidate[i], c, e, twinBefore);
  return Settled(r) && !r.sort.watched;
}

bool Weigh(Recovery& r, const Held& h) {
  using Sort = Recovery::Sort;
  r.heldLines[r.held++] = h;
  if (!r.twinAfterWeighed && !h.gap) {
    // The next puzzle line the same as the line in error: one line written
    // twice, which VelmoDB meets as a kind twice; a mend that drops the
    // first, or puts the two in different puzzles, reads them otherwise than
    // their author wrote.
    r.twinAfterWeighed = true;
    if (!h.error && h.kind == r.errorKind && h.length + 1 == r.errorLength &&
        std::memcmp(h.text, r.errorText + 1, h.length < 15 ? h.length : 15) == 0) {
      for (int i = 0; i < r.mends; ++i) {
        Candidate& m = r.candidate[i];
        if (!m.mend.asWritten || !Has(m.kinds, h.kind)) m.score -= kCost.error;
      }
    }
  }
  if (!r.nearAfterWeighed && !h.gap) {
    // A line of its kind at once after it: the line in error, near that
    // kind's length, is a stray line before it as likely as that line mistyped.
    r.nearAfterWeighed = true;
    for (int i = 0; i < r.mends && !h.error && h.kind == r.errorKind; ++i) {
      if (r.candidate[i].mend.how == MendKind::kDrop) r.candidate[i].score += kCost.error;
    }
  }
  for (int i = 0; i < r.mends; ++i) {
    Candidate& m = r.candidate[i];
    if (h.gap && !m.gapSeen) {
      // A puzzle ended at a gap, the first after the error, shows the gaps
      // parting puzzles there, for a mend that ends the puzzle collected
      // at the gap before it: its lines left out are one mistake.
      m.gapSeen = true;
      if (Lines(m.kinds) == 0) m.score += m.atGap;
    }
    if (h.gap) Gap(m);
    else if (!h.error) Take(r, m, h.kind, h.line, true);
    // A line in error weighs the same for every mend: it stands for its
    // kind where the collection lacks that, and is otherwise left out.
    else if (h.stands >= 0 && !Has(m.kinds, h.stands)) {
      Take(r, m, h.stands, h.line, true);
      for (int k = 0; k < h.thens && !Has(m.kinds, h.then[k]); ++k) Take(r, m, h.then[k], h.line, true);
    }
  }
  r.errors += h.error;
  Sort& o = r.sort;
  if (o.watched && !o.sorted) {
    // Sorted puzzles give a run of each kind after the other, all as long:
    // three kinds so, or four lines of the first.
    bool goes = !h.gap && !h.error;
    if (goes && h.kind == o.kind) {
      goes = o.kinds == 1 || o.run < o.first;
      ++o.run;
    } else if (goes && h.kind == o.kind + 1) {
      if (o.kinds == 1) o.first = o.run;
      goes = o.run == o.first;
      ++o.kinds, o.kind = h.kind, o.run = 1;
    } else {
      goes = false;
    }
    o.watched = goes;
    o.sorted = goes && (o.kinds >= 3 || (o.kinds == 1 && o.run >= 4));
    if (o.sorted) return true;
  }
  return r.held == kLookahead || r.errors == kErrorsHeld || (Settled(r) && !o.watched);
}

Mend ChooseMend(Recovery& r, bool atEnd) {
  int best = 0;
  for (int i = 0; i < r.mends; ++i) {
    Candidate& m = r.candidate[i];
    if (atEnd) {
      if (Lines(m.kinds) == 0) m.score += kCost.noneLeft;
    } else if (const unsigned char* ref = Reference(r, m)) {
      // A puzzle under way counts as far as it keeps the order, so that no
      // mend gains by storing its puzzles a line sooner.
      unsigned char order[5];
      const auto lines = static_cast<std::size_t>(Order(m.kinds, order));
      if (std::memcmp(order, ref, lines) == 0) m.score += kCost.inOrder * m.taken;
    }
    if (Standing(m) > Standing(r.candidate[best])) best = i;
  }
  r.active = false;
  return r.candidate[best].mend;
}

}  // namespace velmo
