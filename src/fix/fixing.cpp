#include "fix/fixing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "fix/judge.h"
#include "os/bytestream.h"
#include "os/fileid.h"
#include "os/safefile.h"
#include "os/system.h"

namespace velmo {

namespace {

// A file's fixes are made in rounds: a fix left out for overlapping another
// is offered again once that one is made.
constexpr int kRounds = 8;

// Makes, in the order of their places, the fixes whose edits neither overlap
// one made nor insert where one already inserted; the others wait for the
// next round. Returns the fixes made; `applied` their edits, in order. The
// fixes are in the order of their places.
unsigned long Apply(const std::vector<Fix>& fixes, const Bytes& in, Bytes& out, std::vector<Edit>& applied) {
  applied.clear();
  out.clear();
  out.reserve(in.size() + 8 * fixes.size());
  std::uint64_t done = 0;  // bytes of `in` copied or replaced
  std::uint64_t insertedAt = kNoOffset;
  unsigned long made = 0;
  for (const Fix& f : fixes) {
    bool fits = true;
    std::uint64_t end = done;
    for (unsigned k = 0; k < f.edits && fits; ++k) {
      const Edit& e = f.edit[k];
      fits = e.start >= end && e.end >= e.start && e.end <= in.size() && !(e.start == e.end && e.start == insertedAt);
      end = e.end;
    }
    if (!fits) continue;
    for (unsigned k = 0; k < f.edits; ++k) {
      const Edit& e = f.edit[k];
      out.append(in, done, e.start - done);
      out.append(e.text, e.length);
      if (e.start == e.end) insertedAt = e.start;
      done = e.end;
      applied.push_back(e);
    }
    ++made;
  }
  out.append(in, done, in.size() - done);
  return made;
}

void SortByPlace(std::vector<Fix>& fixes) {
  std::stable_sort(fixes.begin(), fixes.end(),
                   [](const Fix& a, const Fix& b) { return a.edit[0].start < b.edit[0].start; });
}

bool SameEdit(const Edit& a, const Edit& b) {
  return a.start == b.start && a.end == b.end && a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
}

// The refused edits as offsets into the file once `applied` are made; one
// an edit made overlaps is dropped.
void ShiftPast(std::vector<Edit>& refused, const std::vector<Edit>& applied) {
  std::vector<Edit> shifted;
  for (Edit r : refused) {
    std::int64_t delta = 0;
    bool overlaps = false;
    for (const Edit& e : applied) {
      if (e.end <= r.start && !(e.start == e.end && e.start == r.start)) {
        delta += static_cast<std::int64_t>(e.length) - static_cast<std::int64_t>(e.end - e.start);
      } else if (e.start < r.end || e.start == r.start) {
        overlaps = true;
      }
    }
    if (overlaps) continue;
    r.start += delta;
    r.end += delta;
    shifted.push_back(r);
  }
  refused.swap(shifted);
}

}  // namespace

void GatherFix(void* context, const Fix& f) {
  if (f.applicability == Applicability::kMachineApplicable) static_cast<std::vector<Fix>*>(context)->push_back(f);
}

unsigned long ApplyFixes(std::vector<Fix>& fixes, const Bytes& in, Bytes& out) {
  SortByPlace(fixes);
  std::vector<Edit> applied;
  return Apply(fixes, in, out, applied);
}

bool ReadAll(std::FILE* in, Bytes& out) {
  out.clear();
  char block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0) out.append(block, n);
  return !std::ferror(in);
}

bool CheckBytes(const Bytes& bytes, const char* name, CheckSpace& space, Reporter& reporter, CheckResult& result) {
  std::FILE* in = ReadingBytes(bytes.data(), bytes.size());
  if (!in) return false;
  result = CheckSource(in, name, space, reporter);
  EndReport(reporter);
  std::fclose(in);
  return true;
}

