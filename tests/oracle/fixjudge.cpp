/*
 * Runs VelmoCheck as a child process on a generated source and judges the bytes it leaves behind.
 * StartFixRun must come first, since JudgeFixes writes its files into the folder it makes;
 * EndFixRun clears that folder. JudgeFixes builds the source with its mistakes, compares --fix
 * with a second --fix and with --diff put through patch, then has RunVelmoDB read the file before
 * and after. Last it tries one mistake alone. The file names are fixed, so two judgements at once
 * need a folder each.
 */
#include "fixjudge.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "source/record.h"
#include "trace.h"

extern char** environ;

namespace oracle {

namespace {

// Binary mode keeps carriage returns and control bytes as they are, which the byte comparisons
// rely on. A file that cannot be opened reads as empty.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `args` with standard input and output the files named (errors to
// /dev/null); its exit status, or 128 + the signal that ended it.
int Spawn(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // These point into the strings of `args`, which must outlive the spawn call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // The p form searches PATH, so "patch" can be given by bare name. Failure comes back as the
  // return value, not through errno.
  const int failed = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) {
    std::fprintf(stderr, "check_oracle: cannot run %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  // A wait interrupted by a signal returns -1 and is tried again.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The lines VelmoCheck's diagnostics name, from "in:LINE:".
std::set<unsigned long> NamedLines(const std::string& said) {
  std::set<unsigned long> lines;
  for (std::size_t from = 0; (from = said.find("in:", from)) != std::string::npos; from += 3) {
    // Only "in:" at the start of a line counts, so the same letters inside a message are passed
    // over.
    if (from > 0 && said[from - 1] != '\n') continue;
    lines.insert(std::strtoul(said.c_str() + from + 3, nullptr, 10));
  }
  return lines;
}

// Records lie end to end, so record r starts at r * kRecordSize; r must be below t.records.
std::string Record(const Trace& t, unsigned r) { return t.stored.substr(r * velmo::kRecordSize, velmo::kRecordSize); }

}  // namespace

bool StartFixRun(FixRun& run, const std::string& velmocheck) {
  // mkdtemp writes the name it chose over the X's, so this must be a writable array.
  char dir[] = "/tmp/check_oracle.XXXXXX";
  if (!mkdtemp(dir)) return false;
  run.velmocheck = velmocheck;
  run.dir = dir;
  return true;
}

void EndFixRun(FixRun& run) {
  // rmdir removes only an empty folder, so a file name added to JudgeFixes must be added here too.
  for (const char* name : {"a.vdb", "b.vdb", "c.vdb", "d.diff", "e.vdb", "out"}) std::remove((run.dir + "/" + name).c_str());
  rmdir(run.dir.c_str());
}

FixVerdict JudgeFixes(const Source& s, const std::string& said, FixRun& run) {
  FixVerdict v;
  const std::string a = run.dir + "/a.vdb", b = run.dir + "/b.vdb", c = run.dir + "/c.vdb", d = run.dir + "/d.diff",
                    e = run.dir + "/e.vdb", out = run.dir + "/out";
  // Each failure sets its own flag, but `why` keeps the first reason only.
  const auto fail = [&](bool& what, const std::string& why) {
    if (!what && v.why.empty()) v.why = why;
    what = true;
  };
  const auto ran = [&](int status, const char* what) {
    if (status >= 128) fail(v.crashed, std::string(what) + " ended by signal " + std::to_string(status - 128));
  };
  const std::vector<bool> all(s.edits.size(), true);
  const std::string file = Build(s, all).bytes;

  // In place, twice; and as a diff that patch applies to a copy.
  Write(a, file);
  // --fix rewrites a in place, so --diff needs its own copy of the unfixed file.
  Write(b, file);
  ran(Spawn({run.velmocheck, "--fix", a}, "/dev/null", out), "--fix");
  v.fixed = Read(a);
  ran(Spawn({run.velmocheck, "--fix", a}, "/dev/null", out), "a second --fix");
  if (Read(a) != v.fixed) fail(v.again, "a second --fix changed the file");
  ran(Spawn({run.velmocheck, "--diff", b}, "/dev/null", d), "--diff");
  if (Read(d).empty()) {
    if (v.fixed != file) fail(v.diff, "--diff printed nothing, and --fix changed the file");
  } else {
    ran(Spawn({"patch", "-s", "-f", "--no-backup-if-mismatch", "-o", c, b, d}, "/dev/null", out), "patch");
    if (Read(c) != v.fixed) fail(v.diff, "--diff applied by patch differs from --fix");
  }

  // What VelmoDB stores before and after.
  const Trace before = RunVelmoDB(file), after = RunVelmoDB(v.fixed);
  // A file that already stopped may stop again, if no fewer puzzles are stored: 12 before and 12
  // after passes, 11 after fails.
  if (after.error != 0 && (before.error == 0 || after.records < before.records)) {
    fail(v.earlier, "VelmoDB stops at line " + std::to_string(after.error) + " after --fix, with " + std::to_string(after.records) +
                        " puzzles stored, against " + (before.error ? "line " + std::to_string(before.error) : std::string("none")) +
                        " and " + std::to_string(before.records) + " before");
  }
  // Counted, not just noted, so duplicates must survive as often as they were stored: a record
  // stored twice before and once after is missed the second time.
  std::map<std::string, int> kept;
  for (unsigned r = 0; r < after.records; ++r) ++kept[Record(after, r)];
  const std::set<unsigned long> named = NamedLines(said);
  for (unsigned r = 0; r < before.records; ++r) {
    if (kept[Record(before, r)]-- > 0) continue;
    bool saidSo = false;
    unsigned long first = 0;
    for (std::size_t n = 0; n < before.lines.size(); ++n) {
      if (before.lines[n].record != static_cast<int>(r)) continue;
      if (!first) first = n + 1;
      // One named line is enough to excuse the whole puzzle. Trace lines count from 0, diagnostics
      // from 1.
      saidSo = saidSo || named.count(n + 1);
    }
    if (!saidSo) {
      fail(v.lost, "the puzzle stored from line " + std::to_string(first) + " is gone after --fix, and no diagnostic names a line of it");
      break;
    }
  }

  // The first single mistake the file alone can undo, made alone in the
  // pack, fixed through standard input and output.
  for (std::size_t k = 0; k < s.edits.size(); ++k) {
    if (s.edits[k].undo == Undo::kNone || s.edits[k].whole != Whole::kNone) continue;
    v.undo = s.edits[k].undo;
    std::vector<bool> only(s.edits.size(), false);
    only[k] = true;
    v.single = Build(s, only).bytes;
    Write(e, v.single);
    ran(Spawn({run.velmocheck, "--fix", "-"}, e, out), "--fix -");
    v.singleFixed = Read(out);
    // Building with no edit chosen gives the clean pack. The bool becomes 1 or 0, and -1 stays
    // where no edit qualified.
    v.restored = v.singleFixed == Build(s, std::vector<bool>(s.edits.size(), false)).bytes;
    break;
  }
  return v;
}

}  // namespace oracle
