// Recovery as a search for the least-cost repair. At a line where VelmoDB
// stops, short sequences of primitive edits to that line and the lines
// around it are tried on a window of the file's lines; a repair succeeds
// where VelmoDB's own line test, from the puzzle collected before the
// window, reads the lines after it with no further error, kReadOn puzzle
// lines or to the end of the file. The repairs of least cost are kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "check/fix.h"
#include "source/collecting.h"
#include "source/textreader.h"

namespace velmo {

enum class Step : unsigned char {
  kDeleteLead,   // `at` bytes of the trimmed text deleted, before or at the kind digit
  kSplit,        // the line split before byte `at` of its trimmed text
  kJoin,         // the line joined with the next, the line break removed
  kJoinWhole,    // ... where it is whole and the next goes on with no word
  kJoinBlank,    // ... replaced by one blank
  kRekind,       // its kind digit changed to that of `kind`
  kRekindCategory,  // ... a row's to the category's, or the category's to a row's
  kDeleteLine,   // the line deleted
  kDeleteCopy,   // ... where it is the same as the puzzle line before it
  kDeleteMisfit, // ... where it has a kind digit but not that kind's length
  kInsertLine,   // a line of `kind` put in before it, its text a placeholder
  kReplaceLead,  // its first `at` bytes replaced by the digit of `kind`
  kInsertDigit,  // the digit of `kind` put before its text: the digit left out
};

struct Primitive {
  Step step;
  unsigned char line;  // the window's line it edits, as the steps before it left the window
  unsigned char at;
  signed char kind;    // kind index, 0 to 4
};

constexpr int kRepairSteps = 4;  // five lines joined take four splits
static_assert(sizeof(Fix::edit) / sizeof(Fix::edit[0]) >= kRepairSteps, "a fix holds a repair's edits");

// A repair is a value: its edits, made in order, and what they cost.
struct Repair {
  int cost;
  unsigned char steps;
  Primitive step[kRepairSteps];
};

// A line of the window: its text as VelmoDB reads it (carriage returns
// dropped, no line feed), and where its bytes lie in the file.
struct View {
  const char* text;
  std::size_t length;
  int origin;            // the window's line it comes from; -1 for a line put in
  std::uint64_t raw;     // file offset of text[0]
  std::uint64_t rawEnd;  // where its line break begins; kNoOffset where it does not run to one
  std::uint64_t next;    // where the next line begins; kNoOffset likewise
  bool crlf;             // its line break is CR LF
  bool editable;         // its bytes are the file's: no NUL, not a piece of a long line
  unsigned char returns;  // lone carriage returns dropped inside it, at most kReturns
  static constexpr int kReturns = 4;
  unsigned char returnAt[kReturns];  // ... each before that byte of `text`
};

constexpr int kWindowRoom = 40;
constexpr int kReadOn = 10;  // puzzle lines a repair must read past its last edit without an error
constexpr int kTies = 3;     // repairs of least cost kept
constexpr int kTried = 400;  // candidates tried per error, at most

struct Window {
  int lines;
  View line[kWindowRoom];
  unsigned long firstLine;  // the file's line number of line 0
  Collecting before;        // the puzzle VelmoDB collects before line 0
  bool haveOrder;           // every puzzle so far came in one order of kinds
  unsigned char order[kLineKinds];
  bool toEnd;               // its last line is the file's last
  int error;                // the line VelmoDB stops at
};

// The texts the edits make: joined lines and placeholders.
struct Made {
  char text[kRepairSteps][2 * kBufferSize];
  int used;
};

// `w` with the repair made, into `out`, its edits into `fix` where given
// (in order of place; has-placeholders where a line is put in). False
// where the repair cannot be made, or its edits not written as bytes.
bool ApplyRepair(const Window& w, const Repair& r, Window& out, Made& made, Fix* fix);

// The first line of the window a repair's steps leave as they were, as
// the repair leaves the window.
int RepairedUpTo(const Repair& r);

struct Found {
  int count;      // repairs of least cost, told apart by what VelmoDB reads; 0 for none
  bool complete;  // they read on as far as a repair must; else the furthest
  Repair repair[kTies];
  int tried;
};

// The least-cost repairs of `w` at its error.
void SearchRepairs(const Window& w, Found& out);

// The repair in words, for a note: "delete line 7", "split line 7 before
// column 16", ... `out` holds 160 bytes.
void DescribeRepair(const Window& w, const Repair& r, char* out, std::size_t room);

}  // namespace velmo
