#include "fix/judge.h"

#include <cstdio>
#include <memory>

#include "os/bytestream.h"
#include "source/puzzle.h"

namespace velmo {

namespace {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// Whether an offset of the file before lies in or at an edit, where reads
// may begin anew. Offsets are asked in order: `k` is the first edit that
// may still hold one.
bool InEdit(std::uint64_t at, const std::vector<Edit>& edits, std::size_t& k) {
  while (k < edits.size() && edits[k].end < at) ++k;
  return k < edits.size() && edits[k].start <= at;
}

// Offsets of the file after, asked in order, as offsets of the file before.
struct Mapping {
  std::size_t k = 0;       // the first edit not yet passed
  std::int64_t delta = 0;  // bytes the edits passed added
};

// False for an offset inside or at what an edit wrote.
bool Before(std::uint64_t at, const std::vector<Edit>& edits, Mapping& m, std::uint64_t& out) {
  for (; m.k < edits.size(); ++m.k) {
    const Edit& e = edits[m.k];
    const std::uint64_t start = e.start + m.delta;
    if (at < start) break;
    if (at <= start + e.length) return false;
    m.delta += static_cast<std::int64_t>(e.length) - static_cast<std::int64_t>(e.end - e.start);
  }
  out = at - m.delta;
  return true;
}

}  // namespace

bool Judge(const std::string& bytes, Judged& out) {
  File source(ReadingBytes(bytes.data(), bytes.size()));
  if (!source) return false;
  // The records straight into `out`, whose room the next judgement reuses.
  out.records.clear();
  std::FILE* work = AppendingTo(out.records);
  if (!work) return false;
  auto in = std::make_unique<TextReader>();
  auto collector = std::make_unique<Collector>();
  StartText(*in, source.get());
  StartCollecting(*collector, work);
  const PassResult pass = SourcePass(*in, *collector);
  if (!FinishAppending(work, out.records)) return false;
  if (pass.end == PassEnd::kReadFailed || pass.end == PassEnd::kWriteFailed) return false;
  out.end = pass.end;
  out.line = pass.line;

  out.starts.clear();
  std::rewind(source.get());
  StartText(*in, source.get());
  char buffer[kBufferSize];
  unsigned long line = 0;
  for (;;) {
    const std::uint64_t at = RawOffset(*in);
    SourceLine l;
    const LineRead r = ReadSourceLine(*in, buffer, line, l);
    if (r == LineRead::kFailed) return false;
    if (r == LineRead::kLine || l.taken > 0) out.starts.push_back(at);
    if (r == LineRead::kEnd) return true;
  }
}

namespace {

// Whether the last puzzle stored before may be stored otherwise: where the
// pass stopped at an error and an edit joins the line before it, which
// completed that puzzle, with the line in error, the rest of it wrapped.
// The repair's diagnostic names that puzzle's line.
bool MendsLastStored(const Judged& before, const std::vector<Edit>& edits) {
  if (before.end == PassEnd::kEndOfSource || before.line < 2 || before.records.size() < kRecordSize) return false;
  if (before.line > before.starts.size()) return false;
  const std::uint64_t from = before.starts[before.line - 2], to = before.starts[before.line - 1];
  // Its line break, LF or CR LF, removed or made one blank.
  for (const Edit& e : edits) {
    const bool blank = e.length == 0 || (e.length == 1 && e.text[0] == ' ');
    if (e.end == to && e.start > from && e.start + 2 >= to && blank) return true;
  }
  return false;
}

}  // namespace

bool Keeps(const Judged& before, const Judged& after, const std::vector<Edit>& edits) {
  const std::size_t kept =
      MendsLastStored(before, edits) ? before.records.size() - kRecordSize : before.records.size();
  if (after.records.size() < before.records.size() || after.records.compare(0, kept, before.records, 0, kept) != 0) {
    return false;
  }
  if (after.end != PassEnd::kEndOfSource) {
    if (before.end == PassEnd::kEndOfSource || after.line < before.line) return false;
  }
  std::size_t i = 0;
  std::size_t k = 0;
  std::size_t kWas = 0;
  Mapping m;
  for (const std::uint64_t start : after.starts) {
    std::uint64_t was;
    if (!Before(start, edits, m, was) || InEdit(was, edits, kWas)) continue;
    while (i < before.starts.size() && InEdit(before.starts[i], edits, k)) ++i;
    if (i == before.starts.size() || before.starts[i] != was) return false;
    ++i;
  }
  while (i < before.starts.size() && InEdit(before.starts[i], edits, k)) ++i;
  return i == before.starts.size();
}

}  // namespace velmo
