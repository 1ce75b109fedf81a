// What reading the text drops or cuts, as VelmoDB reads it: carriage
// returns, a Ctrl-Z and what follows it, the rest of a line after a NUL,
// lines longer than one read, a last line without a line feed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "check/report.h"
#include "source/sourcepass.h"
#include "source/textreader.h"

namespace velmo {

struct DroppedBytes {
  // Translated-text offsets of dropped carriage returns not yet matched to a line.
  std::uint64_t returns[kTextBlock + kBufferSize];
  std::size_t head;
  std::size_t tail;
  bool lost;            // the queue was full: a return went uncounted
  bool ctrlZ;           // a Ctrl-Z ended the text
  bool ctrlZLast;       // ... as the last byte of its block
  std::uint64_t ctrlZAt;
  bool cutBefore;       // the line before was cut at kLineMax
};

void StartDropped(DroppedBytes& d);

// The reader's report of each byte it drops; `context` is the DroppedBytes.
void OnDrop(void* context, Dropped what, std::uint64_t at);

// What reading did to the line just read, which ends at text offset `end`.
// Lone carriage returns each before one of the `count` columns `joins`,
// where the line's error says the lines it joins, are left to that error:
// the joins they stand at, bit k for joins[k], 0 for none.
unsigned char CheckReading(DroppedBytes& d, Voice& v, const SourceLine& l, std::uint64_t end,
                           const std::size_t* joins, int count);

// What the last read left: a line without its line feed (`taken`
// characters at `text`, NUL-ended), a Ctrl-Z with text after it. `start`
// is the text offset where that line began, `end` the file offset where it
// ends; `linecheck` the kinds of the puzzle being collected, for what the
// line would be given a line feed.
void CheckEndOfText(DroppedBytes& d, Voice& v, std::FILE* in, const char* text, std::size_t taken,
                    std::uint64_t start, std::uint64_t end, const unsigned char* linecheck);

}  // namespace velmo
