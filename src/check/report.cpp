/*
 * Writes the check's diagnostics as text, JSON or SARIF. Say, SayFixed and SayAt build a Place and
 * pass it to Tell, which may attach the repairs found for the line and hands on to ReportList;
 * that counts the diagnostic, passes its fixes to the reporter's callback and writes it in the
 * reporter's form. Text is gathered in a Pieces buffer and drained at the end of the diagnostic,
 * or earlier where it fills or its charset changes. StartLog and EndLog open and close SARIF
 * output, and EndReport closes JSON.
 */
#include "check/report.h"

#include "check/repairpass.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "charset/charset.h"
#include "cli/digits.h"
#include "check/columns.h"
#include "cli/names.h"
#include "check/machine.h"
#include "os/console.h"

namespace velmo {

namespace {

constexpr const char* kBold = "\033[1m";
constexpr const char* kReset = "\033[0m";

const char* Name(Severity s) {
  switch (s) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  return "";
}

const char* Colour(Severity s) {
  switch (s) {
    case Severity::kError: return "\033[1;31m";
    case Severity::kWarning: return "\033[1;35m";
    case Severity::kNote: return "\033[1;36m";
  }
  return "";
}

// One diagnostic is put together here and written at once: a stdio call
// for each piece cost more than the rest of the check on sources of many errors.
// Where they go to a console as characters, they go in whole characters,
// the name's in UTF-8 and the rest in the source's encoding.
struct Pieces {
  std::FILE* out;
  bool characters;
  Charset charset;
  std::size_t n;
  char bytes[1024];
};

// Empties the buffer whatever it ends on, so it suits the end of a text or a change of charset;
// DrainWhole is for a place inside a text.
void Drain(Pieces& p) {
  if (p.characters) PutText(p.out, p.bytes, p.n, p.charset);
  else std::fwrite(p.bytes, 1, p.n, p.out);
  p.n = 0;
}

// Drain with room made mid-text: a character cut short waits for its end.
void DrainWhole(Pieces& p) {
  // Plain bytes can be cut anywhere, so holding back matters only for UTF-8 shown as characters.
  // The bytes held back move to the front, so p.n may be above 0 afterwards.
  if (!p.characters || p.charset != Charset::kUtf8) return Drain(p);
  const std::size_t whole = WholeUtf8(p.bytes, p.n);
  PutText(p.out, p.bytes, whole, p.charset);
  std::memmove(p.bytes, p.bytes + whole, p.n - whole);
  p.n -= whole;
}

// The buffer holds text of one charset at a time: what was put under the old one must be written
// before the field changes. Where bytes go out as they are, the charset plays no part and nothing
// is drained.
void Turn(Pieces& p, Charset charset) {
  if (p.characters && p.charset != charset) Drain(p);
  p.charset = charset;
}

// The slow path of Put. With 1000 bytes held, a text of 100 does not fit in 1024, so the buffer is
// drained and the text copied in. A text of 2000 does not fit even then: what DrainWhole held back
// goes out first, to keep the order, and the text is written directly.
[[gnu::noinline]] void PutLong(Pieces& p, const char* text, std::size_t length) {
  DrainWhole(p);
  if (p.n + length > sizeof p.bytes) {
    Drain(p);
    if (p.characters) PutText(p.out, text, length, p.charset);
    else std::fwrite(text, 1, length, p.out);
    return;
  }
  std::memcpy(p.bytes + p.n, text, length);
  p.n += length;
}

inline void Put(Pieces& p, const char* text, std::size_t length) {
  if (p.n + length > sizeof p.bytes) return PutLong(p, text, length);
  std::memcpy(p.bytes + p.n, text, length);
  p.n += length;
}

inline void Put(Pieces& p, const char* text) { Put(p, text, std::strlen(text)); }

inline void Put(Pieces& p, char c) {
  if (p.n == sizeof p.bytes) DrainWhole(p);
  p.bytes[p.n++] = c;
}

// The digits are laid down against the end of the array, so the number runs from the returned
// pointer to that end and needs no terminator.
void PutNumber(Pieces& p, unsigned long value) {
  char digits[kDigitsRoom];
  const char* const at = Decimal(digits + sizeof digits, value);
  Put(p, at, static_cast<std::size_t>(digits + sizeof digits - at));
}

void PutHex(Pieces& p, unsigned value) {
  char digits[kDigitsRoom];
  const char* const at = Hex(digits + sizeof digits, value);
  Put(p, at, static_cast<std::size_t>(digits + sizeof digits - at));
}

// Each byte is escaped by itself into a scratch array, and EscapeByte's result is the length to
// put.
void PutName(Pieces& p, const char* name) {
  for (const char* c = name; *c; ++c) {
    char escaped[kEscapedByteMax];
    Put(p, escaped, EscapeByte(static_cast<unsigned char>(*c), NameUse::kMessage, escaped));
  }
}

// The length of the conversion at `f`, just after its '%', of those the
// diagnostics use, which PutConversions writes; 0 for another. The format
// attributes on Say and SayAt keep the arguments' types those they read.
std::size_t Conversion(const char* f) {
  switch (f[0]) {
    case 's': case 'd': case 'u': case 'c': case '%': return 1;
    case 'l': case 'z': return f[1] == 'u' ? 2 : 0;
    case '0': return f[1] == '2' && f[2] == 'X' ? 3 : 0;
    case '.': return f[1] == '*' && f[2] == 's' ? 3 : 0;
    default: return 0;
  }
}

// Run over the whole format before an argument is read, as arguments taken from a va_list cannot
// be put back for printf. Stepping over the '%' and its conversion together keeps the second '%'
// of "%%" from being taken for the start of another.
bool Supported(const char* format) {
  for (const char* f = std::strchr(format, '%'); f; f = std::strchr(f, '%')) {
    const std::size_t n = Conversion(f + 1);
    if (n == 0) return false;
    f += 1 + n;
  }
  return true;
}

// The format must have passed Supported: each case reads exactly the arguments of its conversion,
// and one misread would shift all that follow.
void PutConversions(Pieces& p, const char* format, std::va_list args) {
  for (const char* f = format;;) {
    const char* const mark = std::strchr(f, '%');
    if (!mark) {
      Put(p, f);
      return;
    }
    Put(p, f, static_cast<std::size_t>(mark - f));
    f = mark + 1;
    const std::size_t n = Conversion(f);
    switch (f[0]) {
      case 's': {
        const char* text = va_arg(args, const char*);
        Put(p, text ? text : "(null)");
        break;
      }
      case 'd': {
        const int v = va_arg(args, int);
        if (v < 0) Put(p, '-');
        // Negated as unsigned long, since the least int has no positive int: for -5, 0 less the
        // converted value wraps round to 5.
        PutNumber(p, v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v));
        break;
      }
      case 'u': PutNumber(p, va_arg(args, unsigned)); break;
      // A char passed through "..." arrives as an int, so it must be read as one.
      case 'c': Put(p, static_cast<char>(va_arg(args, int))); break;
      case 'l': PutNumber(p, va_arg(args, unsigned long)); break;
      case 'z': PutNumber(p, va_arg(args, std::size_t)); break;
      case '0': PutHex(p, va_arg(args, unsigned)); break;
      case '.': {
        // A negative precision is none, as printf takes it.
        const int most = va_arg(args, int);
        const char* text = va_arg(args, const char*);
        // The precision is tested before the byte is read, so with one given the text needs no
        // terminating null: a precision of 3 on "abcdef" puts "abc" and reads no further.
        std::size_t length = 0;
        while ((most < 0 || static_cast<long>(length) < most) && text[length]) ++length;
        Put(p, text, length);
        break;
      }
      default: Put(p, '%'); break;
    }
    f += n;
  }
}

void PutMessage(Pieces& p, const char* format, std::va_list args) {
  if (Supported(format)) {
    PutConversions(p, format, args);
  } else {
    // The fallback writes past the buffer, so the pieces held must go out first or they would
    // appear after the message.
    Drain(p);
    if (!p.characters) {
      std::vfprintf(p.out, format, args);
      return;
    }
    char text[sizeof p.bytes];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    // vsnprintf returns the length the whole message would have, which may exceed the array;
    // strlen gives what was really stored.
    if (n > 0) PutText(p.out, text, std::strlen(text), p.charset);
  }
}

// The line under its number, control bytes shown as '?' so that they cannot
// move the terminal's cursor, and the caret under the column.
void ShowLine(Pieces& p, const Reporter& r, const Place& at) {
  Put(p, ' ');
  char number[16];
  const int width = std::snprintf(number, sizeof number, "%5lu", at.line) + 1;
  Put(p, number);
  Put(p, " | ");
  Turn(p, at.utf8 ? Charset::kUtf8 : Charset::kWindows1252);
  for (std::size_t i = 0; i < at.length; ++i) {
    const auto c = static_cast<unsigned char>(at.text[i]);
    // Bytes from 0x80 up pass unchanged, as they may be parts of a UTF-8 character or Windows-1252
    // letters.
    Put(p, c == '\t' || (c >= 0x20 && c != 0x7F) ? static_cast<char>(c) : '?');
  }
  Put(p, '\n');
  for (int k = 0; k < width; ++k) Put(p, ' ');
  Put(p, " | ");
  // Under each character before the column as many blanks as it takes on
  // the screen, its tabs as tabs: the caret under the column the diagnostic gives.
  const std::size_t column = DisplayColumn(at.text, at.length, at.column, at.utf8);
  // `shown` is the screen column, from 1, that the next character would take, and i + 2 is the
  // byte column after byte i. Where each byte takes one screen column, a caret for column 4 gets
  // three blanks as `shown` goes 1, 2, 3, 4. A tab is put once, however many columns it spans.
  std::size_t shown = 1;
  for (std::size_t i = 0; i < at.length && shown < column; ++i) {
    const std::size_t next = DisplayColumn(at.text, at.length, i + 2, at.utf8);
    if (at.text[i] == '\t') {
      Put(p, '\t');
    } else {
      for (std::size_t k = shown; k < next; ++k) Put(p, ' ');
    }
    shown = next;
  }
  if (r.colour) Put(p, "\033[1;32m");
  Put(p, '^');
  if (r.colour) Put(p, kReset);
  Put(p, '\n');
}

}  // namespace

