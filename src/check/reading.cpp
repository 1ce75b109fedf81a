#include "check/reading.h"

#include <cstdio>
#include <cstring>

#include "source/cleanup.h"
#include "source/linetest.h"

namespace velmo {

namespace {

constexpr std::size_t kCapacity = sizeof(DroppedBytes::returns) / sizeof(DroppedBytes::returns[0]);
constexpr std::uint64_t kSeveral = 1ull << 63;  // marks a run of returns in the queue

// The lone carriage returns dropped from the line just read, which ends at
// text offset `end` and took `taken` characters: one warning, at the first,
// but for those that stand each alone before a join, which the line's error
// says: the joins they stand at.
unsigned char ReportReturns(DroppedBytes& d, Voice& v, std::uint64_t end, std::size_t taken,
                            const std::size_t* joins, int count) {
  const std::uint64_t start = end - taken;
  std::size_t returns = 0;
  std::uint64_t first = 0;
  unsigned char at = 0;
  bool stray = false;
  while (d.head < d.tail && (d.returns[d.head % kCapacity] & ~kSeveral) < end) {
    const std::uint64_t entry = d.returns[d.head++ % kCapacity];
    const std::uint64_t offset = entry & ~kSeveral;
    if (offset < start) continue;
    if (returns == 0) first = offset;
    returns += (entry & kSeveral) ? 2 : 1;
    int k = 0;
    while (k < count && joins[k] != static_cast<std::size_t>(offset - start) + 1) ++k;
    if (k == count || (entry & kSeveral)) stray = true;
    else at |= static_cast<unsigned char>(1u << k);
  }
  if (returns == 0) return 0;
  v.returnAt = static_cast<std::size_t>(first - start);
  const bool more = returns > 1 || d.lost;
  const bool lost = d.lost;
  d.lost = false;
  if (!stray && !lost) return at;
  Say(v, Severity::kWarning, static_cast<std::size_t>(first - start) + 1,
      "a carriage return without a line feed stood before this character%s and is dropped: lines end at line "
      "feeds only",
      more ? " (one of several on this line)" : "");
  return 0;
}

}  // namespace

void StartDropped(DroppedBytes& d) {
  d.head = d.tail = 0;
  d.lost = false;
  d.ctrlZ = false;
  d.cutBefore = false;
}

void OnDrop(void* context, Dropped what, std::uint64_t at) {
  auto& d = *static_cast<DroppedBytes*>(context);
  if (what != Dropped::kLoneReturn) {
    d.ctrlZ = true;
    d.ctrlZLast = what == Dropped::kLastCtrlZ;
    d.ctrlZAt = at;
    return;
  }
  // A run of returns is one entry: they all stood before the same
  // character. Runs have characters between them, and a line holds at most
  // kLineMax, so one line's entries and a block's fit the queue.
  if (d.tail > d.head) {
    std::uint64_t& last = d.returns[(d.tail - 1) % kCapacity];
    if ((last & ~kSeveral) == at) {
      last |= kSeveral;
      return;
    }
  }
  if (d.tail - d.head == kCapacity) {
    d.lost = true;
    return;
  }
  d.returns[d.tail++ % kCapacity] = at;
}

unsigned char CheckReading(DroppedBytes& d, Voice& v, const SourceLine& l, std::uint64_t end,
                           const std::size_t* joins, int count) {
  if (l.taken == kLineMax && l.text[kLineMax - 1] != '\n') {
    // VelmoDB counts bytes, which UTF-8 letters outnumber.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < kLineMax; ++i) characters += (static_cast<unsigned char>(l.text[i]) & 0xC0) != 0x80;
    const bool bytes = v.utf8 && characters < kLineMax;
    char counted[64] = "";
    if (bytes) {
      std::snprintf(counted, sizeof counted, " (its first %zu are %zu characters in UTF-8)", kLineMax, characters);
    }
    if (!d.cutBefore) {
      Say(v, Severity::kWarning, 0,
          "line has more than %zu %s%s: VelmoDB cuts it after %s %zu and reads the rest as line %lu", kLineMax - 1,
          bytes ? "bytes" : "characters", counted, bytes ? "byte" : "character", kLineMax, v.line + 1);
    }
    d.cutBefore = true;
  } else {
    d.cutBefore = false;
  }
  const unsigned char left = d.head < d.tail ? ReportReturns(d, v, end, l.taken, joins, count) : 0;
  // A comment is ignored whatever follows its NUL.
  const bool comment = l.trimmed >= 2 && l.text[l.lead] == '/' && l.text[l.lead + 1] == '/';
  for (std::size_t i = l.length + 1; i < l.taken && !comment; ++i) {
    const char ch = l.text[i];
    if (ch != '\0' && ch != ' ' && ch != '\t' && ch != '\n') {
      Say(v, Severity::kWarning, l.length + 1,
          "a NUL byte ends this line's text here: VelmoDB ignores the rest of the line");
      break;
    }
  }
  return left;
}

void CheckEndOfText(DroppedBytes& d, Voice& v, std::FILE* in, const char* text, std::size_t taken,
                    std::uint64_t start, std::uint64_t end, const unsigned char* linecheck) {
  v.shown = text;
  v.shownLength = taken;
  // A Ctrl-Z as the file's last byte is the old end-of-file mark, and harmless.
  if (d.ctrlZ && (!d.ctrlZLast || std::fgetc(in) != EOF)) {
    Say(v, Severity::kWarning, static_cast<std::size_t>(d.ctrlZAt - start) + 1,
        "a Ctrl-Z ends the text here: VelmoDB ignores everything after it");
    return;
  }
  const Trimmed line = taken > 0 ? Trim(text, std::strlen(text)) : Trimmed{0, 0};
  if (line.length == 0) return;
  // With a line feed, VelmoDB would read it as it reads every other line.
  int index;
  switch (TestLine(text + line.lead, line.length, linecheck, index)) {
    case LineVerdict::kSkip: return;
    case LineVerdict::kPuzzleLine:
      SayFixed(v, EditFix(end, end, "\n"), Severity::kWarning, 0,
               "the last line has no line feed, so VelmoDB ignores it: end it with a line feed");
      return;
    default: Say(v, Severity::kWarning, 0, "the last line has no line feed, so VelmoDB ignores it"); return;
  }
}

}  // namespace velmo
