#include "families.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace oracle {

namespace {

std::size_t Pick(Rng& rng, std::size_t n) { return static_cast<std::size_t>(rng() % n); }
bool Chance(Rng& rng, unsigned in) { return rng() % in == 0; }

const char* const kCategories[] = {"Animals", "Food", "Places", "Famous people", "Movies", "Sayings", "Sports", "Things"};
// Written in Windows-1252, as VelmoDB and the handheld take them.
const char* const kAccented[] = {"Caf\xE9s", "St\xE4""dte", "Ni\xF1os", "Gar\xE7ons", "Stra\xDF""en", "Sm\xF8rrebr\xF8""d", "Br\xFC""cken", "\xC5ngar"};

struct PackOptions {
  int fewest = 2, most = 20;
  bool accents = false;   // letters beyond ASCII on the board and in the category
  int oneOrder = -1;      // 1 one order of kinds, 0 each puzzle its own, -1 either
  int gaps = -1;          // 0 none, 1 between puzzles, 2 anywhere, 3 between and sometimes inside
};

// The five lines of puzzle p, in kind order; every row names its puzzle so
// that no two puzzles are the same.
std::vector<std::string> PuzzleLines(Rng& rng, int p, bool accents) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "P%05d", p);
  const std::string t = tag;
  std::string fill2 = "bbbbbbbb", fill3 = "ccccccc";
  std::string category = kCategories[Pick(rng, 8)];
  if (accents) {
    static const char* const kRows[] = {"Caf\xE9*Ol\xE9", "M\xFC""de*Fu\xDF", "Ni\xF1o*Gar", "\xC5r*S\xF8*No"};
    if (Chance(rng, 2)) fill2 = kRows[Pick(rng, 4)];
    if (Chance(rng, 2)) category = kAccented[Pick(rng, 8)];
  }
  return {"1*" + t + "aaaaaa*", "2" + t + fill2, "3" + t + fill3 + "*", "4*" + t + "dddddd*", "5" + category};
}

Source Pack(Rng& rng, const PackOptions& o = {}) {
  Source s;
  s.puzzles = o.fewest + static_cast<int>(Pick(rng, static_cast<std::size_t>(o.most - o.fewest + 1)));
  s.oneOrder = o.oneOrder < 0 ? Chance(rng, 2) : o.oneOrder == 1;
  const int gaps = o.gaps < 0 ? static_cast<int>(Pick(rng, 4)) : o.gaps;
  s.gapsBetween = gaps == 1 || gaps == 3;
  int order[5] = {0, 1, 2, 3, 4};
  if (!s.oneOrder || Chance(rng, 3)) std::shuffle(order, order + 5, rng);
  const auto gap = [&] { return Written{Chance(rng, 2) ? "" : "// note", -1, -1}; };
  if (gaps == 1 && Chance(rng, 2)) s.lines.push_back({"// the pack", -1, -1});
  for (int p = 0; p < s.puzzles; ++p) {
    if (!s.oneOrder) std::shuffle(order, order + 5, rng);
    const std::vector<std::string> lines = PuzzleLines(rng, p, o.accents);
    if (p > 0 && s.gapsBetween) s.lines.push_back(gap());
    for (int i = 0; i < 5; ++i) {
      if (i > 0 && (gaps == 2 || gaps == 3) && Pick(rng, gaps == 2 ? 5 : 12) == 0) s.lines.push_back(gap());
      s.lines.push_back({lines[static_cast<std::size_t>(order[i])], p, order[i]});
    }
  }
  return s;
}

// The written lines of puzzle p, in file order.
std::vector<std::size_t> LinesOf(const Source& s, int p) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].puzzle == p) out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> PuzzleLineIndexes(const Source& s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].puzzle >= 0) out.push_back(i);
  }
  return out;
}

