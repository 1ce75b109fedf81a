/*
 * Keeps diagnostics in fixed-size buffers, each with a copy of its line, and says them later by
 * turning the Voice to that line and back. Corner warnings sit in an array, closed up as entries
 * are said or dropped; lines in error sit in a ring and leave it from the front only. When either
 * is full, its oldest entry is said to make room.
 */
#include "check/held.h"

#include <cstring>

#include "check/linechecks.h"

namespace velmo {

void SayCorners(HeldCorners& h, Voice& v, unsigned long before) {
  int kept = 0;
  for (int i = 0; i < h.count; ++i) {
    const Corner& k = h.corner[i];
    if (k.line >= before) {
      if (kept != i) h.corner[kept] = k;
      ++kept;
      continue;
    }
    const Reading was = TurnTo(v, k.line, k.shown, k.length);
    SayCorner(v, k.column, k.cell);
    TurnBack(v, was);
  }
  h.count = kept;
}

void HoldCorner(HeldCorners& h, Voice& v, std::size_t column, unsigned char cell) {
  // The bound is exclusive, hence the + 1, which frees at least one slot.
  if (h.count == HeldCorners::kHeld) SayCorners(h, v, h.corner[0].line + 1);
  Corner& k = h.corner[h.count++];
  k.line = v.line;
  k.column = column;
  k.cell = cell;
  k.length = v.shownLength < sizeof k.shown ? v.shownLength : sizeof k.shown;
  std::memcpy(k.shown, v.shown, k.length);
}

void DropCorner(HeldCorners& h, unsigned long line) {
  for (int i = 0; i < h.count; ++i) {
    if (h.corner[i].line != line) continue;
    for (int j = i + 1; j < h.count; ++j) h.corner[j - 1] = h.corner[j];
    --h.count;
    return;
  }
}

unsigned CorneredKinds(const HeldCorners& h, const Collection& c) {
  unsigned kinds = 0;
  for (int i = 0; i < h.count; ++i) {
    for (int k = 0; k < kKinds; ++k) {
      if (Has(c.kinds, k) && c.kinds.line[k] == h.corner[i].line) kinds |= 1u << k;
    }
  }
  return kinds;
}

void SayLineInError(Voice& v, std::size_t lead, const char* text, std::size_t length, int kind,
                    const unsigned char* linecheck, const Meant& m) {
  // What the text proves outranks the kind and length errors.
  if (m.proof != Proof::kNone) SayMeant(v, lead, text, length, m);
  else if (kind < 0) SayNotALineKind(v, lead, text);
  else SayWrongLength(v, lead, kind, length - 1, linecheck);
}

void HoldError(HeldErrors& h, Voice& v, std::size_t lead, const char* text, std::size_t length, int kind) {
  if (h.count == HeldErrors::kRoom) SayHeldError(h, v, h.line[h.first].line, nullptr, kNothingMeant);
  // With `first` 3 and `count` 2 the new entry goes to slot 1.
  HeldErrors::Line& l = h.line[(h.first + h.count++) % HeldErrors::kRoom];
  l.line = v.line;
  l.lead = lead;
  l.trimmed = length;
  l.kind = kind;
  l.first = text[0];
  l.length = v.shownLength < sizeof l.shown ? v.shownLength : sizeof l.shown;
  std::memcpy(l.shown, v.shown, l.length);
  // A copy cut short gets no file offset, so LineFix makes no fix from it.
  l.offset = l.length == v.shownLength ? v.offset : kNoOffset;
  l.returnAt = v.returnAt;
}

void SayHeldError(HeldErrors& h, Voice& v, unsigned long line, const unsigned char* linecheck, const Meant& m) {
  if (h.count == 0 || h.line[h.first].line != line) return;
  const HeldErrors::Line& l = h.line[h.first];
  h.first = (h.first + 1) % HeldErrors::kRoom;
  --h.count;
  const Reading was = TurnTo(v, l.line, l.shown, l.length, l.offset, l.returnAt);
  SayLineInError(v, l.lead, &l.first, l.trimmed, l.kind, linecheck, m);
  TurnBack(v, was);
}

}  // namespace velmo
