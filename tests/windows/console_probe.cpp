// What a person would read in a Windows console: runs a program in one and
// writes the console's text back as UTF-8, read from its screen buffer.
//
//   console_probe show CODEPAGE OUT PROGRAM [ARG...]
//     PROGRAM runs in a console of this probe's, as from cmd, with output
//     code page CODEPAGE; its standard output goes to the console, or to the
//     new file OUT unless OUT is "-". Standard error goes to the console.
//   console_probe drop DONE PROGRAM [ARG...]
//     PROGRAM runs in a console of its own, as a file dropped on it from
//     Explorer does. Once the file DONE exists (PROGRAM writes it) and the
//     console shows "Press a key", a key is pressed in it.
//
// Standard output: the console's lines, then "exit N". Exit status 0, or 3
// where the probe itself failed, with why on standard error.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr DWORD kBound = 300 * 1000;  // the most a step may take before the probe calls it hung

int Fail(const char* what) {
  std::fprintf(stderr, "console_probe: %s (error %lu)\n", what, GetLastError());
  return 3;
}

// The command line CommandLineToArgvW splits back into `args`.
void Quote(wchar_t* line, std::size_t room, wchar_t** args, int count) {
  std::size_t n = 0;
  const auto put = [&](wchar_t c) {
    if (n + 1 < room) line[n++] = c;
  };
  for (int i = 0; i < count; ++i) {
    if (i > 0) put(L' ');
    put(L'"');
    std::size_t slashes = 0;
    for (const wchar_t* p = args[i]; *p; ++p) {
      if (*p == L'\\') {
        ++slashes;
        continue;
      }
      for (std::size_t k = 0; k < slashes * (*p == L'"' ? 2 : 1); ++k) put(L'\\');
      slashes = 0;
      if (*p == L'"') put(L'\\');
      put(*p);
    }
    for (std::size_t k = 0; k < slashes * 2; ++k) put(L'\\');
    put(L'"');
  }
  line[n] = L'\0';
}

HANDLE OpenConsole(const wchar_t* name) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     OPEN_EXISTING, 0, nullptr);
}

// The screen's text up to the cursor's line, each line's trailing blanks
// dropped; `out` holds `room` characters.
void ScreenText(HANDLE console, wchar_t* out, std::size_t room) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  std::size_t n = 0;
  out[0] = L'\0';
  if (!GetConsoleScreenBufferInfo(console, &info)) return;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    wchar_t row[512];
    DWORD got = 0;
    const DWORD width = info.dwSize.X < 512 ? static_cast<DWORD>(info.dwSize.X) : 512;
    if (!ReadConsoleOutputCharacterW(console, row, width, COORD{0, y}, &got)) return;
    while (got > 0 && row[got - 1] == L' ') --got;
    if (y == info.dwCursorPosition.Y && got == 0) break;
    for (DWORD k = 0; k < got && n + 2 < room; ++k) out[n++] = row[k];
    if (n + 2 < room) out[n++] = L'\n';
  }
  out[n] = L'\0';
}

void Report(HANDLE to, HANDLE console, DWORD code) {
  static wchar_t text[64 * 1024];
  static char bytes[4 * 64 * 1024];
  ScreenText(console, text, sizeof text / sizeof *text);
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
  DWORD written;
  if (n > 1) WriteFile(to, bytes, static_cast<DWORD>(n - 1), &written, nullptr);
  char tail[32];
  const int t = std::snprintf(tail, sizeof tail, "exit %lu\n", code);
  WriteFile(to, tail, static_cast<DWORD>(t), &written, nullptr);
}

bool Start(wchar_t** args, int count, DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& child) {
  static wchar_t line[32 * 1024];
  Quote(line, sizeof line / sizeof *line, args, count);
  return CreateProcessW(nullptr, line, nullptr, nullptr, (startup.dwFlags & STARTF_USESTDHANDLES) != 0, flags,
                        nullptr, nullptr, &startup, &child);
}