void ReportList(Reporter& r, const Place& given, Severity severity, const char* format, std::va_list args) {
  Place at = given;
  // Copies, since the caller's fixes are const and may be a repair table's entries: a refusal
  // lowers the applicability for this report alone. at.fix may point into this array, so it must
  // not be kept beyond the call.
  Fix demoted[kTies];
  if (at.fix && r.refused) {
    const int n = at.fixes < kTies ? at.fixes : kTies;
    for (int k = 0; k < n; ++k) {
      demoted[k] = at.fix[k];
      if (demoted[k].applicability == Applicability::kMachineApplicable && r.refused(r.refusedContext, demoted[k])) {
        demoted[k].applicability = Applicability::kMaybeIncorrect;
      }
    }
    at.fix = demoted;
    at.fixes = n;
  }
  // Counts and fixes are dealt with before the test of r.out, so a reporter without output still
  // gets both. The callback sees the fixes after any demotion, and those without edits are left
  // out.
  if (severity == Severity::kError) ++r.errors;
  if (severity == Severity::kWarning) ++r.warnings;
  for (int k = 0; at.fix && k < at.fixes; ++k) {
    if (at.fix[k].edits > 0 && r.onFix) r.onFix(r.fixContext, at.fix[k]);
  }
  if (!r.out) return;
  if (r.form != Form::kText) {
    // A message for these forms is cut at 2047 bytes. This path returns, so `args` is read once,
    // here or by PutMessage.
    char message[2048];
    std::vsnprintf(message, sizeof message, format, args);
    if (r.form == Form::kJson) WriteJson(r, at, severity, message);
    else WriteSarif(r, at, severity, message);
    return;
  }
  Pieces p;
  p.out = r.out;
  p.characters = ShowsCharacters(r.out);
  p.charset = Charset::kUtf8;
  p.n = 0;
  if (r.colour) Put(p, kBold);
  PutName(p, at.file);
  Turn(p, at.utf8 ? Charset::kUtf8 : Charset::kWindows1252);
  Put(p, ':');
  PutNumber(p, at.line);
  Put(p, ':');
  // Column 0 means the whole line: the heading goes from the line number straight to the severity,
  // and no source line is shown.
  if (at.column > 0) {
    // The given column counts bytes, so it becomes a screen column only where the line's text is
    // at hand; otherwise it is printed as it came.
    PutNumber(p, at.text ? DisplayColumn(at.text, at.length, at.column, at.utf8) : at.column);
    Put(p, ':');
  }
  Put(p, ' ');
  if (r.colour) Put(p, Colour(severity));
  Put(p, Name(severity));
  Put(p, ':');
  if (r.colour) Put(p, kReset);
  Put(p, ' ');
  PutMessage(p, format, args);
  Put(p, '\n');
  if (r.caret && at.text && at.column > 0) ShowLine(p, r, at);
  Drain(p);
}