// Whether lines [at, at + count), or for no count an insertion before
// line at, meet an edit made; insertions at one place do not.
bool Overlaps(const Source& s, std::size_t at, std::size_t count) {
  for (const Edit& e : s.edits) {
    if (e.whole != Whole::kNone || (count == 0 && e.count == 0)) continue;
    if (count == 0 ? e.at < at && at < e.at + e.count
                   : e.count == 0 ? at < e.at && e.at < at + count : at < e.at + e.count && e.at < at + count) {
      return true;
    }
  }
  return false;
}

// Adds an edit unless it overlaps one made; edits are kept in line order.
bool Add(Source& s, Edit e) {
  if (e.whole == Whole::kNone && Overlaps(s, e.at, e.count)) return false;
  s.edits.push_back(std::move(e));
  std::stable_sort(s.edits.begin(), s.edits.end(), [](const Edit& a, const Edit& b) {
    if ((a.whole != Whole::kNone) != (b.whole != Whole::kNone)) return a.whole != Whole::kNone;
    return a.at < b.at || (a.at == b.at && a.count < b.count);
  });
  return true;
}

// Written line i typed as `text`.
Edit Replace(std::size_t i, const std::string& text, int allowed = 1) {
  return Edit{i, 1, {Put{text, static_cast<long>(i)}}, Whole::kNone, allowed, false};
}

// A line left out of a puzzle other than `spare`: VelmoDB pairs the lines
// after it with those of the next puzzle.
void LineLeftOut(Rng& rng, Source& s, int spare) {
  for (int tries = 0; tries < 8; ++tries) {
    const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles)));
    if (p == spare) continue;
    const std::vector<std::size_t> lines = LinesOf(s, p);
    if (Add(s, Edit{lines[Pick(rng, 5)], 1, {}, Whole::kNone, 1, true})) return;
  }
}

// Half the sources also have a line left out elsewhere, which sets
// VelmoDB pairing out of step and the pairing warnings speaking.
void MaybeLeftOut(Rng& rng, Source& s, int spare) {
  if (Chance(rng, 2)) LineLeftOut(rng, s, spare);
}

// A puzzle line at random.
std::size_t AnyLine(Rng& rng, const Source& s) {
  const std::vector<std::size_t> all = PuzzleLineIndexes(s);
  return all[Pick(rng, all.size())];
}

std::string Cells(const std::string& line) { return line.substr(1); }

// --- the families ---

Source Indent(Rng& rng) {
  Source s = Pack(rng);
  static const char* const kIndents[] = {" ", "  ", "    ", "\t", "\t\t", " \t", "\t  "};
  const int n = 1 + static_cast<int>(Pick(rng, 3));
  for (int m = 0; m < n; ++m) {
    const std::size_t i = AnyLine(rng, s);
    std::string text = kIndents[Pick(rng, 7)] + s.lines[i].text;
    int allowed = 0;
    if (Chance(rng, 3)) {
      // A slip on the indented line too, so that where it points matters.
      const std::size_t digit = text.find_first_not_of(" \t");
      switch (Pick(rng, 4)) {
        case 0: text.insert(digit + 1, " "); break;  // a space after the digit, as in a list
        case 1: text.insert(digit + 1, "\t"); break;
        case 2: text.erase(digit + 3, 1); break;
        default: text.insert(digit + 4, "x"); break;
      }
      allowed = 1;
    }
    Add(s, Replace(i, text, allowed));
  }
  MaybeLeftOut(rng, s, -1);
  return s;
}

Source Trailing(Rng& rng) {
  Source s = Pack(rng);
  static const char* const kTrails[] = {" ", "   ", "\t", " \t ", "  \t"};
  const int n = 1 + static_cast<int>(Pick(rng, 3));
  for (int m = 0; m < n; ++m) {
    const std::size_t i = AnyLine(rng, s);
    std::string text = s.lines[i].text;
    int allowed = 0;
    switch (Pick(rng, 4)) {
      case 0:
        if (s.lines[i].kind == 2) {
          // The blank last cell typed as a space, which trimming eats.
          text.back() = ' ';
          allowed = 1;
        }
        break;
      case 1:
        if (s.lines[i].kind < 4) {
          text += "x";  // a cell too many, then the blanks
          allowed = 1;
        }
        break;
      default: break;
    }
    Add(s, Replace(i, text + kTrails[Pick(rng, 5)], allowed));
  }
  MaybeLeftOut(rng, s, -1);
  return s;
}

