// The process on Windows: its arguments, and the settings a run makes for
// itself at its start.
#include "platform/platform.h"
#include "platform/wtf8_win32.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

namespace talmira {

// The C runtime's argv is in the ANSI code page, which cannot hold every
// name; the command line itself is UTF-16. Its words are split as every
// program's own C runtime splits them, quotes removed.
std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return {argv + (argc > 0 ? 1 : 0), argv + argc};
  for (int i = 1; i < count; ++i) arguments.push_back(wtf8FromWide(words[i]));
  LocalFree(static_cast<HLOCAL>(words));
  return arguments;
}

int64_t monotonicMilliseconds() { return static_cast<int64_t>(GetTickCount64()); }

void pauseFor(uint32_t milliseconds) { Sleep(milliseconds); }

// A handle that is closed or missing is never handed to a file opened later,
// so the standard ones need no holding: a write to a missing one goes
// nowhere.
bool prepareProcess() {
  // A drive without a medium must answer "not ready", not hold the run in a
  // message box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  return true;
}

}  // namespace talmira
