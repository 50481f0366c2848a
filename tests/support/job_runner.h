// The whole job run in this process, as `talmira ARGUMENT` runs it: the
// tests over the in-memory platform and the fuzzers call the program's own
// entry rather than starting a child, so that a fault or a check can reach
// into the same process.
#pragma once

#include "run/run.h"

#include <string>

namespace talmira::test {

// The exit status of the run.
inline int runJobInProcess(const std::string& argument) {
  std::string program = "talmira";
  std::string word = argument;
  char* argv[] = {program.data(), word.data(), nullptr};
  return run(2, argv);
}

}  // namespace talmira::test