void EndReport(Reporter& r) {
  if (r.out && r.form == Form::kJson) CloseJson(r);
}

void StartLog(Reporter& r) {
  if (r.out && r.form == Form::kSarif) StartSarif(r.out);
}

void EndLog(Reporter& r) {
  if (r.out && r.form == Form::kSarif) EndSarif(r.out);
}

namespace {

// Goes to ReportList directly, not through Tell, so a note neither calls v.before nor looks for
// repairs.
void Note(Reporter& r, const Place& at, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  ReportList(r, at, Severity::kNote, format, args);
  va_end(args);
}

// Whether the line being said is one that the only repair of the line
// before joins to it, a wrap's rest: part of that line's mistake.
bool JoinedBefore(Voice& v, unsigned long line) {
  if (!v.repairsOf || line < 2 || v.offset == kNoOffset) return false;
  const Repaired* before = v.repairsOf(v.repairContext, line - 1);
  if (!before || before->fixes != 1 || before->fix[0].applicability != Applicability::kMachineApplicable) return false;
  const Fix& f = before->fix[0];
  for (int k = 0; k < f.edits; ++k) {
    // Looks for an edit of at most two bytes, the size of a line break, that starts before this
    // line and reaches its beginning. With the line at offset 120 after a CR LF, an edit from 118
    // to 120 matches; one from 100 to 120 is too long to be just the break.
    if (f.edit[k].start < v.offset && f.edit[k].end >= v.offset && f.edit[k].end - f.edit[k].start <= 2) return true;
  }
  return false;
}

void Tell(Voice& v, const Place& given, Severity severity, const char* format, std::va_list args) {
  if (v.before) v.before(v.context);
  // The error is dropped entirely: not counted, and not taken as the first error. The lines must
  // agree because JoinedBefore compares with v.offset, which belongs to the voice's current line.
  if (severity == Severity::kError && given.column > 0 && given.line == v.line && JoinedBefore(v, given.line)) return;
  Place at = given;
  // An error that offers no fix of its own offers the repairs of its line.
  Repaired* repaired = nullptr;
  if ((severity == Severity::kError || (severity == Severity::kWarning && at.column == 0)) && v.repairsOf) {
    repaired = v.repairsOf(v.repairContext, at.line);
    // A warning of the line offers only the repair of a puzzle the file ends inside.
    if (repaired && severity == Severity::kWarning && !repaired->atEnd) repaired = nullptr;
    // Marked even where the repairs are not offered below, because the error carries its own fix
    // or an earlier one offered them.
    if (repaired) repaired->said = true;
    // Repairs are offered once per line. An error with edits of its own keeps them and leaves the
    // repairs unoffered, so a later error of the same line can still bring them.
    if (repaired && (repaired->offered || (at.fix && at.fix->edits > 0))) repaired = nullptr;
    if (repaired) {
      repaired->offered = true;
      at.fix = repaired->fix;
      at.fixes = repaired->fixes;
    }
  }
  ReportList(*v.reporter, at, severity, format, args);
  // Said only with the diagnostic that offers the repairs, so it is not repeated for further
  // errors of the line. Column 0 and no text keep it free of a caret.
  if (repaired && repaired->note[0]) {
    const Place note{v.file, at.line, 0, nullptr, 0, v.utf8};
    Note(*v.reporter, note, "the least-cost repairs tie: %s", repaired->note);
  }
  if (repaired && repaired->changes) {
    const Place note{v.file, repaired->changes, 0, nullptr, 0, v.utf8};
    Note(*v.reporter, note, "the repair joins line %lu with line %lu: the puzzle VelmoDB stores with line %lu changes",
         repaired->changes, at.line, repaired->changes);
  }
  if (severity == Severity::kError && v.firstError == 0) v.firstError = at.line;
}

}  // namespace