Source Wrapped(Rng& rng) {
  Source s = Pack(rng);
  const std::size_t i = AnyLine(rng, s);
  const std::string& text = s.lines[i].text;
  const std::size_t cut = 2 + Pick(rng, text.size() - 2);
  std::string rest = text.substr(cut);
  if (Chance(rng, 3)) rest = "  " + rest;
  Edit e{i, 1, {Put{text.substr(0, cut), static_cast<long>(i)}, Put{rest, -1}}, Whole::kNone, 2, false};
  Add(s, e);
  MaybeLeftOut(rng, s, s.lines[i].puzzle);
  return s;
}

Source Joined(Rng& rng) {
  Source s = Pack(rng);
  const std::vector<std::size_t> all = PuzzleLineIndexes(s);
  const std::size_t n = Pick(rng, all.size() - 1);
  const std::size_t i = all[n], j = all[n + 1];
  static const char* const kSeps[] = {"", " ", "  ", "\t"};
  // The two lines and what stood between them become one line.
  Edit e{i, j - i + 1, {Put{s.lines[i].text + kSeps[Pick(rng, 4)] + s.lines[j].text, static_cast<long>(i)}}, Whole::kNone, 1, false};
  Add(s, e);
  MaybeLeftOut(rng, s, s.lines[i].puzzle);
  return s;
}

// Word processors: a no-break space, curly quotes, dashes, an ellipsis.
Source WordProcessor(Rng& rng) {
  Source s = Pack(rng);
  const bool utf8 = !Chance(rng, 3);
  const auto in = [&](const char* u8, const char* cp) { return std::string(utf8 ? u8 : cp); };
  const int n = 1 + static_cast<int>(Pick(rng, 3));
  for (int m = 0; m < n; ++m) {
    const std::size_t i = AnyLine(rng, s);
    Written& w = s.lines[i];
    if (std::any_of(s.edits.begin(), s.edits.end(), [&](const Edit& e) { return e.at == i; })) continue;
    std::string meant = w.text, typed = w.text;
    int allowed = 1;
    switch (Pick(rng, 5)) {
      case 0:  // indented by a no-break space
        typed = in("\xC2\xA0", "\xA0") + meant;
        break;
      case 1:  // a quote
        if (w.kind == 4) {
          meant = "5'" + Cells(meant).substr(0, 10) + "'";
          typed = "5" + in("\xE2\x80\x9C", "\x93") + Cells(w.text).substr(0, 10) + in("\xE2\x80\x9D", "\x94");
        } else {
          meant[10] = '\'';
          typed = meant.substr(0, 10) + in("\xE2\x80\x99", "\x92") + meant.substr(11);
        }
        break;
      case 2:  // a dash
        if (w.kind == 4) {
          meant = "5A-" + Cells(meant).substr(0, 9);
          typed = "5A" + in("\xE2\x80\x93", "\x96") + Cells(w.text).substr(0, 9);
        } else {
          meant[9] = '-';
          typed = meant.substr(0, 9) + in("\xE2\x80\x94", "\x97") + meant.substr(10);
        }
        break;
      case 3:  // a space a no-break space
        if (w.kind == 4) {
          meant = "5Famous people";
          typed = "5Famous" + in("\xC2\xA0", "\xA0") + "people";
        } else {
          meant[9] = ' ';
          typed = meant.substr(0, 9) + in("\xC2\xA0", "\xA0") + meant.substr(10);
        }
        break;
      default:  // an ellipsis
        if (w.kind == 4) {
          meant = "5" + Cells(meant).substr(0, 8) + "...";
          typed = "5" + Cells(w.text).substr(0, 8) + in("\xE2\x80\xA6", "\x85");
        } else {
          meant = meant.substr(0, 9) + "..." + meant.substr(12);
          typed = meant.substr(0, 9) + in("\xE2\x80\xA6", "\x85") + meant.substr(12);
        }
        break;
    }
    if (!utf8 && typed == meant) allowed = 0;
    w.text = meant;
    Add(s, Replace(i, typed, allowed));
  }
  MaybeLeftOut(rng, s, -1);
  return s;
}

