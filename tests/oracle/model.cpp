/*
 * Puts a source's bytes together with some of its mistakes still in place, and finds a line of one
 * such build in another. Build gives each line an id, the written line's index or a negative
 * number for an edit's line, so it keeps that id whichever edits are active. MapLine looks the id
 * up in the other build and, if it is gone there, goes through the edit that replaced or added it.
 */
#include "model.h"

namespace oracle {

namespace {

std::string Utf16(const std::string& bytes, bool little, bool mark) {
  // The file's bytes are taken as Windows-1252, as the author wrote them.
  static const unsigned short kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                           0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  std::string out;
  const auto put = [&](unsigned code) {
    const char lo = static_cast<char>(code & 0xFF), hi = static_cast<char>(code >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  };
  if (mark) put(0xFEFF);
  // Bytes 0x80 to 0x9F go through the table and the rest keep their value: 0x80 becomes 0x20AC,
  // stored as AC 20 when little.
  for (unsigned char c : bytes) put(c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
  return out;
}

}  // namespace

Built Build(const Source& s, const std::vector<bool>& active) {
  Built b;
  b.editLine.assign(s.edits.size(), 0);
  Whole whole = Whole::kNone;
  std::size_t e = 0;
  for (std::size_t i = 0; i < s.lines.size();) {
    // Undone edits are passed over so that their written lines are output as they were; whole ones
    // only set the recoding.
    while (e < s.edits.size() && (s.edits[e].whole != Whole::kNone || !active[e]) && s.edits[e].at <= i) {
      if (s.edits[e].whole != Whole::kNone && active[e]) {
        whole = s.edits[e].whole;
        b.editLine[e] = 1;
      }
      ++e;
    }
    if (e < s.edits.size() && s.edits[e].at == i) {
      const Edit& edit = s.edits[e];
      // An edit without replacement lines gets the number of the line after the cut, which may be
      // one past the end.
      b.editLine[e] = b.id.size() + 1;
      for (std::size_t k = 0; k < edit.lines.size(); ++k) {
        b.bytes += edit.lines[k].text + edit.lines[k].end;
        b.id.push_back(EditLineId(e, k));
      }
      // A count of 0 makes the edit an insertion: i stays, and written line i follows it.
      i += edit.count;
      ++e;
      continue;
    }
    b.bytes += s.lines[i].text + "\n";
    b.id.push_back(static_cast<long>(i));
    ++i;
  }
  for (; e < s.edits.size(); ++e) {
    if (s.edits[e].whole != Whole::kNone && active[e]) {
      whole = s.edits[e].whole;
      b.editLine[e] = 1;
    } else if (active[e]) {
      // An edit at the very end: lines added after the last written one.
      const Edit& edit = s.edits[e];
      b.editLine[e] = b.id.size() + 1;
      for (std::size_t k = 0; k < edit.lines.size(); ++k) {
        b.bytes += edit.lines[k].text + edit.lines[k].end;
        b.id.push_back(EditLineId(e, k));
      }
    }
  }
  // Recoding comes last, so ids and line numbers are those of the text before it.
  switch (whole) {
    case Whole::kNone: break;
    case Whole::kUtf16Le: b.bytes = Utf16(b.bytes, true, false); break;
    case Whole::kUtf16Be: b.bytes = Utf16(b.bytes, false, false); break;
    case Whole::kUtf16LeMark: b.bytes = Utf16(b.bytes, true, true); break;
    case Whole::kUtf16BeMark: b.bytes = Utf16(b.bytes, false, true); break;
  }
  return b;
}

namespace {

unsigned long Find(const Built& b, long id) {
  for (std::size_t n = 0; n < b.id.size(); ++n) {
    if (b.id[n] == id) return n + 1;
  }
  return 0;
}

// The edit whose range holds written line i, or the edits' count.
std::size_t Holding(const Source& s, std::size_t i) {
  for (std::size_t e = 0; e < s.edits.size(); ++e) {
    const Edit& edit = s.edits[e];
    if (edit.whole == Whole::kNone && i >= edit.at && i < edit.at + edit.count) return e;
  }
  return s.edits.size();
}

}  // namespace

unsigned long MapLine(const Source& s, const Built& from, unsigned long line, const Built& to) {
  if (line == 0 || line > from.id.size()) return 0;
  const long id = from.id[line - 1];
  if (const unsigned long same = Find(to, id)) return same;
  if (id >= 0) {
    const std::size_t e = Holding(s, static_cast<std::size_t>(id));
    if (e == s.edits.size() || to.editLine[e] == 0) return 0;
    for (std::size_t k = 0; k < s.edits[e].lines.size(); ++k) {
      if (s.edits[e].lines[k].origin == id) return Find(to, EditLineId(e, k));
    }
    // No replacement line has this one as its origin, so the edit's first line stands in for it.
    return to.editLine[e] <= to.id.size() ? to.editLine[e] : 0;
  }
  const long n = -1 - id;
  const std::size_t e = static_cast<std::size_t>(n / kPerEdit), k = static_cast<std::size_t>(n % kPerEdit);
  const long origin = s.edits[e].lines[k].origin;
  return origin >= 0 ? Find(to, origin) : 0;
}

}  // namespace oracle
