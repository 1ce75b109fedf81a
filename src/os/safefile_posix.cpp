#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "os/safefile.h"
#include "os/safefile_os.h"

namespace velmo {

namespace {

constexpr int kMaxLinks = 40;
constexpr char kPartial[] = "velmodb-partial-";  // what a SIGKILL can leave says what it is

static_assert(sizeof(sigset_t) <= sizeof(NewFile::saved));

bool Join(char* out, const char* a, std::size_t alen, const char* b) {
  const std::size_t blen = std::strlen(b);
  if (alen + 1 + blen >= kPathMax) return false;
  std::memmove(out, a, alen);
  out[alen] = '/';
  std::memcpy(out + alen + 1, b, blen + 1);
  return true;
}

bool Copy(char* out, const char* from) {
  const std::size_t length = std::strlen(from);
  if (length >= kPathMax) return false;
  std::memmove(out, from, length + 1);
  return true;
}

// The directory part of `path` and where its last component starts.
const char* SplitPath(const char* path, char* dir) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    std::memcpy(dir, ".", 2);
    return path;
  }
  const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  std::memcpy(dir, path, length);
  dir[length] = '\0';
  return slash + 1;
}

// Follows symbolic links from `path` to the name that holds the file, or
// would hold it: a dangling link leads to the file it names.
bool ResolveLinks(const char* path, char* out) {
  if (!Copy(out, path)) return false;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[kPathMax];
    const ssize_t n = readlink(out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    if (link[0] == '/') {
      if (!Copy(out, link)) return false;
      continue;
    }
    const char* slash = std::strrchr(out, '/');
    if (!slash) {
      if (!Copy(out, link)) return false;
    } else if (!Join(out, out, static_cast<std::size_t>(slash - out), link)) {
      return false;
    }
  }
  return false;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The temporary names this run has on disk, for the signal handler to
// remove: a handler reaches nothing but statics. Changed only while the
// signals are held, so the handler never sees half of a change.
struct Names {
  const char* held[2];
  bool handling;
};
Names names;

extern "C" void RemoveNamesAndStop(int signal) {
  for (const char* name : names.held) {
    if (name) unlink(name);
  }
  // The handler was reset on entry (SA_RESETHAND): once it returns, the
  // signal raised again ends the run with the signal's own status.
  raise(signal);
}

// From the first temporary name on, a stop signal removes the names first;
// a signal the run was started ignoring stays ignored.
void HandleStopSignals() {
  if (names.handling) return;
  names.handling = true;
  for (int signal : kStopSignals) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveNamesAndStop;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
}

void HoldSignals(NewFile& f) {
  if (f.masked) return;
  sigset_t held;
  sigemptyset(&held);
  for (int s : kStopSignals) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(f.saved));
  f.masked = true;
}

// A signal held back meanwhile is handled now.
void ReleaseSignals(NewFile& f) {
  if (!f.masked) return;
  f.masked = false;
  sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(f.saved), nullptr);
}

// With the signals held: `f.temp` now names the file, or no longer does.
void Register(NewFile& f, bool named) {
  HandleStopSignals();
  for (const char*& name : names.held) {
    if (named && !name) {
      name = f.temp;
      return;
    }
    if (!named && name == f.temp) name = nullptr;
  }
}

// Writes into f.temp a name beside the target that nothing else uses yet.
bool NextName(NewFile& f, unsigned attempt) {
  char dir[kPathMax];
  SplitPath(f.target, dir);
  char base[64];
  std::snprintf(base, sizeof base, "%s%ld-%u", kPartial, static_cast<long>(getpid()), attempt);
  return Join(f.temp, dir, std::strlen(dir), base);
}

// A file no name leads to, which vanishes by itself if the run dies.
int OpenUnnamed(const char* dir) {
#ifdef O_TMPFILE
  // Naming it later goes through /proc.
  if (access("/proc/self/fd", X_OK) == 0) return open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
  (void)dir;
  errno = EOPNOTSUPP;
  return -1;
}

int OpenNamed(NewFile& f) {
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    if (!NextName(f, attempt)) return -1;
    const int fd = open(f.temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool LinkUnnamed(NewFile& f) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fileno(f.stream));
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    if (!NextName(f, attempt)) return false;
    if (linkat(AT_FDCWD, self, AT_FDCWD, f.temp, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

bool OpenNew(NewFile& f, const char* path, Follow follow) {
  f.stream = nullptr;
  f.direct = f.named = f.masked = false;
  f.groupKept = true;
  f.temp[0] = '\0';
  struct stat st;
  if (follow == Follow::kLinks) {
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
      if (S_ISDIR(st.st_mode)) return false;
      f.direct = true;
      f.stream = std::fopen(path, "wb");
      return f.stream != nullptr;
    }
    if (!ResolveLinks(path, f.target)) return false;
  } else if (!Copy(f.target, path)) {
    return false;
  }
  const bool found = lstat(f.target, &st) == 0;
  // A name the file system refuses (too long, say) is refused now, before
  // anything is written.
  if (!found && errno != ENOENT) return false;
  if (found && S_ISDIR(st.st_mode)) return false;
  const bool exists = found && S_ISREG(st.st_mode);
  // A file that cannot be written in place is not replaced either.
  if (exists && access(f.target, W_OK) != 0) return false;

  char dir[kPathMax];
  if (*SplitPath(f.target, dir) == '\0') return false;
  int fd = OpenUnnamed(dir);
  if (fd < 0) {
    // Only the creation of the name is one instant with its registration.
    HoldSignals(f);
    fd = OpenNamed(f);
    if (fd >= 0) {
      f.named = true;
      Register(f, true);
    }
    ReleaseSignals(f);
    if (fd < 0) return false;
  }
  if (exists) {
    // The owner can only be kept where the run may give files away; the
    // permission bits are kept in any case, after it, as chown clears set-id bits.
    // The group alone can be kept by a member of it.
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) errno = 0;
    fchmod(fd, st.st_mode & 07777);
    struct stat made;
    f.groupKept = fstat(fd, &made) == 0 && made.st_gid == st.st_gid;
  }
  f.stream = fdopen(fd, "w+b");
  if (!f.stream) {
    close(fd);
    CloseNew(f);
    return false;
  }
  return true;
}

bool NameFile(NewFile& f) {
  if (f.named) return true;
  HoldSignals(f);
  f.named = LinkUnnamed(f);
  if (f.named) Register(f, true);
  ReleaseSignals(f);
  return f.named;
}

bool ReplaceTarget(NewFile& f) {
  HoldSignals(f);
  const bool replaced = std::rename(f.temp, f.target) == 0;
  if (replaced) Register(f, false);
  ReleaseSignals(f);
  return replaced;
}

void RemoveName(NewFile& f) {
  HoldSignals(f);
  unlink(f.temp);
  Register(f, false);
  ReleaseSignals(f);
}

void NamesGone(NewFile&) {}

bool LeadsTo(const char* path, const char* name) {
  char target[kPathMax];
  char dir[kPathMax];
  if (!ResolveLinks(path, target)) return false;
  if (std::strcmp(SplitPath(target, dir), name) != 0) return false;
  struct stat here;
  struct stat there;
  return stat(".", &here) == 0 && stat(dir, &there) == 0 && here.st_dev == there.st_dev &&
         here.st_ino == there.st_ino;
}

}  // namespace velmo
