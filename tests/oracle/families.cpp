/*
 * Builds sources with known mistakes for the oracle to judge. A maker starts from a clean pack,
 * draws the places and forms of its mistakes from the generator it is given, and records them
 * through Add as edits beside the pack's lines. An edit holds the lines it replaces, the text
 * typed instead, the diagnostics it may cost, and whether whole lines came, went or moved. Where
 * set, its undo names the kind of mistake --fix could take back. The table at the end ties makers
 * to family names. A family's sources share one generator, so one more draw changes the sources
 * after it.
 */
#include "families.h"

#include <algorithm>
#include <string>

#include "habits.h"
#include "pack.h"

namespace oracle {

namespace {

// --- the families ---

Source Indent(Rng& rng) {
  Source s = Pack(rng);
  // VelmoDB takes a line that is only indented as meant, so such an edit allows no diagnostic;
  // only the slip added further down raises the count to one.
  static const char* const kIndents[] = {" ", "  ", "    ", "\t", "\t\t", " \t", "\t  "};
  const int n = 1 + static_cast<int>(Pick(rng, 3));
  for (int m = 0; m < n; ++m) {
    const std::size_t i = AnyLine(rng, s);
    std::string text = kIndents[Pick(rng, 7)] + s.lines[i].text;
    int allowed = 0;
    if (Chance(rng, 3)) {
      // A slip on the indented line too, so that where it points matters.
      const std::size_t digit = text.find_first_not_of(" \t");
      // Offsets count from the digit, not from the start of the text, so the slip lands on the
      // same cell whatever the indent. With two tabs before it the digit is at 2, and the cell
      // erased is at 5.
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
    // Trailing blanks alone cost no diagnostic. The first two cases change the row's length as
    // well, so they allow one; on a line of a kind they do not fit, they fall back to plain
    // trailing blanks.
    switch (Pick(rng, 4)) {
      case 0:
        if (s.lines[i].kind == 2) {
          // The blank last cell typed as a space, which trimming eats.
          text.back() = ' ';
          allowed = 1;
        }
        break;
      case 1:
        // Rows only: a category may be shorter than its limit, so one more character need not be a
        // mistake there.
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
  // The cut falls from 2 to one less than the length, so the first part keeps its digit and at
  // least one cell, and the rest is never empty. A line of 16 characters is cut somewhere from 2
  // to 15.
  const std::size_t cut = 2 + Pick(rng, text.size() - 2);
  std::string rest = text.substr(cut);
  const bool indented = Chance(rng, 3);
  if (indented) rest = "  " + rest;
  // The first part still stands for line i, while the rest stands for no written line, hence its
  // -1. Two diagnostics are allowed, since both halves are wrong by themselves.
  Edit e{i, 1, {Put{text.substr(0, cut), static_cast<long>(i)}, Put{rest, -1}}, Whole::kNone, 2, false};
  // Only the plain split can be undone byte for byte: joining an indented rest would leave its two
  // blanks within the row.
  e.undo = indented ? Undo::kNone : Undo::kSplit;
  Add(s, e);
  MaybeLeftOut(rng, s, s.lines[i].puzzle);
  return s;
}

Source Joined(Rng& rng) {
  Source s = Pack(rng);
  const std::vector<std::size_t> all = PuzzleLineIndexes(s);
  // The last puzzle line is left out of the draw so that a next one exists. The pair may belong to
  // two puzzles, and blank or comment lines between them vanish in the join: with i at 4 and j at
  // 6 the edit replaces three lines.
  const std::size_t n = Pick(rng, all.size() - 1);
  const std::size_t i = all[n], j = all[n + 1];
  static const char* const kSeps[] = {"", " ", "  ", "\t"};
  const char* const sep = kSeps[Pick(rng, 4)];
  // The two lines and what stood between them become one line.
  Edit e{i, j - i + 1, {Put{s.lines[i].text + sep + s.lines[j].text, static_cast<long>(i)}}, Whole::kNone, 1, false};
  // Only where VelmoDB refuses the line so made does the file show the join.
  if (*sep == '\0' && j == i + 1 && !(s.lines[i].kind == 4 && e.lines[0].text.size() <= 15)) e.undo = Undo::kJoined;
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
    // A line is mistyped once at most. The text as meant is rewritten below, and an edit recorded
    // earlier for the same line would no longer match it. A skipped draw is not made up for, so a
    // source can have fewer than n mistakes.
    if (std::any_of(s.edits.begin(), s.edits.end(), [&](const Edit& e) { return e.at == i; })) continue;
    std::string meant = w.text, typed = w.text;
    int allowed = 1;
    switch (Pick(rng, 5)) {
      case 0:  // indented by a no-break space
        typed = in("\xC2\xA0", "\xA0") + meant;
        break;
      case 1:  // a quote
        // Categories are rebuilt from the digit and at most ten cells so that the meant text stays
        // within 15 characters: the digit, two quotes and ten cells make 13. Rows are changed in
        // place and keep their length.
        if (w.kind == 4) {
          meant = "5'" + Cells(meant).substr(0, 10) + "'";
          typed = "5" + in("\xE2\x80\x9C", "\x93") + Cells(w.text).substr(0, 10) + in("\xE2\x80\x9D", "\x94");
        } else {
          meant[10] = '\'';
          // Index 10 alone is replaced. In UTF-8 the quote takes three bytes, which makes the row
          // two bytes longer; as a single byte it leaves the length as it was.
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
          // Three dots become one character. In UTF-8 it is three bytes long, so the row keeps its
          // length in bytes though it has two characters fewer; as a single byte it leaves the row
          // two bytes short.
          typed = meant.substr(0, 9) + in("\xE2\x80\xA6", "\x85") + meant.substr(12);
        }
        break;
    }
    if (!utf8 && typed == meant) allowed = 0;
    // The pack now holds the line as meant and the edit holds it as typed, so the two differ by
    // the word processor's characters alone and not by the cells changed to make room for them.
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
    // Kinds count from 0, so the digit is '1' plus the kind. The full-width digits follow each
    // other in the last of their three UTF-8 bytes: kind 1, the digit 2, gives EF BC 92. Only the
    // digit 1 has letters that look like it.
    case 0: typed = w.kind == 0 ? "l" + Cells(w.text) : "\xEF\xBC" + std::string(1, static_cast<char>('\x91' + w.kind)) + Cells(w.text); break;
    case 1: typed = (w.kind == 0 ? "I" : std::string("\xEF\xBC") + static_cast<char>('\x91' + w.kind)) + Cells(w.text); break;
    case 2: typed = "\xC2\xA0" + w.text; break;
    default: typed = "\xA0" + w.text; break;
  }
  Edit e = Replace(i, typed);
  if (typed.size() > w.text.size()) e.undo = Undo::kBefore;  // a no-break space before the digit
  Add(s, e);
  MaybeLeftOut(rng, s, w.puzzle);
  return s;
}

// The bytes of the characters the packs use in another encoding.
std::string Recode(const std::string& text, int encoding) {
  //                     é     ü     ö     ä     ß     ñ     ç     å     ø     É     Å
  static const unsigned char kFrom[] = {0xE9, 0xFC, 0xF6, 0xE4, 0xDF, 0xF1, 0xE7, 0xE5, 0xF8, 0xC9, 0xC5};
  // The tables run parallel to kFrom: entry k is the same letter in each, so a letter added to one
  // must be added to all, and to the 11 in the search below. A question mark stands for a letter
  // the encoding lacks.
  static const unsigned char kLatin2[] = {0xE9, 0xFC, 0xF6, 0xE4, 0xDF, '?', 0xE7, '?', '?', 0xC9, '?'};
  static const unsigned char kDos[] = {0x82, 0x81, 0x94, 0x84, 0xE1, 0xA4, 0x87, 0x86, 0x9B, 0x90, 0x8F};
  static const unsigned char kMac[] = {0x8E, 0x9F, 0x9A, 0x8A, 0xA7, 0x96, 0x8D, 0x8C, 0xBF, 0x83, 0x81};
  std::string out;
  for (unsigned char c : text) {
    const unsigned char* at = std::find(kFrom, kFrom + 11, c);
    // ASCII, and bytes the table does not know, pass through unchanged.
    if (c < 0x80 || at == kFrom + 11) {
      out += static_cast<char>(c);
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(at - kFrom);
    switch (encoding) {
      // UTF-8 needs no table, since these bytes equal their code points. For E9 the upper two bits
      // give C3 and the lower six give A9.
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
    // Some letters have the same byte in both encodings, so a line can come out unchanged; it is
    // then no mistake and gets no edit. A line whose only such letter is E9 stays as it is in
    // ISO-8859-2.
    if (typed != s.lines[i].text) Add(s, Replace(i, typed));
  }
  MaybeLeftOut(rng, s, -1);
  return s;
}

Source Utf16(Rng& rng) {
  Source s = Pack(rng);
  static const Whole kForms[] = {Whole::kUtf16Le, Whole::kUtf16Be, Whole::kUtf16LeMark, Whole::kUtf16BeMark};
  // No line is replaced: the edit's Whole value recodes the file as one mistake, for which a
  // single diagnostic is enough however many lines there are.
  Add(s, Edit{0, 0, {}, kForms[Pick(rng, 4)], 1, false});
  return s;
}

// Line ends: CR LF on some lines and LF on others, a lone CR that ends a
// line only to an old Mac, a CR left inside a line.
Source CarriageReturns(Rng& rng) {
  Source s = Pack(rng);
  if (Chance(rng, 2)) {
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
      // A CR before the line feed is an ordinary line end to VelmoDB, so these edits allow no
      // diagnostic.
      if (Chance(rng, 2)) Add(s, Edit{i, 1, {Put{s.lines[i].text + "\r", static_cast<long>(i)}}, Whole::kNone, 0, false});
    }
  }
  const int n = 1 + static_cast<int>(Pick(rng, 2));
  for (int m = 0; m < n; ++m) {
    // The last line is left out of the draw because the join below needs line i + 1.
    const std::size_t i = Pick(rng, s.lines.size() - 1);
    if (Chance(rng, 4)) {
      const std::size_t j = AnyLine(rng, s);
      std::string text = s.lines[j].text;
      // The CR goes after the digit at the earliest and after the last character at the latest.
      text.insert(1 + Pick(rng, text.size()), "\r");
      Add(s, Replace(j, text));
    } else {
      Edit e{i, 2, {Put{s.lines[i].text + "\r" + s.lines[i + 1].text, static_cast<long>(i)}}, Whole::kNone, 1, false};
      // A blank line joined so changes nothing VelmoDB reads.
      if (!s.lines[i].text.empty() && !s.lines[i + 1].text.empty()) e.undo = Undo::kJoined;
      Add(s, e);
    }
  }
  return s;
}

Source Swapped(Rng& rng) {
  Source s = Pack(rng);
  // The last puzzle is never drawn, as p + 1 must exist; the pack needs at least two puzzles.
  const int p = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles - 1)));
  std::vector<std::size_t> a = LinesOf(s, p), b = LinesOf(s, p + 1);
  std::size_t i, j;
  bool across = !Chance(rng, 3);
  if (across) {
    i = a[Pick(rng, 5)];
    // The two lines must differ in kind. Two of the same kind exchanged would leave both puzzles
    // complete, and nothing in the file would show the swap. The loop ends because four of the
    // five lines are of another kind.
    do j = b[Pick(rng, 5)];
    while (s.lines[j].kind == s.lines[i].kind);
  } else {
    // Within one puzzle the last line changes places with one of the first four, so i stays below
    // j. VelmoDB takes any order, hence no diagnostic is allowed.
    i = a[Pick(rng, 4)];
    j = a[4];
  }
  Edit e{i, j - i + 1, {}, Whole::kNone, across ? 1 : 0, across};
  for (std::size_t k = i; k <= j; ++k) {
    // Only the ends trade places and what lies between is put back as it was: with i at 2 and j at
    // 6 the lines come out as 6, 3, 4, 5, 2. Each keeps the index it was written at.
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
  // The copies carry the indexes of their originals, so the judge still knows which puzzle each
  // was written in. Blank and comment lines among them are not copied.
  for (std::size_t i : lines) e.lines.push_back(Put{s.lines[i].text, static_cast<long>(i)});
  switch (Pick(rng, 3)) {
    case 0: e.at = lines[4] + 1; break;  // twice, one after the other
    case 1: {                           // again later
      // q runs from p + 1 to the number of puzzles, which stands for the end of the file. With 10
      // puzzles and p at 7, q is 8, 9 or 10, and 10 appends the copy.
      const int q = p + 1 + static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles - p)));
      e.at = q >= s.puzzles ? s.lines.size() : LinesOf(s, q)[0];
      break;
    }
    default: {  // inside another puzzle
      const int q = static_cast<int>(Pick(rng, static_cast<std::size_t>(s.puzzles)));
      // Drawing from the second to the fifth line leaves at least one line of q on each side of
      // the copy.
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
    // A category already in front goes to the back instead, since moving it to the front would
    // change nothing. Otherwise it comes first and the rows keep their order: kinds 0 1 2 3 4
    // become 4 0 1 2 3.
    if (category == order.begin()) std::rotate(order.begin(), order.begin() + 1, order.end());
    else std::rotate(order.begin(), category, category + 1);
  }
  // The lines move; the blank and comment lines among them stay.
  Edit e{lines[0], lines[4] - lines[0] + 1, {}, Whole::kNone, 0, false};
  std::size_t next = 0;
  for (std::size_t k = lines[0]; k <= lines[4]; ++k) {
    // The new order is used up only at lines of this puzzle, so a blank line that stood third
    // among them still stands third.
    const std::size_t from = s.lines[k].puzzle == p ? order[next++] : k;
    e.lines.push_back(Put{s.lines[from].text, static_cast<long>(from)});
  }
  Add(s, e);
  if (!Chance(rng, 3)) LineLeftOut(rng, s, p);
  return s;
}

// The table's makers take the generator alone, so these two fix the flag.
Source CategoryFirst(Rng& rng) { return Reordered(rng, false); }
Source Shuffled(Rng& rng) { return Reordered(rng, true); }

Source NoFinalLineFeed(Rng& rng) {
  Source s = Pack(rng);
  std::string last = s.lines.back().text;
  switch (Pick(rng, 4)) {
    // The added line belongs to no puzzle, so its lost line feed leaves no puzzle incomplete and
    // one diagnostic is enough.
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
  // The first and last puzzle lines must stay the first two entries, because the first mistake is
  // drawn from those two alone. A later one may fall at any place, next to a gap included.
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
      // Adding 1 to 4 to the kind, modulo 5, always gives another kind than the line's own. For a
      // category, kind 4, the sums 5 to 8 give the digits 1 to 4.
      case 2: e.lines[0].text[0] = static_cast<char>('1' + (w.kind + 1 + static_cast<int>(Pick(rng, 4))) % 5); break;
      case 3: e = Edit{i, 1, {}, Whole::kNone, 1, true}; break;
      case 4: e = Edit{i, 0, {Put{text, static_cast<long>(i)}}, Whole::kNone, 1, true}; e.undo = Undo::kInserted; break;
      case 5: e = Edit{i, 0, {Put{Chance(rng, 2) ? "Puzzles for March" : "More to come", -1}}, Whole::kNone, 1, false}; e.undo = Undo::kInserted; break;
      default: e.lines[0].text[0] = "06789"[Pick(rng, 5)]; break;
    }
    Add(s, e);
  }
  return s;
}

