// What VelmoDB tests of one line, said as the check says it; and what it
// takes from a valid line but stores otherwise than its author may think.
#pragma once

#include <cstddef>

#include "check/report.h"

namespace velmo {

// Kind 1 to 5 as an index, 0 to 4, as the line tests give it.
constexpr int kKinds = 5;

// A row's or a category's text, `length` bytes with 16 readable, of a
// valid line of kind `index`, whose text starts after `lead` blanks and
// the digit: control bytes, UTF-8.
void CheckText(Voice& v, std::size_t lead, int index, const unsigned char* text, std::size_t length);

// A category's text, as CheckText reads it: what a spreadsheet or a web
// page leaves there (a column's separator first, an HTML entity).
void CheckCategory(Voice& v, std::size_t lead, const unsigned char* text, std::size_t length);

// The column of the first corner cell of a first or last row that holds
// neither '*' nor a blank, 0 for none; `cell` is set to what it holds.
// Which kind a line is may change once an error is mended, so the warning
// is said apart, once its puzzle is stored.
std::size_t UnmarkedCorner(std::size_t lead, int index, const unsigned char* text, unsigned char& cell);
void SayCorner(Voice& v, std::size_t column, unsigned char cell);

// Whether the line read is the first of the file and starts with a UTF-8 byte-order mark.
bool StartsWithByteOrderMark(const Voice& v, std::size_t lead, const char* text, std::size_t length);

// The errors of one line, at the columns VelmoDB's tests fail at. `text` is
// the trimmed line, `length` its characters; `cells` what follows the digit.
void SayNotALineKind(Voice& v, std::size_t lead, const char* text);
// A fix is offered only where VelmoDB takes the line once it is made: its
// puzzle holding the kinds `linecheck` marks, null where that is not known.
// `rest` is the trimmed line after the mark.
void SayByteOrderMark(Voice& v, const char* rest, std::size_t length, const unsigned char* linecheck);
void SayWrongLength(Voice& v, std::size_t lead, int index, std::size_t cells, const unsigned char* linecheck);

}  // namespace velmo
