/*
 * Writes each diagnostic as JSON Lines or as a SARIF result. Both writers gather pieces through
 * the Put helpers in a buffer on the stack and drain it to the reporter's stream before they
 * return. JSON leaves each object open in its notes array, so that the notes that come next can
 * join it; the next diagnostic that isn't a note, or CloseJson, ends it. SARIF results are
 * complete when written, but must stand between StartSarif and EndSarif. The count in `results`
 * places the commas in both.
 */
#include "check/machine.h"

#include <cstdint>
#include <cstring>

#include "charset/charset.h"
#include "check/columns.h"
#include "cli/digits.h"
#include "cli/version.h"

namespace velmo {

namespace {

// A diagnostic is put together here and written at once.
struct Out {
  std::FILE* file;
  // How much of `bytes` is filled. It may reach the full 2048, so each Put tests for that before
  // it stores.
  std::size_t n;
  char bytes[2048];
};

void Drain(Out& o) {
  std::fwrite(o.bytes, 1, o.n, o.file);
  o.n = 0;
}

void Put(Out& o, char c) {
  if (o.n == sizeof o.bytes) Drain(o);
  o.bytes[o.n++] = c;
}

void Put(Out& o, const char* text, std::size_t length) {
  while (length > 0) {
    if (o.n == sizeof o.bytes) Drain(o);
    // A text longer than the room left is split: with 2040 bytes held, a text of 20 puts 8 here,
    // drains, then puts 12.
    const std::size_t room = sizeof o.bytes - o.n;
    const std::size_t n = length < room ? length : room;
    std::memcpy(o.bytes + o.n, text, n);
    o.n += n;
    text += n;
    length -= n;
  }
}

void Put(Out& o, const char* text) { Put(o, text, std::strlen(text)); }

// 64 bits wide: a file's offsets pass 4 GiB where unsigned long is 32 bits.
void PutNumber(Out& o, std::uint64_t value) {
  char digits[kDigitsRoom];
  char* at = digits + sizeof digits;
  // Digits are stored from the last to the first, so 305 goes in as 5, 0, 3 and reads forwards
  // from `at`. Testing after the first digit lets 0 come out as "0".
  do *--at = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  Put(o, at, static_cast<std::size_t>(digits + sizeof digits - at));
}

void PutEscape(Out& o, unsigned code) {
  static const char kHex[] = "0123456789abcdef";
  Put(o, "\\u00");
  Put(o, kHex[code >> 4 & 0xF]);
  Put(o, kHex[code & 0xF]);
}

// A JSON string. `exact`: every byte above 0x7F is the code point of its
// value, so the bytes come back as they are; else UTF-8 passes as the
// characters it holds, and only bytes that are not UTF-8 are so written.
void PutString(Out& o, const char* text, std::size_t length, bool exact) {
  Put(o, '"');
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < length;) {
    // A run of bytes that stand for themselves, at once.
    std::size_t plain = i;
    while (plain < length && u[plain] >= 0x20 && u[plain] < 0x7F && u[plain] != '"' && u[plain] != '\\') ++plain;
    if (plain > i) {
      Put(o, text + i, plain - i);
      i = plain;
      continue;
    }
    const unsigned char b = u[i];
    std::size_t size = 1;
    if (b == '"' || b == '\\') {
      Put(o, '\\');
      Put(o, static_cast<char>(b));
    } else if (b == '\n') {
      Put(o, "\\n");
    } else if (b == '\t') {
      Put(o, "\\t");
    } else if (b < 0x20 || b == 0x7F) {
      PutEscape(o, b);
    } else if (!exact && b >= 0x80 && DecodeUtf8(u + i, length - i, size) != kInvalidUtf8) {
      Put(o, text + i, size);
    } else {
      size = 1;
      PutEscape(o, b);
    }
    i += size;
  }
  Put(o, '"');
}

void PutString(Out& o, const char* text) { PutString(o, text, std::strlen(text), false); }

// The names serve as JSON severities, SARIF levels and SARIF rule ids, so they must match the ids
// StartSarif lists.
const char* SeverityName(Severity s) {
  switch (s) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  return "";
}

// The byte column after the character at `at.column`, in the line's text.
std::size_t NextByte(const Place& at) {
  std::size_t size = 1;
  // Columns count from 1, so the byte at `column` is text[column - 1]. A column past the line's
  // end has no byte to decode and counts as one byte wide.
  if (at.utf8 && at.column <= at.length) {
    const auto* u = reinterpret_cast<const unsigned char*>(at.text + at.column - 1);
    if (DecodeUtf8(u, at.length - (at.column - 1), size) == kInvalidUtf8) size = 1;
  }
  return at.column + size;
}

// The columns as the text output gives them: `column` the character's,
// `end` the one after it.
void Columns(const Place& at, std::size_t& column, std::size_t& end) {
  if (!at.text) {
    column = at.column;
    end = at.column + 1;
    return;
  }
  column = DisplayColumn(at.text, at.length, at.column, at.utf8);
  end = DisplayColumn(at.text, at.length, NextByte(at), at.utf8);
  // Keeps the range at least one column wide, even where the character takes no width on display.
  if (end <= column) end = column + 1;
}

}  // namespace