// Inside the console that `show` made: the program shares it.
int ShowInside(const wchar_t* codepage, const wchar_t* outName, wchar_t** program, int count) {
  const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!SetConsoleOutputCP(static_cast<UINT>(std::wcstoul(codepage, nullptr, 10)))) return Fail("code page");
  const HANDLE out = OpenConsole(L"CONOUT$");
  const HANDLE in = OpenConsole(L"CONIN$");
  if (out == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) return Fail("no console");
  // Wide enough that no line of the tests wraps.
  SetConsoleScreenBufferSize(out, COORD{300, 300});
  HANDLE file = out;
  if (std::wcscmp(outName, L"-") != 0) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    file = CreateFileW(outName, GENERIC_WRITE, 0, &inherit, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail("output file");
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = file;
  startup.hStdError = out;
  PROCESS_INFORMATION child;
  if (!Start(program, count, 0, startup, child)) return Fail("program");
  if (WaitForSingleObject(child.hProcess, kBound) != WAIT_OBJECT_0) {
    TerminateProcess(child.hProcess, 9);
    return Fail("the program did not end: it waited where it must not");
  }
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  if (file != out) CloseHandle(file);
  Report(report, out, code);
  return 0;
}

// A console without a window, which Wine gives a process started so.
int Show(wchar_t** args, int count) {
  const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  SetHandleInformation(report, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  static wchar_t* inner[256];
  inner[0] = self;
  inner[1] = const_cast<wchar_t*>(L"inside");
  for (int i = 0; i < count && i + 2 < 256; ++i) inner[i + 2] = args[i];
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = report;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  SetHandleInformation(startup.hStdError, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION child;
  if (!Start(inner, count + 2, CREATE_NO_WINDOW, startup, child)) return Fail("console");
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 3;
  GetExitCodeProcess(child.hProcess, &code);
  return static_cast<int>(code);
}

bool Contains(HANDLE console, const wchar_t* what) {
  static wchar_t text[64 * 1024];
  ScreenText(console, text, sizeof text / sizeof *text);
  return std::wcsstr(text, what) != nullptr;
}

// Each wait below is for a state the program must reach; none is a guess
// at how long it takes.
int Drop(const wchar_t* done, wchar_t** program, int count) {
  const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child;
  if (!Start(program, count, CREATE_NO_WINDOW, startup, child)) return Fail("program");
  // The program has looked at its console's processes once its file is
  // written: only then may this probe join them.
  const DWORD started = GetTickCount();
  while (GetFileAttributesW(done) == INVALID_FILE_ATTRIBUTES) {
    if (WaitForSingleObject(child.hProcess, 10) == WAIT_OBJECT_0) return Fail("the program ended without its file");
    if (GetTickCount() - started > kBound) return Fail("no file");
  }
  FreeConsole();
  while (!AttachConsole(child.dwProcessId)) {
    if (WaitForSingleObject(child.hProcess, 10) == WAIT_OBJECT_0) return Fail("the program did not wait for a key");
    if (GetTickCount() - started > kBound) return Fail("no console to join");
  }
  const HANDLE out = OpenConsole(L"CONOUT$");
  const HANDLE in = OpenConsole(L"CONIN$");
  if (out == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) return Fail("no console");
  while (!Contains(out, L"Press a key")) {
    if (WaitForSingleObject(child.hProcess, 10) == WAIT_OBJECT_0) return Fail("the program did not wait for a key");
    if (GetTickCount() - started > kBound) return Fail("no word of a key");
  }
  // It waits for the key, which has not been pressed: it cannot have ended.
  if (WaitForSingleObject(child.hProcess, 0) != WAIT_TIMEOUT) return Fail("the program did not wait for a key");
  INPUT_RECORD key[2]{};
  for (int i = 0; i < 2; ++i) {
    key[i].EventType = KEY_EVENT;
    key[i].Event.KeyEvent.bKeyDown = i == 0;
    key[i].Event.KeyEvent.wRepeatCount = 1;
    key[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
    key[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
  }
  DWORD written;
  if (!WriteConsoleInputW(in, key, 2, &written)) return Fail("key");
  if (WaitForSingleObject(child.hProcess, kBound) != WAIT_OBJECT_0) return Fail("the key did not end the program");
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  Report(report, out, code);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 5 && std::wcscmp(argv[1], L"show") == 0) return Show(argv + 1, argc - 1);
  if (argc >= 6 && std::wcscmp(argv[1], L"inside") == 0) return ShowInside(argv[3], argv[4], argv + 5, argc - 5);
  if (argc >= 4 && std::wcscmp(argv[1], L"drop") == 0) return Drop(argv[2], argv + 3, argc - 3);
  std::fputs("usage: console_probe show CODEPAGE OUT PROGRAM [ARG...] | drop DONE PROGRAM [ARG...]\n", stderr);
  return 3;
}
