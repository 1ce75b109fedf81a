/*
 * Repairs a file in rounds: a check of the bytes gathers the machine-applicable fixes, those that
 * do not overlap are applied, and the result is checked again until no fix can be made or the
 * rounds run out. The rounds work on copies in memory, which the check reads through a temporary
 * file. The new file is published under the path only if the path still holds what was first read,
 * and what remains wrong then goes to the caller's reporter.
 */
#include "check/fixing.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "os/fileid.h"
#include "os/safefile.h"
#include "os/system.h"

namespace velmo {

namespace {

// A file's fixes are made in rounds: a fix left out for overlapping another
// is offered again once that one is made.
constexpr int kRounds = 8;

}  // namespace

void GatherFix(void* context, const Fix& f) {
  if (f.applicability == Applicability::kMachineApplicable) static_cast<std::vector<Fix>*>(context)->push_back(f);
}

unsigned long ApplyFixes(std::vector<Fix>& fixes, const Bytes& in, Bytes& out) {
  // Stable, so of two fixes that start at the same byte and clash, the one reported first is made.
  std::stable_sort(fixes.begin(), fixes.end(),
                   [](const Fix& a, const Fix& b) { return a.edit[0].start < b.edit[0].start; });
  out.clear();
  out.reserve(in.size() + 8 * fixes.size());
  std::uint64_t done = 0;  // bytes of `in` copied or replaced
  // Two insertions at one place do not overlap as ranges, so the last place is remembered and a
  // second insertion there is left out.
  std::uint64_t insertedAt = kNoOffset;
  unsigned long made = 0;
  for (const Fix& f : fixes) {
    bool fits = true;
    std::uint64_t end = done;
    for (unsigned k = 0; k < f.edits && fits; ++k) {
      const Edit& e = f.edit[k];
      // The whole fix is tested before any of it is copied, so none is half made. With `done` at
      // 10, a fix of [8, 12) is left out and one of [10, 12) fits.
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
    }
    ++made;
  }
  out.append(in, done, in.size() - done);
  return made;
}

bool ReadAll(std::FILE* in, Bytes& out) {
  out.clear();
  char block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0) out.append(block, n);
  // A read of 0 bytes means either the end or an error; only the stream's flag tells them apart.
  return !std::ferror(in);
}

bool CheckBytes(const Bytes& bytes, const char* name, CheckSpace& space, Reporter& reporter, CheckResult& result) {
  std::FILE* t = TemporaryFile();
  if (!t) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), t) == bytes.size() && std::fflush(t) == 0;
  if (!written) {
    std::fclose(t);
    return false;
  }
  std::rewind(t);
  result = CheckSource(t, name, space, reporter);
  EndReport(reporter);
  std::fclose(t);
  return true;
}

bool MakeFixes(const Bytes& source, CheckSpace& space, Bytes& fixed, unsigned long& made) {
  made = 0;
  fixed = source;
  Bytes next;
  std::vector<Fix> fixes;
  for (int round = 0; round < kRounds; ++round) {
    fixes.clear();
    Reporter gather{nullptr, false, false, 0, 0};
    gather.onFix = GatherFix;
    gather.fixContext = &fixes;
    CheckResult result;
    if (!CheckBytes(fixed, "", space, gather, result)) return false;
    if (fixes.empty()) break;
    const unsigned long n = ApplyFixes(fixes, fixed, next);
    // With nothing applied the bytes are unchanged, and another round would meet the same fixes.
    if (n == 0) break;
    made += n;
    fixed.swap(next);
  }
  return true;
}

FixEnd FixInPlace(const char* path, CheckSpace& space, Reporter& reporter, unsigned long& made, CheckResult& left,
                  FixHooks hooks) {
  made = 0;
  left = CheckResult{};
  // Replacing a link would put a file in its place: the file it leads to is fixed by its own name.
  if (IsLink(path)) return FixEnd::kLink;
  std::FILE* in = OpenFile(path, "rb");
  if (!in) return FixEnd::kFailed;
  const FileId id = IdOf(in);
  Bytes before;
  const bool read = ReadAll(in, before);
  std::fclose(in);
  if (!read) return FixEnd::kFailed;
  Bytes after;
  if (!MakeFixes(before, space, after, made)) return FixEnd::kFailed;
  if (made == 0) return CheckBytes(before, path, space, reporter, left) ? FixEnd::kUnchanged : FixEnd::kFailed;

  NewFile f;
  if (!OpenNew(f, path, Follow::kName)) return FixEnd::kFailed;
  if (std::fwrite(after.data(), 1, after.size(), f.stream) != after.size() || std::fflush(f.stream) != 0) {
    // CloseNew may change errno, so the cause is put back for the caller.
    const int why = errno;
    CloseNew(f);
    errno = why;
    return FixEnd::kFailed;
  }
  if (hooks.beforeReplace) hooks.beforeReplace(hooks.context);
  // The file as it is now: the same file, a link nowhere, holding what was read.
  Bytes now;
  std::FILE* again = IsLink(path) ? nullptr : OpenFile(path, "rb");
  // The identity shows a file put in place of the first, the bytes one edited where it stands.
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
