#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "charset/charset.h"
#include "os/safefile.h"
#include "os/system.h"
#include "os/wide_windows.h"

namespace velmo {

void Arguments(int& argc, char**& argv) {
  // The C runtime's argv went through the ANSI code page, which loses every
  // character it lacks: the wide command line keeps them all.
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return;
  auto** out = static_cast<char**>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(char*)));
  if (!out) return;
  for (int i = 0; i < n; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    out[i] = static_cast<char*>(std::malloc(static_cast<std::size_t>(size > 0 ? size : 1)));
    if (!out[i]) return;
    out[i][0] = '\0';
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, out[i], size, nullptr, nullptr);
  }
  LocalFree(wide);
  argc = n;
  argv = out;
}

std::FILE* OpenFile(const char* path, const char* mode) {
  wchar_t wpath[kPathMax];
  wchar_t wmode[8];
  if (!ToWide(path, wpath) || !ToWide(mode, wmode, 8)) return nullptr;
  std::FILE* file = _wfopen(wpath, wmode);
  // Windows refuses a directory as "access denied"; say what it is, as elsewhere.
  if (!file && errno == EACCES) {
    const DWORD attributes = GetFileAttributesW(wpath);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) errno = EISDIR;
  }
  return file;
}

void BinaryInput() { _setmode(_fileno(stdin), _O_BINARY); }

void BlockOutput() {}

// Windows has neither signal: such writes fail already.
void WritesFailRatherThanSignal() {}

std::FILE* TemporaryFile() {
  // The C runtime's tmpfile() writes to the root of the drive, which users
  // may not write to: the user's temporary folder instead, the file created
  // new under a unique name and deleted by the runtime when closed ("D").
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"vdb", 0, name) == 0) return nullptr;
  std::FILE* file = _wfopen(name, L"w+bD");
  if (!file) DeleteFileW(name);
  return file;
}

bool DescriptionBytes(const char* arg, char* name, std::size_t max, std::size_t& length) {
  // Characters arrive here, so they are stored as the handheld shows them.
  return Utf8ToWindows1252(arg, name, max, length);
}

}  // namespace velmo
