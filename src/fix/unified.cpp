#include "fix/unified.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmo {

namespace {

constexpr std::size_t kContext = 3;
// How far apart the lines where two files meet again are looked for; past
// it, the rest of both is one change.
constexpr std::size_t kReach = 1024;

struct Line {
  std::size_t start;
  std::size_t length;  // its line feed included, where it has one
};

std::vector<Line> Lines(const std::string& s) {
  std::vector<Line> lines;
  for (std::size_t at = 0; at < s.size();) {
    const void* lf = std::memchr(s.data() + at, '\n', s.size() - at);
    const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - s.data()) + 1 : s.size();
    lines.push_back({at, end - at});
    at = end;
  }
  return lines;
}

// Lines [a0, a1) of the one replaced by lines [b0, b1) of the other.
struct Change {
  std::size_t a0, a1, b0, b1;
};

struct Sides {
  const std::string& a;
  const std::string& b;
  const std::vector<Line>& la;
  const std::vector<Line>& lb;
  bool Same(std::size_t i, std::size_t j) const {
    return la[i].length == lb[j].length &&
           std::memcmp(a.data() + la[i].start, b.data() + lb[j].start, la[i].length) == 0;
  }
};

// The changes, found by walking both files: where they part, the nearest
// pair of equal lines after it joins them again. Fixes change few lines
// apart from each other, so the search is short; any pairing gives a diff
// that patch applies, the nearest the smallest.
std::vector<Change> Changes(const Sides& s) {
  std::vector<Change> changes;
  const std::size_t n = s.la.size(), m = s.lb.size();
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && s.Same(i, j)) {
      ++i, ++j;
      continue;
    }
    std::size_t x = n - i, y = m - j;  // to the ends, where no lines meet again
    bool met = false;
    for (std::size_t d = 1; !met && d < (n - i) + (m - j) && d <= kReach; ++d) {
      for (std::size_t dx = 0; dx <= d && !met; ++dx) {
        const std::size_t dy = d - dx;
        if (i + dx < n && j + dy < m && s.Same(i + dx, j + dy)) {
          x = dx, y = dy;
          met = true;
        }
      }
    }
    changes.push_back({i, i + x, j, j + y});
    i += x, j += y;
  }
  return changes;
}

void PutRange(std::FILE* out, std::size_t first, std::size_t count) {
  // A range of no lines names the line before it.
  std::fprintf(out, "%zu", count == 0 ? first : first + 1);
  if (count != 1) std::fprintf(out, ",%zu", count);
}

void PutLine(std::FILE* out, char mark, const std::string& s, const Line& l) {
  std::fputc(mark, out);
  std::fwrite(s.data() + l.start, 1, l.length, out);
  if (l.length == 0 || s[l.start + l.length - 1] != '\n') std::fputs("\n\\ No newline at end of file\n", out);
}

// A header's name as diff -u writes it: a name with a blank, a quote, a
// backslash or a control byte in double quotes, with C's escapes, which
// patch reads back; any other name as it is.
void PutName(std::FILE* out, const char* name) {
  bool quoted = false;
  for (const char* c = name; *c && !quoted; ++c) {
    const unsigned char b = static_cast<unsigned char>(*c);
    quoted = b <= ' ' || b == '"' || b == '\\' || b == 0x7F;
  }
  if (!quoted) {
    std::fputs(name, out);
    return;
  }
  static constexpr char kEscapes[] = "\aa\bb\tt\nn\vv\ff\rr\"\"\\\\";
  std::fputc('"', out);
  for (const char* c = name; *c; ++c) {
    const unsigned char b = static_cast<unsigned char>(*c);
    const char* e = b == 0 ? nullptr : std::strchr(kEscapes, b);
    if (e && (e - kEscapes) % 2 == 0) {
      std::fprintf(out, "\\%c", e[1]);
    } else if (b < ' ' || b == 0x7F) {
      std::fprintf(out, "\\%03o", b);
    } else {
      std::fputc(b, out);
    }
  }
  std::fputc('"', out);
}

}  // namespace

void WriteUnifiedDiff(std::FILE* out, const char* name, const std::string& before, const std::string& after) {
  const std::vector<Line> la = Lines(before), lb = Lines(after);
  const Sides s{before, after, la, lb};
  const std::vector<Change> changes = Changes(s);
  if (changes.empty()) return;
  std::fputs("--- ", out);
  PutName(out, name);
  std::fputs("\n+++ ", out);
  PutName(out, name);
  std::fputc('\n', out);
  for (std::size_t c = 0; c < changes.size();) {
    // Changes whose contexts meet are one hunk.
    std::size_t last = c;
    while (last + 1 < changes.size() && changes[last + 1].a0 - changes[last].a1 <= 2 * kContext) ++last;
    const Change& first = changes[c];
    const Change& end = changes[last];
    const std::size_t before0 = first.a0 > kContext ? first.a0 - kContext : 0;
    const std::size_t lead = first.a0 - before0;
    const std::size_t trail = std::min(kContext, la.size() - end.a1);
    std::fputs("@@ -", out);
    PutRange(out, before0, end.a1 + trail - before0);
    std::fputs(" +", out);
    PutRange(out, first.b0 - lead, end.b1 + trail - (first.b0 - lead));
    std::fputs(" @@\n", out);
    std::size_t i = before0;
    for (std::size_t k = c; k <= last; ++k) {
      const Change& ch = changes[k];
      for (; i < ch.a0; ++i) PutLine(out, ' ', before, la[i]);
      for (std::size_t a = ch.a0; a < ch.a1; ++a) PutLine(out, '-', before, la[a]);
      for (std::size_t b = ch.b0; b < ch.b1; ++b) PutLine(out, '+', after, lb[b]);
      i = ch.a1;
    }
    for (; i < end.a1 + trail; ++i) PutLine(out, ' ', before, la[i]);
    c = last + 1;
  }
}

}  // namespace velmo
