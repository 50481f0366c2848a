// The console and the process of a run in memory, the sibling of the
// platform's console half that goes with the in-memory file system.
#pragma once

#include <cstdint>
#include <string>

namespace talmira::test {

struct MemoryConsole {
  std::string output;  // every byte written to standard output
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  bool takesUtf8 = false;
  int keyWaits = 0;  // times the run waited for a key
  // The monotonic clock in milliseconds: only a pause moves it on, at once.
  int64_t clock = 0;
};

MemoryConsole& memoryConsole();

}  // namespace talmira::test