// Ends the notes array and the object, and does nothing when none is open. It writes straight to
// the stream, so WriteJson calls it before putting anything in its own buffer.
void CloseJson(Reporter& r) {
  if (!r.open) return;
  std::fputs("]}\n", r.out);
  r.open = false;
}

void WriteJson(Reporter& r, const Place& at, Severity severity, const char* message) {
  Out o;  // its bytes written before they are read
  o.file = r.out;
  o.n = 0;
  // Only the note's message is written, not its place or fixes. A note with no object open falls
  // through and gets an object of its own.
  if (severity == Severity::kNote && r.open) {
    // A note belongs to the diagnostic before it.
    if (r.results++ > 0) Put(o, ',');
    PutString(o, message);
    Drain(o);
    return;
  }
  CloseJson(r);
  Put(o, "{\"file\":");
  PutString(o, at.file);
  Put(o, ",\"line\":");
  PutNumber(o, at.line);
  if (at.column > 0) {
    std::size_t column, end;
    Columns(at, column, end);
    Put(o, ",\"column\":");
    PutNumber(o, column);
    Put(o, ",\"end_column\":");
    PutNumber(o, end);
  } else {
    Put(o, ",\"column\":null,\"end_column\":null");
  }
  Put(o, ",\"severity\":");
  PutString(o, SeverityName(severity));
  Put(o, ",\"message\":");
  PutString(o, message);
  Put(o, ",\"fixes\":[");
  for (int k = 0, said = 0; at.fix && k < at.fixes; ++k) {
    const Fix& f = at.fix[k];
    // A fix without edits is left out. `said` counts those written, since `k` would put a comma
    // before the first one written if an earlier fix was skipped.
    if (f.edits == 0) continue;
    if (said++ > 0) Put(o, ',');
    Put(o, "{\"applicability\":");
    PutString(o, ApplicabilityName(f.applicability));
    Put(o, ",\"edits\":[");
    for (unsigned i = 0; i < f.edits; ++i) {
      const Edit& e = f.edit[i];
      if (i > 0) Put(o, ',');
      Put(o, "{\"start\":");
      PutNumber(o, e.start);
      Put(o, ",\"end\":");
      PutNumber(o, e.end);
      Put(o, ",\"text\":");
      PutString(o, e.text, e.length, true);
      Put(o, '}');
    }
    Put(o, "]}");
  }
  Put(o, "],\"notes\":[");
  Drain(o);
  r.open = true;
  // From here `results` counts the notes of this object, not the diagnostics.
  r.results = 0;
}

namespace {

// A file name as a URI reference: bytes outside the unreserved set and '/'
// percent-encoded.
void PutUri(Out& o, const char* name) {
  static const char kHex[] = "0123456789ABCDEF";
  Put(o, '"');
  for (const char* c = name; *c; ++c) {
    const auto b = static_cast<unsigned char>(*c);
    // strchr would also find the ending NUL, but the loop stops before `b` can be 0. A space comes
    // out as %20.
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || std::strchr("-._~/", b)) {
      Put(o, static_cast<char>(b));
    } else {
      Put(o, '%');
      Put(o, kHex[b >> 4]);
      Put(o, kHex[b & 0xF]);
    }
  }
  Put(o, '"');
}

// Bytes as base64, for replacement bytes that are not all ASCII.
void PutBase64(Out& o, const char* text, std::size_t length) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  Put(o, '"');
  for (std::size_t i = 0; i < length; i += 3) {
    // Missing bytes of the last group count as zero and their digits become '='. The two bytes C3
    // A9 give "w6k=".
    const unsigned v = unsigned{u[i]} << 16 | (i + 1 < length ? unsigned{u[i + 1]} << 8 : 0) |
                       (i + 2 < length ? u[i + 2] : 0);
    Put(o, kDigits[v >> 18 & 63]);
    Put(o, kDigits[v >> 12 & 63]);
    Put(o, i + 1 < length ? kDigits[v >> 6 & 63] : '=');
    Put(o, i + 2 < length ? kDigits[v & 63] : '=');
  }
  Put(o, '"');
}

