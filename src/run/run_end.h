// How every run ends: normally, or through the first RunFailure, which is
// reported on one line with the place of the step that failed.
#pragma once

#include "base/run_place.h"

#include <cstddef>
#include <cstdint>

namespace talmira {

inline constexpr int exitNormal = 0;
inline constexpr int exitFailed = 1;

// The report's bytes: 13 10, the message, " in module TALMIRA  at address
// PPPP:CCCC" when there is a place, 13 10. Held in the record itself, so
// that a run out of memory can still be reported; a message longer than any
// failure text is cut.
inline constexpr size_t longestFailureText = 40;
struct FailureReport {
  char bytes[2 + longestFailureText + sizeof " in module TALMIRA  at address PPPP:CCCC" - 1 + 2];
  size_t length = 0;
};
FailureReport failureReport(const char* message, RunPlace place);

// Whether someone is there to press a key: standard output and standard
// input are both a terminal.
enum class ConsoleUser : uint8_t { absent, present };

// Writes the report, closes what is still open, prompts a user who is present
// for a key, and gives the exit status of a failed run.
int reportRunFailure(const char* message, RunPlace place, ConsoleUser user);
// Closes what is still open and gives the exit status of a normal end.
int endRun();

}  // namespace talmira
