#include "check/recovery.h"

#include <cstring>

#include "check/linechecks.h"
#include "source/linetest.h"
#include "source/placeline.h"
#include "source/record.h"

namespace velmo {

namespace {

// What each finding is worth, against the errors a mend leads to.
constexpr int kErrorCost = 4;
constexpr int kInOrder = 1;  // a line of a puzzle that keeps the file's order of kinds
constexpr int kAtGap = 1;    // a gap where a puzzle ends
constexpr int kNoneLeft = 3;
constexpr int kTidy = 1;     // a corner warning a mend leaves out, or brings

void Add(Recovery& r, MendKind how, int kind, int to, bool placed, bool whole = false) {
  // Each mend once: its kind and the kind it reads another line as, 0 to 5 each.
  const unsigned key = static_cast<unsigned>(how) * 36 + static_cast<unsigned>(kind + 1) * 6 + static_cast<unsigned>(to + 1);
  static_assert(4 * 36 <= 64 * sizeof Recovery::listed / sizeof Recovery::listed[0], "a bit for every mend");
  if (r.mends == kMends || (r.listed[key / 64] & (1ull << (key % 64)))) return;
  r.listed[key / 64] |= 1ull << (key % 64);
  r.mend[r.mends++] = {how, kind, to, placed, whole};
}

// Whether the kinds of `partial` come in `order` in the same sequence.
bool Keeps(const unsigned char* partial, int n, const unsigned char order[5]) {
  int j = 0;
  for (int i = 0; i < 5 && j < n; ++i) j += order[i] == partial[j];
  return j == n;
}

// The order a mend's puzzles are weighed against: the file's, or else the
// last puzzle it stored; null before it stored one.
const unsigned char* Reference(const Recovery& r, int i) {
  return r.havePattern ? r.pattern : r.haveRef[i] ? r.ref[i] : nullptr;
}

// Mend i's collection empty, for the next puzzle.
void StartAnew(Recovery& r, int i) {
  r.have[i] = 0;
  r.lines[i] = 0;
  r.taken[i] = 0;
  r.carried[i] = false;
}

// A puzzle a mend's collection completes: its lines taken since the error
// count as in order when it keeps the order of the file, or else of the
// last puzzle stored. Where neither is known, the first puzzle sets it, and
// counts when it keeps the order of the lines collected before the error.
void Completed(Recovery& r, int i) {
  const unsigned char* ref = Reference(r, i);
  if (ref ? std::memcmp(r.order[i], ref, 5) == 0 : r.carried[i] || Keeps(r.partial, r.partialLines, r.order[i])) {
    r.score[i] += kInOrder * r.taken[i];
  }
  if (!r.havePattern) {
    std::memcpy(r.ref[i], r.order[i], 5);
    r.haveRef[i] = true;
  }
  StartAnew(r, i);
}

// The next line of a mend's collection, of kind `k`; `held` for a line
// after the error, which weighs. A kind the collection has is an error
// under that mend, and begins the next puzzle.
void Take(Recovery& r, int i, int k, bool held) {
  const unsigned bit = 1u << k;
  if (r.have[i] & bit) {
    r.score[i] -= kErrorCost;
    StartAnew(r, i);
  }
  r.have[i] = static_cast<unsigned char>(r.have[i] | bit);
  r.order[i][r.lines[i]++] = static_cast<unsigned char>(k);
  r.taken[i] += held;
  if (r.lines[i] == 5) Completed(r, i);
}

void Gap(Recovery& r, int i) {
  if (r.lines[i] == 0) ++r.ends[i];
  else r.inside[i] = true;
}

// Whether line text `cells` as a row of kind `kind` would draw a corner warning.
bool Cornered(int kind, const char* cells) {
  unsigned char cell;
  return UnmarkedCorner(0, kind, reinterpret_cast<const unsigned char*>(cells), cell) != 0;
}

// What the texts say of mend i, before any line after the error: a
// reading that makes a mistake more of a line costs what an error does; one
// that brings a corner warning, or takes one away, a little.
int Prior(const Recovery& r, int i, const Collection& c, const ErrorLine& e, bool twinBefore) {
  const Mend& m = r.mend[i];
  int score = 0;
  if (m.how == MendKind::kCloseFirst) score -= kErrorCost * (4 - c.lines);  // each line more than one left out
  const char* const read = m.whole ? e.text : e.text + 1;
  if (m.how == MendKind::kTake && m.placed) {
    if (Cornered(m.kind, read)) score -= kTidy;
    // A row's text, its blank cells written '*', read as a category.
    if (m.kind == static_cast<int>(kCategoryRow) && std::memchr(read, '*', m.whole ? e.length : e.length - 1)) {
      score -= kErrorCost;
    }
  }
  const bool keeps = m.how == MendKind::kCloseFirst || m.how == MendKind::kRekind;  // the line as its own kind
  if (keeps && e.fits && Cornered(m.kind, e.text + 1)) score -= kTidy;
  // A category collected that holds '*' is a row's text, unless the mend reads it as a row.
  const unsigned char* category = c.record + kRowSize * kCategoryRow;
  if (c.linecheck[kCategoryRow] && !c.damaged && std::memchr(category, '*', kCategoryMax) &&
      !(m.how == MendKind::kRekind && m.kind == static_cast<int>(kCategoryRow))) {
    score -= kErrorCost;
  }
  if (m.how == MendKind::kRekind) {
    // The earlier line's text must fit the kind it is read as.
    if (!FitsKind(m.to, c.kindLength[m.kind])) score -= kErrorCost;
    if (e.cornered & (1u << m.kind)) {
      score += kTidy;
      if (m.to == 0 || m.to == static_cast<int>(kBoardRows) - 1) score -= kTidy;
    }
  }
  // A line the same as the one before it of its kind is one written twice,
  // not one of another kind; nor is that one.
  if (twinBefore && m.how != MendKind::kDrop) score -= kErrorCost;
  return score;
}

// Mend i's collection once the mend is made.
void Start(Recovery& r, int i, const Collection& c, const ErrorLine& e, bool twinBefore) {
  const Mend& m = r.mend[i];
  r.have[i] = static_cast<unsigned char>(Have(c));
  std::memcpy(r.order[i], c.order, sizeof c.order);
  r.lines[i] = c.lines;
  r.score[i] = Prior(r, i, c, e, twinBefore);
  r.ends[i] = 0;
  r.inside[i] = false;
  r.haveRef[i] = false;
  r.carried[i] = c.lines > 0;
  r.taken[i] = 0;
  if (m.how == MendKind::kCloseFirst) StartAnew(r, i);
  if (e.afterGap && c.lines > 0) Gap(r, i);
  switch (m.how) {
    case MendKind::kDrop: break;
    case MendKind::kTake:
    case MendKind::kCloseFirst: Take(r, i, m.kind, false); break;
    case MendKind::kRekind:
      for (int j = 0; j < r.lines[i]; ++j) {
        if (r.order[i][j] == m.kind) r.order[i][j] = static_cast<unsigned char>(m.to);
      }
      r.have[i] = static_cast<unsigned char>((r.have[i] & ~(1u << m.kind)) | (1u << m.to));
      Take(r, i, m.kind, false);
      break;
  }
}

int Standing(const Recovery& r, int i) {
  return r.score[i] + (r.gapsSeparate && !r.inside[i] ? kAtGap * r.ends[i] : 0);
}

// Whether every mend's collection is the same, so that no line to come can
// change how they stand.
bool Settled(const Recovery& r) {
  for (int i = 1; i < r.mends; ++i) {
    if (r.have[i] != r.have[0] || r.lines[i] != r.lines[0] || r.taken[i] != r.taken[0] ||
        r.carried[i] != r.carried[0] || r.inside[i] != r.inside[0] ||
        std::memcmp(r.order[i], r.order[0], static_cast<std::size_t>(r.lines[0])) != 0) {
      return false;
    }
    if (!r.havePattern && (r.haveRef[i] != r.haveRef[0] || std::memcmp(r.ref[i], r.ref[0], 5) != 0)) return false;
  }
  return true;
}

}  // namespace

// Whether the line in error is the same, as stored, as the earlier line of
// its kind in `c`: one written twice.
bool TwinBefore(const Recovery& r, const Collection& c, bool fits) {
  const int kind = r.errorKind;
  if (!fits || kind < 0 || !c.linecheck[kind] || c.damaged) return false;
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
  r.listed[0] = r.listed[1] = r.listed[2] = 0;
  r.havePattern = pattern != nullptr;
  if (pattern) std::memcpy(r.pattern, pattern, sizeof r.pattern);
  std::memcpy(r.partial, c.order, sizeof r.partial);
  r.partialLines = c.lines;
  r.gapsSeparate = line.gapsSeparate;
  r.errorLine = line.line;
  r.errorLead = line.lead;
  r.errorLength = line.length;
  r.errorKind = line.kind;
  std::memset(r.errorText, 0, sizeof r.errorText);
  std::memcpy(r.errorText, line.text, line.length < sizeof r.errorText - 16 ? line.length : sizeof r.errorText - 16);
  r.twinAfterWeighed = line.kind < 0 || !line.fits;
  // The mends read the copy, which has its 16 readable bytes.
  ErrorLine e = line;
  e.text = r.errorText;
  const bool twinBefore = TwinBefore(r, c, e.fits);
  const unsigned have = Have(c);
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
      else if (fitWhole & (1u << k)) Add(r, MendKind::kTake, k, -1, true, true);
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
    Add(r, MendKind::kCloseFirst, e.kind, -1, e.fits);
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
      for (int i = 0; i < r.mends; ++i) Start(r, i, c, e, twinBefore);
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
  for (int i = 0; i < r.mends; ++i) Start(r, i, c, e, twinBefore);
  return Settled(r);
}

bool Weigh(Recovery& r, const Held& h) {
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
        const MendKind how = r.mend[i].how;
        const bool kept = how == MendKind::kCloseFirst || how == MendKind::kRekind;
        if (!kept || !(r.have[i] & (1u << h.kind))) r.score[i] -= kErrorCost;
      }
    }
  }
  for (int i = 0; i < r.mends; ++i) {
    if (h.gap) Gap(r, i);
    else if (!h.error) Take(r, i, h.kind, true);
    // A line in error weighs the same for every mend: it stands for its
    // kind where the collection lacks that, and is otherwise left out.
    else if (h.kind >= 0 && !(r.have[i] & (1u << h.kind))) Take(r, i, h.kind, true);
  }
  r.errors += h.error;
  return r.held == kLookahead || r.errors == kErrorsHeld || Settled(r);
}

Mend ChooseMend(Recovery& r, bool atEnd) {
  int best = 0;
  for (int i = 0; i < r.mends; ++i) {
    if (atEnd) {
      if (r.lines[i] == 0) r.score[i] += kNoneLeft;
    } else if (const unsigned char* ref = Reference(r, i)) {
      // A puzzle under way counts as far as it keeps the order, so that no
      // mend gains by storing its puzzles a line sooner.
      if (std::memcmp(r.order[i], ref, static_cast<std::size_t>(r.lines[i])) == 0) r.score[i] += kInOrder * r.taken[i];
    }
    const int standing = Standing(r, i), bestStanding = Standing(r, best);
    if (standing > bestStanding) best = i;
  }
  r.active = false;
  return r.mend[best];
}

}  // namespace velmo
