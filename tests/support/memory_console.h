// The console and the process of a run in memory, the sibling of the
// platform's console half that goes with the in-memory file system.
#pragma once

#include <string>

namespace talmira::test {

struct MemoryConsole {
  std::string output;  // every byte written to standard output
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  bool takesUtf8 = false;
  int keyWaits = 0;  // times the run waited for a key
};

MemoryConsole& memoryConsole();

}  // namespace talmira::test
