#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "charset/charset.h"
#include "os/console.h"

namespace velmo {

namespace {

HANDLE ConsoleOf(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

bool WriteWide(HANDLE console, const wchar_t* text, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(console, text, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
    text += written;
    size -= written;
  }
  return true;
}

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

void WaitForKey() {
  std::fflush(stdout);
  std::fflush(stderr);
  const HANDLE out = OpenConsole(L"CONOUT$");
  const HANDLE in = OpenConsole(L"CONIN$");
  if (out == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) return;
  // On a line of its own, after whatever the run left on the last one.
  CONSOLE_SCREEN_BUFFER_INFO screen;
  const bool midLine = GetConsoleScreenBufferInfo(out, &screen) && screen.dwCursorPosition.X != 0;
  constexpr wchar_t kPrompt[] = L"\nPress a key to close this window.";
  const wchar_t* prompt = midLine ? kPrompt : kPrompt + 1;
  WriteWide(out, prompt, std::wcslen(prompt));
  INPUT_RECORD event;
  DWORD got = 0;
  while (ReadConsoleInputW(in, &event, 1, &got) && got == 1) {
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) break;
  }
  CloseHandle(in);
  CloseHandle(out);
}

}  // namespace

bool ShowsCharacters(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

bool PutText(std::FILE* stream, const char* text, std::size_t size, Charset charset) {
  const HANDLE console = ConsoleOf(stream);
  if (!console) return std::fwrite(text, 1, size, stream) == size;
  // What the stream holds goes first, in its place.
  if (std::fflush(stream) != 0) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  wchar_t wide[512];
  std::size_t n = 0;
  for (std::size_t i = 0; i < size;) {
    std::size_t taken = 1;
    std::uint32_t code = charset == Charset::kUtf8 ? DecodeUtf8(bytes + i, size - i, taken)
                                                     : Windows1252Character(bytes[i]);
    if (code == kInvalidUtf8) code = 0xFFFD;
    i += taken;
    if (n + 2 > sizeof wide / sizeof *wide) {
      if (!WriteWide(console, wide, n)) return false;
      n = 0;
    }
    if (code >= 0x10000) {
      wide[n++] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide[n++] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      wide[n++] = static_cast<wchar_t>(code);
    }
  }
  return WriteWide(console, wide, n);
}

void HoldOwnConsole() {
  // Explorer gives a program a console of its own, which closes with it;
  // cmd, a script or a pipe shares theirs, or gives none. Only where a key
  // can be read and the output is on the console is there anything to hold.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  if (!ConsoleOf(stdin) || (!ConsoleOf(stdout) && !ConsoleOf(stderr))) return;
  std::atexit(WaitForKey);
}

}  // namespace velmo