// SARIF counts columns in code points here: the characters before the
// byte column, plus one.
std::size_t CodePoints(const Place& at, std::size_t byte) {
  if (!at.text) return byte;
  std::size_t n = 1;
  for (std::size_t i = 0; i + 1 < byte && i < at.length; ++i) {
    // UTF-8 continuation bytes add nothing: in C3 A9 31, byte column 3 is code point column 2.
    if (!at.utf8 || (static_cast<unsigned char>(at.text[i]) & 0xC0) != 0x80) ++n;
  }
  // Past the line's end each further byte column counts as one: in a line of 3 ASCII bytes, column
  // 5 stays 5.
  return byte > at.length + 1 ? n + (byte - at.length - 1) : n;
}

}  // namespace

void StartSarif(std::FILE* out) {
  std::fputs(
      "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\",\"runs\":[{\"tool\":"
      "{\"driver\":{\"name\":\"VelmoCheck\",\"version\":\"",
      out);
  std::fputs(kVersion, out);
  std::fputs(
      "\",\"rules\":[{\"id\":\"error\",\"shortDescription\":{\"text\":\"VelmoDB stops at this line\"}},"
      "{\"id\":\"warning\",\"shortDescription\":{\"text\":\"VelmoDB takes this line but drops or changes what "
      "it holds\"}},{\"id\":\"note\",\"shortDescription\":{\"text\":\"more about the diagnostic before\"}}]}},"
      "\"columnKind\":\"unicodeCodePoints\",\"results\":[",
      out);
}

void EndSarif(std::FILE* out) { std::fputs("]}]}\n", out); }

void WriteSarif(Reporter& r, const Place& at, Severity severity, const char* message) {
  Out o;  // its bytes written before they are read
  o.file = r.out;
  o.n = 0;
  // Notes are counted here too, as each is a result of its own in SARIF.
  if (r.results++ > 0) Put(o, ',');
  const char* const level = SeverityName(severity);
  Put(o, "{\"ruleId\":");
  PutString(o, level);
  Put(o, ",\"level\":");
  PutString(o, level);
  Put(o, ",\"message\":{\"text\":");
  PutString(o, message);
  Put(o, "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":");
  PutUri(o, at.file);
  Put(o, "},\"region\":{\"startLine\":");
  PutNumber(o, at.line);
  if (at.column > 0) {
    Put(o, ",\"startColumn\":");
    PutNumber(o, CodePoints(at, at.column));
    Put(o, ",\"endColumn\":");
    PutNumber(o, CodePoints(at, at.text ? NextByte(at) : at.column + 1));
  }
  Put(o, "}}}]");
  // The result's applicability is its first fix's; each fix says its own.
  constexpr int kNone = -1;
  int first = kNone;
  for (int k = 0, said = 0; at.fix && k < at.fixes; ++k) {
    const Fix& f = at.fix[k];
    if (f.edits == 0) continue;
    Put(o, said++ == 0 ? ",\"fixes\":[" : ",");
    Put(o, "{\"description\":{\"text\":");
    PutString(o, ApplicabilityName(f.applicability));
    Put(o, "},\"artifactChanges\":[{\"artifactLocation\":{\"uri\":");
    PutUri(o, at.file);
    Put(o, "},\"replacements\":[");
    for (unsigned i = 0; i < f.edits; ++i) {
      const Edit& e = f.edit[i];
      if (i > 0) Put(o, ',');
      Put(o, "{\"deletedRegion\":{\"byteOffset\":");
      PutNumber(o, e.start);
      Put(o, ",\"byteLength\":");
      // The end is exclusive: 10 to 12 deletes two bytes, and equal offsets make a plain
      // insertion.
      PutNumber(o, e.end - e.start);
      Put(o, "}");
      if (e.length > 0) {
        bool ascii = true;
        for (unsigned k = 0; k < e.length; ++k) ascii = ascii && static_cast<unsigned char>(e.text[k]) < 0x80;
        Put(o, ascii ? ",\"insertedContent\":{\"text\":" : ",\"insertedContent\":{\"binary\":");
        if (ascii) PutString(o, e.text, e.length, true);
        else PutBase64(o, e.text, e.length);
        Put(o, "}");
      }
      Put(o, "}");
    }
    Put(o, "]}]}");
    if (said == 1) first = static_cast<int>(f.applicability);
  }
  // `first` is set only if a fix was written, so the array is closed just where it was opened.
  if (first != kNone) {
    Put(o, "],\"properties\":{\"applicability\":");
    PutString(o, ApplicabilityName(static_cast<Applicability>(first)));
    Put(o, "}");
  }
  Put(o, "}");
  Drain(o);
}

}  // namespace velmo