// A line typed with a character that looks like its kind digit.
Source LookAlike(Rng& rng) {
  Source s = Pack(rng);
  const std::size_t i = AnyLine(rng, s);
  const Written& w = s.lines[i];
  std::string typed;
  switch (Pick(rng, 4)) {
    case 0: typed = w.kind == 0 ? "l" + Cells(w.text) : "\xEF\xBC" + std::string(1, static_cast<char>('\x91' + w.kind)) + Cells(w.text); break;
    case 1: typed = (w.kind == 0 ? "I" : std::string("\xEF\xBC") + static_cast<char>('\x91' + w.kind)) + Cells(w.text); break;
    case 2: typed = "\xC2\xA0" + w.text; break;
    default: typed = "\xA0" + w.text; break;
  }
  Add(s, Replace(i, typed));
  MaybeLeftOut(rng, s, w.puzzle);
  return s;
}

// The bytes of the characters the packs use in another encoding.
std::string Recode(const std::string& text, int encoding) {
  //                     é     ü     ö     ä     ß     ñ     ç     å     ø     É     Å
  static const unsigned char kFrom[] = {0xE9, 0xFC, 0xF6, 0xE4, 0xDF, 0xF1, 0xE7, 0xE5, 0xF8, 0xC9, 0xC5};
  static const unsigned char kLatin2[] = {0xE9, 0xFC, 0xF6, 0xE4, 0xDF, '?', 0xE7, '?', '?', 0xC9, '?'};
  static const unsigned char kDos[] = {0x82, 0x81, 0x94, 0x84, 0xE1, 0xA4, 0x87, 0x86, 0x9B, 0x90, 0x8F};
  static const unsigned char kMac[] = {0x8E, 0x9F, 0x9A, 0x8A, 0xA7, 0x96, 0x8D, 0x8C, 0xBF, 0x83, 0x81};
  std::string out;
  for (unsigned char c : text) {
    const unsigned char* at = std::find(kFrom, kFrom + 11, c);
    if (c < 0x80 || at == kFrom + 11) {
      out += static_cast<char>(c);
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(at - kFrom);
    switch (encoding) {
      case 0: out += static_cast<char>(0xC0 | c >> 6); out += static_cast<char>(0x80 | (c & 0x3F)); break;
      case 1: out += static_cast<char>(kLatin2[k]); break;
      case 2: out += static_cast<char>(kDos[k]); break;
      default: out += static_cast<char>(kMac[k]); break;
    }
  }
  return out;
}

// Saved as UTF-8 (most often), ISO-8859-2, a DOS code page or Mac Roman:
// every line with a letter beyond ASCII is a mistake of its own.
Source Encoding(Rng& rng) {
  PackOptions o;
  o.accents = true;
  Source s = Pack(rng, o);
  const int encoding = Chance(rng, 2) ? 0 : static_cast<int>(Pick(rng, 4));
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const std::string typed = Recode(s.lines[i].text, encoding);
    if (typed != s.lines[i].text) Add(s, Replace(i, typed));
  }
  MaybeLeftOut(rng, s, -1);
  return s;
}

Source Utf16(Rng& rng) {
  Source s = Pack(rng);
  static const Whole kForms[] = {Whole::kUtf16Le, Whole::kUtf16Be, Whole::kUtf16LeMark, Whole::kUtf16BeMark};
  Add(s, Edit{0, 0, {}, kForms[Pick(rng, 4)], 1, false});
  return s;
}