// The line's text goes along only with a column, since without one there is nowhere to put a
// caret.
void Say(Voice& v, Severity severity, std::size_t column, const char* format, ...) {
  const Place at{v.file, v.line, column, column > 0 ? v.shown : nullptr, v.shownLength, v.utf8};
  std::va_list args;
  va_start(args, format);
  Tell(v, at, severity, format, args);
  va_end(args);
}

void SayFixed(Voice& v, const Fix& fix, Severity severity, std::size_t column, const char* format, ...) {
  const Place at{v.file, v.line, column, column > 0 ? v.shown : nullptr, v.shownLength, v.utf8, &fix};
  std::va_list args;
  va_start(args, format);
  Tell(v, at, severity, format, args);
  va_end(args);
}

// The line may be another than the voice's current one, so no text is given and no caret is drawn.
void SayAt(Voice& v, unsigned long line, std::size_t column, Severity severity, const char* format, ...) {
  if (column > 0 && v.indents) {
    for (const Indents::Indent& i : v.indents->indent) {
      // Maps a byte column past the indent to the one reported, i.column standing for the first
      // byte after it. With bytes 3 and column 9, column 4 becomes 9 and column 5 becomes 10; a
      // column within the indent stays as it is.
      if (i.line == line && column > i.bytes) column = i.column + (column - i.bytes - 1);
    }
  }
  const Place at{v.file, line, column, nullptr, 0, v.utf8};
  std::va_list args;
  va_start(args, format);
  Tell(v, at, severity, format, args);
  va_end(args);
}

// Bit k of the mask stands for kind k + 1: bits 1, 2 and 4 give "kinds 2, 3 and 5", bit 2 alone
// gives "kind 3", and an empty mask just "kinds". `out` needs 23 bytes for all five with the
// terminating null.
const char* KindsText(unsigned mask, char* out) {
  int kinds[5];
  int n = 0;
  for (int k = 0; k < 5; ++k) {
    if (mask & (1u << k)) kinds[n++] = k + 1;
  }
  char* at = out + std::sprintf(out, n == 1 ? "kind" : "kinds");
  for (int i = 0; i < n; ++i) {
    at += std::sprintf(at, "%s%d", i == 0 ? " " : i == n - 1 ? " and " : ", ", kinds[i]);
  }
  return out;
}

}  // namespace velmo
