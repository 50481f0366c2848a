// Another program holding the lock that talmira and its tools take, and a
// program under test started to wait for it: the tests of the lock's wait.
// POSIX only.
#pragma once

#include "support/child_process.h"

#include <string>

namespace talmira::test {

// Takes the exclusive lock of the whole file (F_OFD_SETLK), creating the file
// when asked to: the descriptor that holds it, or -1. Closing it gives the
// lock up.
int holdWholeFileLock(const std::string& path, bool create = false);

// A program started with no input, its output and errors on one pipe.
struct WaitingRun {
  ChildId child{};
  Pipe output;
};
WaitingRun startWaitingRun(const ProgramCommand& command);

// Waits for its end: how it ended, and all it wrote.
struct WaitingEnd {
  ChildEnd end;
  std::string output;
};
WaitingEnd finishWaitingRun(WaitingRun& run);

}  // namespace talmira::test