// Line ends: CR LF on some lines and LF on others, a lone CR that ends a
// line only to an old Mac, a CR left inside a line.
Source CarriageReturns(Rng& rng) {
  Source s = Pack(rng);
  if (Chance(rng, 2)) {
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
      if (Chance(rng, 2)) Add(s, Edit{i, 1, {Put{s.lines[i].text + "\r", static_cast<long>(i)}}, Whole::kNone, 0, false});
    }
  }
  const int n = 1 + static_cast<int>(Pick(rng, 2));
  for (int m = 0; m < n; ++m) {
    const std::size_t i = Pick(rng, s.lines.size() - 1);
    if (Chance(rng, 4)) {
      const std::size_t j = AnyLine(rng, s);
      std::string text = s.lines[j].text;
      text.insert(1 + Pick(rng, text.size()), "\r");
      Add(s, Replace(j, text));
    } else {
      Add(s, Edit{i, 2, {Put{s.lines[i].text + "\r" + s.lines[i + 1].text, static_cast<long>(i)}}, Whole::kNone, 1, false});
    }
  }
  return s;
}

Source Swapped(Rng& rng) {
  Source s = Pack(rng);
  const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles - 1)));
  std::vector<std::size_t> a = LinesOf(s, p), b = LinesOf(s, p + 1);
  std::size_t i, j;
  bool across = !Chance(rng, 3);
  if (across) {
    i = a[Pick(rng, 5)];
    do j = b[Pick(rng, 5)];
    while (s.lines[j].kind == s.lines[i].kind);
  } else {
    i = a[Pick(rng, 4)];
    j = a[4];
  }
  Edit e{i, j - i + 1, {}, Whole::kNone, across ? 1 : 0, across};
  for (std::size_t k = i; k <= j; ++k) {
    const std::size_t from = k == i ? j : k == j ? i : k;
    e.lines.push_back(Put{s.lines[from].text, static_cast<long>(from)});
  }
  Add(s, e);
  MaybeLeftOut(rng, s, -1);
  return s;
}

Source Pasted(Rng& rng) {
  Source s = Pack(rng);
  const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles)));
  const std::vector<std::size_t> lines = LinesOf(s, p);
  Edit e{0, 0, {}, Whole::kNone, 1, true};
  for (std::size_t i : lines) e.lines.push_back(Put{s.lines[i].text, static_cast<long>(i)});
  switch (Pick(rng, 3)) {
    case 0: e.at = lines[4] + 1; break;  // twice, one after the other
    case 1: {                           // again later
      const int q = p + 1 + static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles - p)));
      e.at = q >= s.puzzles ? s.lines.size() : LinesOf(s, q)[0];
      break;
    }
    default: {  // inside another puzzle
      const int q = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles)));
      e.at = LinesOf(s, q)[1 + Pick(rng, 4)];
      break;
    }
  }
  Add(s, e);
  MaybeLeftOut(rng, s, p);
  return s;
}

// One puzzle written in another order than the pack's: the category moved
// to its front, or its lines shuffled. VelmoDB takes any order.
Source Reordered(Rng& rng, bool shuffle) {
  PackOptions o;
  o.oneOrder = 1;
  Source s = Pack(rng, o);
  const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles)));
  const std::vector<std::size_t> lines = LinesOf(s, p);
  std::vector<std::size_t> order(lines);
  if (shuffle) {
    while (order == lines) std::shuffle(order.begin(), order.end(), rng);
  } else {
    const auto category = std::find_if(order.begin(), order.end(), [&](std::size_t i) { return s.lines[i].kind == 4; });
    if (category == order.begin()) std::rotate(order.begin(), order.begin() + 1, order.end());
    else std::rotate(order.begin(), category, category + 1);
  }
  // The lines move; the blank and comment lines among them stay.
  Edit e{lines[0], lines[4] - lines[0] + 1, {}, Whole::kNone, 0, false};
  std::size_t next = 0;
  for (std::size_t k = lines[0]; k <= lines[4]; ++k) {
    const std::size_t from = s.lines[k].puzzle == p ? order[next++] : k;
    e.lines.push_back(Put{s.lines[from].text, static_cast<long>(from)});
  }
  Add(s, e);
  if (!Chance(rng, 3)) LineLeftOut(rng, s, p);
  return s;
}

