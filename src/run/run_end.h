// How every run ends: normally, or through the first RunFailure, which is
// reported on one line with the place of the step that failed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talmira {

// The step of the run sequence that was under way: its phase and the
// ordinal of the call within that phase. Phase 0 is the start-up, before the
// first phase, which has no place to report.
struct RunPlace {
  uint16_t phase = 0;
  uint16_t call = 0;
};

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

// Writes the report, closes what is still open, prompts an interactive user
// for a key, and gives the exit status of a failed run.
int reportRunFailure(const char* message, RunPlace place, bool interactiveConsole);
// Closes what is still open and gives the exit status of a normal end.
int endRun();

}  // namespace talmira
