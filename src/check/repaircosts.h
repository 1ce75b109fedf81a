// What each primitive edit of a repair costs, by how likely the mistake it
// undoes is: the search keeps the repairs of least cost. The man page's
// FIXING section lists the same table; change both together.
#pragma once

namespace velmo {

struct RepairCosts {
  int deleteLead;   // bytes before or at the kind digit deleted: a list mark, a page break, a pasted prefix
  int split;        // a line split where a kind digit or "//" begins: two lines joined
  int splitAgain;   // ... its rest split again: three or more joined
  int join;         // a line joined with the next, its line break removed: a line wrapped
  int joinWhole;    // ... where the line is whole and the next does not go on with a word: it may be a stray
  int joinBlank;    // ... the line break replaced by the one blank the wrap took
  int rekind;       // a line's kind digit changed: a digit mistyped
  int rekindCategory;  // ... a row's to the category's, or back: their texts differ too
  int deleteLine;   // a line deleted: a stray line
  int deleteMisfit; // ... where it has a kind digit but not its length: the author's puzzle line, or lines joined
  int deleteCopy;   // a line deleted that is the same as the puzzle line before it: one written twice
  int insertLine;   // a line of a kind put in, its text a placeholder: a line left out
  int swap;         // two lines swapped
  int replaceLead;  // the first character replaced by a kind digit: a key typed for the digit
  int insertDigit;  // a kind digit put before the text: the digit left out
  int orderBroken;  // added for each puzzle read in another order of kinds than the file's
  int incompleteAtEnd;  // added where the file ends inside a puzzle, which VelmoDB drops
  int stopsShort;   // added where it reads on only to a further mistake, not as far as a repair must
};

constexpr RepairCosts kRepairCosts{
    .deleteLead = 1,
    .split = 1,
    .splitAgain = 0,
    .join = 1,
    .joinWhole = 3,
    .joinBlank = 2,
    .rekind = 2,
    .rekindCategory = 4,
    .deleteLine = 3,
    .deleteMisfit = 6,
    .deleteCopy = 1,
    .insertLine = 3,
    .swap = 3,
    .replaceLead = 4,
    .insertDigit = 2,
    .orderBroken = 3,
    .incompleteAtEnd = 3,
    .stopsShort = 2,
};

}  // namespace velmo
