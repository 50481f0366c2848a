// The console and process half of the platform in memory.
#include "support/memory_console.h"

#include "platform/platform.h"

namespace talmira {

std::vector<std::string> programArguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

// A run in memory has no process-wide settings to make: no signal can come
// from a pipe or a file size limit, and no standard stream is a descriptor.
bool prepareProcess() { return true; }

int64_t monotonicMilliseconds() { return test::memoryConsole().clock; }

// A run in memory waits for nothing: the pause only moves the clock on.
void pauseFor(uint32_t milliseconds) { test::memoryConsole().clock += milliseconds; }

void writeStandardOutput(const uint8_t* bytes, size_t count) {
  test::memoryConsole().output.append(reinterpret_cast<const char*>(bytes), count);
}

bool standardOutputIsTerminal() { return test::memoryConsole().outputIsTerminal; }

bool standardInputIsTerminal() { return test::memoryConsole().inputIsTerminal; }

bool terminalTakesUtf8() { return test::memoryConsole().takesUtf8; }

void waitForKeyPress() { ++test::memoryConsole().keyWaits; }

}  // namespace talmira

namespace talmira::test {

MemoryConsole& memoryConsole() {
  static MemoryConsole console;
  return console;
}

}  // namespace talmira::test