Source CategoryFirst(Rng& rng) { return Reordered(rng, false); }
Source Shuffled(Rng& rng) { return Reordered(rng, true); }

Source NoFinalLineFeed(Rng& rng) {
  Source s = Pack(rng);
  std::string last = s.lines.back().text;
  switch (Pick(rng, 4)) {
    case 0: s.lines.push_back({Chance(rng, 2) ? "" : "// end", -1, -1}); last = s.lines.back().text; break;
    case 1:
      if (s.lines.back().kind < 4) last += "x";  // and too long besides
      break;
    default: break;
  }
  const std::size_t i = s.lines.size() - 1;
  // The line ignored, and the puzzle it leaves incomplete.
  Edit e{i, 1, {Put{last, static_cast<long>(i), ""}}, Whole::kNone, s.lines[i].puzzle >= 0 ? 2 : 1, false};
  Add(s, e);
  MaybeLeftOut(rng, s, s.puzzles - 1);
  return s;
}

Source TrailingComment(Rng& rng) {
  Source s = Pack(rng);
  static const char* const kComments[] = {" // hard one", "  // from Ann", "\t// check", "//x", " # note", " -- easy"};
  const std::size_t i = AnyLine(rng, s);
  Add(s, Replace(i, s.lines[i].text + kComments[Pick(rng, 6)]));
  MaybeLeftOut(rng, s, s.lines[i].puzzle);
  return s;
}

// The mistakes of every day, at the first or last line or next to a gap.
Source Edges(Rng& rng) {
  PackOptions o;
  o.gaps = 1 + static_cast<int>(Pick(rng, 3));
  Source s = Pack(rng, o);
  const std::vector<std::size_t> all = PuzzleLineIndexes(s);
  std::vector<std::size_t> places{all.front(), all.back()};
  for (std::size_t n = 0; n < all.size(); ++n) {
    const std::size_t i = all[n];
    if ((i > 0 && s.lines[i - 1].puzzle < 0) || (i + 1 < s.lines.size() && s.lines[i + 1].puzzle < 0)) places.push_back(i);
  }
  const int n = 1 + static_cast<int>(Pick(rng, 2));
  for (int m = 0; m < n; ++m) {
    const std::size_t i = m == 0 ? places[Pick(rng, 2)] : places[Pick(rng, places.size())];
    const Written& w = s.lines[i];
    std::string text = w.text;
    Edit e = Replace(i, text);
    switch (Pick(rng, 7)) {
      case 0: if (w.kind < 4) e.lines[0].text.erase(3, 1); else e.lines[0].text += " and more"; break;
      case 1: if (w.kind < 4) e.lines[0].text.insert(3, "x"); else e.lines[0].text.erase(0, 1); break;
      case 2: e.lines[0].text[0] = static_cast<char>('1' + (w.kind + 1 + static_cast<int>(Pick(rng, 4))) % 5); break;
      case 3: e = Edit{i, 1, {}, Whole::kNone, 1, true}; break;
      case 4: e = Edit{i, 0, {Put{text, static_cast<long>(i)}}, Whole::kNone, 1, true}; break;
      case 5: e = Edit{i, 0, {Put{Chance(rng, 2) ? "Puzzles for March" : "More to come", -1}}, Whole::kNone, 1, false}; break;
      default: e.lines[0].text[0] = "06789"[Pick(rng, 5)]; break;
    }
    Add(s, e);
  }
  return s;
}

