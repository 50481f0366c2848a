// The failure report of a failed run as its console shows it, made by the
// tests' own code, and read back from a run's output.
#pragma once

#include <string>

#include "support/program_run.h"

namespace talmira::test {

// The report between its line breaks: 13 10, "MESSAGE in module TALMIRA  at
// address PLACE", 13 10.
std::string failureReport(const std::string& message, const std::string& place);

// The last line of the console, without its line breaks: the failure
// report of a run that failed.
std::string lastReport(const RunResult& result);

}  // namespace talmira::test
