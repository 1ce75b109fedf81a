#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include "os/safefile.h"
#include "os/safefile_os.h"
#include "os/wide_windows.h"

namespace velmo {

namespace {

constexpr char kPartial[] = "velmodb-partial-";  // what a killed run can leave says what it is

bool Copy(char* out, const char* from) {
  const std::size_t length = std::strlen(from);
  if (length >= kPathMax) return false;
  std::memmove(out, from, length + 1);
  return true;
}

// The length of the directory part of `path`, its separator included.
std::size_t DirectoryLength(const char* path) {
  std::size_t end = 0;
  for (std::size_t i = 0; path[i]; ++i) {
    if (path[i] == '/' || path[i] == '\\' || path[i] == ':') end = i + 1;
  }
  return end;
}

// Creates, exclusively, a file beside the target under a name nothing uses yet.
HANDLE CreateBeside(NewFile& f) {
  const std::size_t dir = DirectoryLength(f.target);
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    char base[64];
    std::snprintf(base, sizeof base, "%s%lu-%u", kPartial, static_cast<unsigned long>(GetCurrentProcessId()),
                  attempt);
    if (dir + std::strlen(base) >= kPathMax) return INVALID_HANDLE_VALUE;
    std::memcpy(f.temp, f.target, dir);
    std::strcpy(f.temp + dir, base);
    wchar_t wide[kPathMax];
    if (!ToWide(f.temp, wide)) return INVALID_HANDLE_VALUE;
    // Shared for deletion, so that it can be renamed while open.
    HANDLE h = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

// A device such as NUL or CON, or a pipe: something that is written in place.
bool IsDevice(const wchar_t* path) {
  HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(h) != FILE_TYPE_DISK;
  CloseHandle(h);
  return device;
}

}  // namespace

bool OpenNew(NewFile& f, const char* path, Follow follow) {
  f.stream = nullptr;
  f.direct = f.named = f.masked = false;
  f.groupKept = true;  // a new file takes the folder's permissions: there is no group to lose
  f.temp[0] = '\0';
  wchar_t wide[kPathMax];
  if (!Copy(f.target, path) || !ToWide(path, wide)) return false;
  if (follow == Follow::kLinks && IsDevice(wide)) {
    f.direct = true;
    f.stream = _wfopen(wide, L"wb");
    return f.stream != nullptr;
  }
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // A file that cannot be written in place is not replaced either.
    if (attributes & FILE_ATTRIBUTE_READONLY) return false;
  }
  HANDLE h = CreateBeside(f);
  if (h == INVALID_HANDLE_VALUE) return false;
  f.named = true;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    CloseNew(f);
    return false;
  }
  f.stream = _fdopen(fd, "w+b");
  if (!f.stream) {
    _close(fd);
    CloseNew(f);
    return false;
  }
  return true;
}

// Created under its own name already.
bool NameFile(NewFile&) { return true; }

bool ReplaceTarget(NewFile& f) {
  wchar_t from[kPathMax];
  wchar_t to[kPathMax];
  if (!ToWide(f.temp, from) || !ToWide(f.target, to)) return false;
  // A file another run still has open cannot be replaced at once; it is
  // closed within moments, so the rename is tried again for a while.
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
    Sleep(10);
  }
  return false;
}

void RemoveName(NewFile& f) {
  wchar_t wide[kPathMax];
  if (ToWide(f.temp, wide)) DeleteFileW(wide);
}

void NamesGone(NewFile&) {}

bool LeadsTo(const char* path, const char* name) {
  // No links to follow here: the same full name, whatever the case, is the same file.
  wchar_t a[kPathMax], b[kPathMax], fullA[kPathMax], fullB[kPathMax];
  if (!ToWide(path, a) || !ToWide(name, b)) return false;
  const DWORD na = GetFullPathNameW(a, kPathMax, fullA, nullptr);
  const DWORD nb = GetFullPathNameW(b, kPathMax, fullB, nullptr);
  if (na == 0 || nb == 0 || na >= kPathMax || nb >= kPathMax) return false;
  return CompareStringOrdinal(fullA, static_cast<int>(na), fullB, static_cast<int>(nb), TRUE) == CSTR_EQUAL;
}

}  // namespace velmo