namespace {

struct Unsaid {
  std::vector<Fix>* fixes;
  unsigned long after;  // lines the table holds the repairs of
};

bool TakeUnsaid(void* context, const Repaired& r) {
  auto& u = *static_cast<Unsaid*>(context);
  if (r.line <= u.after) return true;
  for (int k = 0; k < r.fixes; ++k) GatherFix(u.fixes, r.fix[k]);
  return true;
}

// The repairs the search found on lines where the check's own diagnostics
// offered none of them: made all the same, as the whole file is judged.
bool GatherUnsaid(const Bytes& bytes, CheckSpace& space, std::vector<Fix>& fixes) {
  RepairTable& t = space.repairs;
  if (!t.built) return true;
  for (int i = 0; i < t.count; ++i) {
    // An error the check said there, with a fix of its own or none, speaks for the line.
    if (t.entry[i].offered || t.entry[i].said) continue;
    for (int k = 0; k < t.entry[i].fixes; ++k) GatherFix(&fixes, t.entry[i].fix[k]);
  }
  if (t.count < RepairTable::kRoom) return true;
  // More repairs than the table holds: the rest read from the file again.
  std::FILE* f = ReadingBytes(bytes.data(), bytes.size());
  if (!f) return false;
  Unsaid u{&fixes, t.entry[t.count - 1].line};
  const bool read = RepairPass(f, space.repair, TakeUnsaid, &u);
  std::fclose(f);
  return read;
}

// MakeFixes for at most `rounds` rounds; `first`, where given, gets the
// edits of the first round's fixes that the whole file refused.
bool Rounds(const Bytes& source, CheckSpace& space, Bytes& fixed, unsigned long& made, int rounds,
            std::vector<Edit>* first) {
  made = 0;
  fixed = source;
  Bytes next;
  std::vector<Fix> fixes;
  std::vector<Edit> refused;  // edits of fixes the whole file refused, as offsets into `fixed`
  std::vector<Edit> edits;
  Judged was, now;
  for (int round = 0; round < rounds; ++round) {
    fixes.clear();
    Reporter gather{nullptr, false, false, 0, 0};
    gather.onFix = GatherFix;
    gather.fixContext = &fixes;
    CheckResult result;
    if (!CheckBytes(fixed, "", space, gather, result)) return false;
    if (!GatherUnsaid(fixed, space, fixes)) return false;
    fixes.erase(std::remove_if(fixes.begin(), fixes.end(),
                               [&](const Fix& f) {
                                 return std::any_of(refused.begin(), refused.end(),
                                                    [&](const Edit& e) { return SameEdit(e, f.edit[0]); });
                               }),
                fixes.end());
    if (fixes.empty()) break;
    SortByPlace(fixes);
    // A fix the check offers and the search finds too is made once.
    fixes.erase(std::unique(fixes.begin(), fixes.end(),
                            [](const Fix& a, const Fix& b) {
                              if (a.edits != b.edits) return false;
                              for (unsigned k = 0; k < a.edits; ++k) {
                                if (!SameEdit(a.edit[k], b.edit[k])) return false;
                              }
                              return true;
                            }),
                fixes.end());
    if (!Judge(fixed, was)) return false;
    // The fixes VelmoDB's whole pass keeps: all where it keeps them all,
    // else the longest run of them it keeps, the one after it refused, and
    // so on with the rest.
    std::vector<Fix> kept, trial;
    std::size_t from = 0;
    bool failed = false;
    const auto keeps = [&](std::size_t to) {
      trial = kept;
      trial.insert(trial.end(), fixes.begin() + from, fixes.begin() + to);
      Apply(trial, fixed, next, edits);
      if (!Judge(next, now)) failed = true;
      return !failed && Keeps(was, now, edits);
    };
    while (from < fixes.size() && !failed) {
      if (keeps(fixes.size())) {
        kept.insert(kept.end(), fixes.begin() + from, fixes.end());
        break;
      }
      std::size_t good = from, bad = fixes.size();
      while (bad - good > 1 && !failed) {
        const std::size_t mid = good + (bad - good) / 2;
        (keeps(mid) ? good : bad) = mid;
      }
      kept.insert(kept.end(), fixes.begin() + from, fixes.begin() + good);
      refused.push_back(fixes[good].edit[0]);
      from = good + 1;
    }
    if (failed) return false;
    if (round == 0 && first) *first = refused;
    if (kept.empty()) break;
    const unsigned long n = Apply(kept, fixed, next, edits);
    if (n == 0) break;
    ShiftPast(refused, edits);
    made += n;
    fixed.swap(next);
  }
  return true;
}

}  // namespace

