#include <io.h>
#include <windows.h>

#include "os/fileid.h"
#include "os/wide_windows.h"

namespace velmo {

namespace {

// The volume's serial number and the file's index name a file on Windows,
// as device and inode do elsewhere; hard links share them.
FileId FromHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return {};
  const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool disk = GetFileType(h) == FILE_TYPE_DISK;
  return {true, info.dwVolumeSerialNumber,
          static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow, disk && !directory,
          directory, info.nNumberOfLinks};
}

}  // namespace

FileId IdOf(std::FILE* file) { return FromHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))); }

FileId IdOf(const char* path) {
  wchar_t wide[kPathMax];
  if (!ToWide(path, wide)) return {};
  // Backup semantics open directories too.
  HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  const FileId id = FromHandle(h);
  CloseHandle(h);
  return id;
}

bool IsLink(const char* path) {
  wchar_t wide[kPathMax];
  if (!ToWide(path, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace velmo
