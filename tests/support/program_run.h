// Running a program to its end with its output captured through pipes.
#pragma once

#include <chrono>
#include <string>

#include "support/child_process.h"

namespace talmira::test {

struct RunRequest {
  ProgramCommand command{};
  std::string inputFile{};  // standard input from this file; empty: /dev/null
  std::chrono::milliseconds timeout{20000};
};

struct RunResult {
  std::string out;        // standard output, byte for byte
  std::string err;        // standard error
  int exitStatus = -1;    // -1 when a signal ended the program
  int signal = 0;         // the terminating signal, or 0
  bool timedOut = false;  // killed with SIGKILL when the timeout passed
};

// Runs the program with standard output and standard error each on a pipe,
// in a session of its own without a controlling terminal. When the program
// has ended, what its leftover children still hold open is not waited for:
// they are killed. Throws std::runtime_error when it cannot be started.
RunResult runProgram(const RunRequest& request);

}  // namespace talmira::test
