// VelmoDB's real source pass, traced line by line: where it stops, which
// record each line went into, and the records as its work file holds them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace oracle {

// A line as VelmoDB read it, and where it went.
struct ReadLine {
  std::string text;    // as read, up to its first NUL, without its line feed
  std::size_t lead;    // blanks before the trimmed text
  std::size_t trimmed;
  int record;          // the record it went into; -1 none, -2 its puzzle was left incomplete at the end
};

// The real pass over a file, line by line.
struct Trace {
  unsigned long error = 0;  // the line VelmoDB stops at; 0 for none
  std::vector<ReadLine> lines;
  unsigned records = 0;
  unsigned char lacking[5] = {};  // the kinds the puzzle incomplete at the end lacks
  std::string tail;               // an unterminated last line, which VelmoDB ignores
  std::string stored;             // the records, as the work file holds them
};

Trace RunVelmoDB(const std::string& bytes);

}  // namespace oracle
