// The console on Windows. Bytes go out exactly as given, with WriteFile, to a
// file or a pipe; a console is given the same text as UTF-16, converted from
// the UTF-8 that a Linux terminal would get, so that it shows the same glyphs
// and no escape sequence reaches it.
#include "platform/platform.h"
#include "platform/wtf8_win32.h"

#include <windows.h>

#include <algorithm>

namespace talmira {

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode) != FALSE;
}

void writeToConsole(HANDLE console, const uint8_t* bytes, size_t count) {
  // A character cut between two writes waits for the rest of its bytes.
  static char held[4];
  static size_t heldCount = 0;
  std::string text(held, heldCount);
  text.append(reinterpret_cast<const char*>(bytes), count);
  size_t pending = 0;
  const std::wstring wide = shownWide(text, pending);
  heldCount = std::min(pending, sizeof held);
  std::copy(text.end() - static_cast<std::ptrdiff_t>(heldCount), text.end(), held);
  const wchar_t* next = wide.data();
  size_t left = wide.size();
  while (left > 0) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min<size_t>(left, 16384));
    if (WriteConsoleW(console, next, piece, &written, nullptr) == FALSE || written == 0) return;
    next += written;
    left -= written;
  }
}

// The prompt's input mode, put back by the control handler too when Ctrl+Break
// or the closing of the window ends the process during the wait.
HANDLE promptInput = nullptr;
DWORD promptSavedMode = 0;

BOOL WINAPI restoreInputMode(DWORD event) {
  (void)event;
  SetConsoleMode(promptInput, promptSavedMode);
  return FALSE;
}

bool isModifier(WORD key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU; }

}  // namespace

void writeStandardOutput(const uint8_t* bytes, size_t count) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  if (isConsole(output)) {
    writeToConsole(output, bytes, count);
    return;
  }
  while (count > 0) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min<size_t>(count, 1u << 20));
    if (WriteFile(output, bytes, piece, &written, nullptr) == FALSE || written == 0) return;
    bytes += written;
    count -= written;
  }
}

bool standardOutputIsTerminal() { return isConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool standardInputIsTerminal() { return isConsole(GetStdHandle(STD_INPUT_HANDLE)); }

// The console is written in UTF-16, which holds every glyph.
bool terminalTakesUtf8() { return true; }

void waitForKeyPress() {
  // The pause lets keys that were already on their way arrive, so that the
  // flush below discards them and only a key pressed after the prompt counts.
  Sleep(50);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  DWORD saved = 0;
  const bool haveMode = GetConsoleMode(input, &saved) != 0;
  if (haveMode) {
    promptInput = input;
    promptSavedMode = saved;
    SetConsoleCtrlHandler(restoreInputMode, TRUE);
    // Without processed input Ctrl+C is a key like any other.
    SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                                      ENABLE_ECHO_INPUT));
  }
  // The key-up of the Enter that started the program, a mouse move or a
  // resize is no key press; a closed console ends the wait.
  INPUT_RECORD record{};
  DWORD got = 0;
  while (ReadConsoleInputW(input, &record, 1, &got) != FALSE && got == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != FALSE &&
        !isModifier(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  if (haveMode) {
    SetConsoleMode(input, saved);
    SetConsoleCtrlHandler(restoreInputMode, FALSE);
  }
}

}  // namespace talmira