bool MakeFixes(const Bytes& source, CheckSpace& space, Bytes& fixed, unsigned long& made) {
  return Rounds(source, space, fixed, made, kRounds, nullptr);
}

bool RefusedFixes(const Bytes& source, CheckSpace& space, std::vector<Edit>& refused) {
  refused.clear();
  Bytes fixed;
  unsigned long made = 0;
  return Rounds(source, space, fixed, made, 1, &refused);
}

bool IsRefused(void* context, const Fix& fix) {
  const auto& refused = *static_cast<const std::vector<Edit>*>(context);
  return std::any_of(refused.begin(), refused.end(), [&](const Edit& e) { return SameEdit(e, fix.edit[0]); });
}

FixEnd FixInPlace(const char* path, CheckSpace& space, Reporter& reporter, unsigned long& made, CheckResult& left,
                  FixHooks hooks) {
  made = 0;
  left = CheckResult{};
  // Replacing a link would put a file in its place: the file it leads to is fixed by its own name.
  if (IsLink(path)) return FixEnd::kLink;
  // A pipe is not opened at all, as opening it would wait for a writer.
  const FileId named = IdOf(path);
  if (named.known && !named.regular) return FixEnd::kNotRegular;
  std::FILE* in = OpenFile(path, "rb");
  if (!in) return FixEnd::kFailed;
  const FileId id = IdOf(in);
  if (!id.regular) {
    std::fclose(in);
    return FixEnd::kNotRegular;
  }
  Bytes before;
  const bool read = ReadAll(in, before);
  std::fclose(in);
  if (!read) return FixEnd::kFailed;
  Bytes after;
  if (!MakeFixes(before, space, after, made)) return FixEnd::kFailed;
  if (made == 0) return CheckBytes(before, path, space, reporter, left) ? FixEnd::kUnchanged : FixEnd::kFailed;
  // A rename gives this name a new file; the file's other names would keep the old one.
  // A file left alone still gets its diagnostics.
  if (id.names > 1) return CheckBytes(before, path, space, reporter, left) ? FixEnd::kNames : FixEnd::kFailed;

  NewFile f;
  if (!OpenNew(f, path, Follow::kName)) return FixEnd::kFailed;
  // Another group would change who may read and write the file.
  if (!f.groupKept) {
    CloseNew(f);
    return CheckBytes(before, path, space, reporter, left) ? FixEnd::kGroup : FixEnd::kFailed;
  }
  if (std::fwrite(after.data(), 1, after.size(), f.stream) != after.size() || std::fflush(f.stream) != 0) {
    const int why = errno;
    CloseNew(f);
    errno = why;
    return FixEnd::kFailed;
  }
  if (hooks.beforeReplace) hooks.beforeReplace(hooks.context);
  // The file as it is now: the same file, a link nowhere, holding what was read.
  Bytes now;
  std::FILE* again = IsLink(path) ? nullptr : OpenFile(path, "rb");
  const bool same = again && SameFile(IdOf(again), id) && ReadAll(again, now) && now == before;
  if (again) std::fclose(again);
  if (!same) {
    CloseNew(f);
    return FixEnd::kChanged;
  }
  if (!Publish(f, true)) {
    const int why = errno;
    CloseNew(f);
    errno = why;
    return FixEnd::kFailed;
  }
  std::rewind(f.stream);
  left = CheckSource(f.stream, path, space, reporter);
  EndReport(reporter);
  CloseNew(f);
  return FixEnd::kFixed;
}

}  // namespace velmo