// A title written as a category above the puzzles.
Source TitleAsCategory(Rng& rng) {
  Source s = Pack(rng);
  Add(s, Edit{0, 0, {Put{"5Animals", -1}, Put{"", -1}}, Whole::kNone, 1, false});
  return s;
}

// The mistakes of the earlier instrument, 0 to 4 of them at once, in packs
// of up to 30 puzzles: a short or long row or category, a kind typed as
// another or as a digit of no kind, a line left out or written twice, a
// stray line, a category without its 5, a byte-order mark, a heading.
Source Mixed(Rng& rng) {
  PackOptions o;
  o.most = 30;
  Source s = Pack(rng, o);
  const int mistakes = Chance(rng, 4) ? 0 : Chance(rng, 3) ? 2 + static_cast<int>(Pick(rng, 3)) : 1;
  for (int m = 0, tries = 0; m < mistakes && tries < 40; ++tries) {
    const std::size_t i = AnyLine(rng, s);
    const Written& w = s.lines[i];
    Edit e = Replace(i, w.text);
    std::string& t = e.lines[0].text;
    switch (Pick(rng, 10)) {
      case 0: if (w.kind < 4) t.erase(1 + Pick(rng, 14), 1); else t += " and more"; break;
      case 1: if (w.kind < 4) t.insert(1 + Pick(rng, 14), "x"); else t += " and more"; break;
      case 2: t[0] = static_cast<char>('1' + (w.kind + 1 + static_cast<int>(Pick(rng, 4))) % 5); break;
      case 3: e = Edit{i, 1, {}, Whole::kNone, 1, true}; break;
      case 4: e = Edit{i, 0, {Put{w.text, static_cast<long>(i)}}, Whole::kNone, 1, true}; break;
      case 5: e = Edit{i, 0, {Put{Chance(rng, 2) ? "Puzzles for March" : "More to come", -1}}, Whole::kNone, 1, false}; break;
      case 6: if (w.kind == 4) t.erase(0, 1); else t[0] = static_cast<char>('6' + Pick(rng, 4)); break;
      case 7: t[0] = "06789"[Pick(rng, 5)]; break;
      case 8:
        if (std::any_of(s.edits.begin(), s.edits.end(), [](const Edit& x) { return x.at == 0; })) continue;
        e = Replace(0, "\xEF\xBB\xBF" + s.lines[0].text);
        break;
      default:
        if (std::any_of(s.edits.begin(), s.edits.end(), [](const Edit& x) { return x.at == 0; })) continue;
        e = Edit{0, 0, {Put{"5th set of puzzles: animals", -1}}, Whole::kNone, 1, false};
        break;
    }
    if (Add(s, e)) ++m;
  }
  return s;
}

}  // namespace

const Family kFamilies[] = {
    {"indent", "spaces or a tab before the kind digit", Indent},
    {"trailing", "trailing blanks", Trailing},
    {"wrapped", "a row wrapped onto two lines", Wrapped},
    {"joined", "two lines joined into one", Joined},
    {"wordproc", "word-processor characters, UTF-8 or Windows-1252", WordProcessor},
    {"lookalike", "a kind digit typed as a look-alike", LookAlike},
    {"encoding", "saved in another encoding", Encoding},
    {"utf16", "saved as UTF-16", Utf16},
    {"cr", "mixed and lone carriage returns", CarriageReturns},
    {"swapped", "two lines swapped within or across puzzles", Swapped},
    {"pasted", "a puzzle pasted twice or inside another", Pasted},
    {"catfront", "the category moved to the front", CategoryFirst},
    {"shuffled", "a shuffled puzzle", Shuffled},
    {"nofinal", "no final line feed", NoFinalLineFeed},
    {"comment", "a trailing comment on a puzzle line", TrailingComment},
    {"edges", "mistakes at the first and last lines and next to gaps", Edges},
    {"title", "5Animals, a blank line, then the puzzles", TitleAsCategory},
    {"mixed", "the earlier instrument's mistakes, 0 to 4 at once", Mixed},
};
const int kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

}  // namespace oracle