// A title written as a category above the puzzles.
Source TitleAsCategory(Rng& rng) {
  Source s = Pack(rng);
  // 5Animals has the form of a sound category, so the line itself passes; it is wrong only because
  // no puzzle's rows belong to it. Neither line comes from the pack, hence the -1 on both.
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
  // Only edits that Add accepts count towards the number wanted. The limit of 40 tries ends the
  // loop when draws keep being refused or skipped, so a source may have fewer mistakes than drawn.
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
      case 4: e = Edit{i, 0, {Put{w.text, static_cast<long>(i)}}, Whole::kNone, 1, true}; e.undo = Undo::kInserted; break;
      case 5: e = Edit{i, 0, {Put{Chance(rng, 2) ? "Puzzles for March" : "More to come", -1}}, Whole::kNone, 1, false}; e.undo = Undo::kInserted; break;
      case 6: if (w.kind == 4) t.erase(0, 1); else t[0] = static_cast<char>('6' + Pick(rng, 4)); break;
      case 7: t[0] = "06789"[Pick(rng, 5)]; break;
      case 8:
        if (std::any_of(s.edits.begin(), s.edits.end(), [](const Edit& x) { return x.at == 0; })) continue;
        e = Replace(0, "\xEF\xBB\xBF" + s.lines[0].text);
        e.undo = Undo::kBefore;
        break;
      default:
        if (std::any_of(s.edits.begin(), s.edits.end(), [](const Edit& x) { return x.at == 0; })) continue;
        // The heading begins with a 5 and so reads as a category, but its 27 characters are beyond
        // the 15 a category line may have.
        e = Edit{0, 0, {Put{"5th set of puzzles: animals", -1}}, Whole::kNone, 1, false};
        e.undo = Undo::kInserted;
        break;
    }
    if (Add(s, e)) ++m;
  }
  return s;
}

}  // namespace

// A family's place here is part of its seed, so a row put in the middle gives other sources to
// each family after it; new ones belong at the end. Names are matched by --family and --enforce,
// which reads commas and slashes as separators and "all" as every family.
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
    {"several", "2 to 6 independent mistakes in 20 to 300 puzzles", SeveralMistakes},
    {"reindent", "a block re-indented by an editor", Reindented},
    {"sorted", "two to four puzzles, or the whole file, sorted by an editor", Sorted},
    {"dedupe", "an editor's delete duplicate lines", Deduplicated},
    {"export", "saved from a spreadsheet as CSV or TSV, or copied from a web page", Exported},
    {"prefix", "list marks before the kind digit", ListPrefix},
    {"keyboard", "a French keyboard's digits, shift held, caps lock", Keyboard},
    {"control", "page breaks and control bytes", ControlBytes},
    {"missing", "a puzzle missing two or three lines", LinesMissing},
    {"joined3", "three to five lines joined by lone CRs or by nothing", ManyJoined},
};
const int kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

}  // namespace oracle
