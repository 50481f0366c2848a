// Running talmira-standings and talmira on temporary directories, and reading the history back
// by the tests' own code.
#pragma once

#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/host_files.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <set>
#include <string>
#include <vector>

namespace talmira::test {

RunResult runStandings(const std::vector<std::string>& arguments,
                       const std::vector<EnvChange>& environment = {});
RunResult runTalmira(const std::vector<std::string>& arguments);

// A file's path as a failure names it: on Windows with '\' between its components and no
// long-path prefix.
std::string failurePath(const std::string& path);

// The names in the directory, not below it.
std::set<std::string> entries(const std::string& directory);

// The five host files' names, as a game's directory holds them, for comparing with entries().
extern const std::set<std::string> hostFileNames;

// A parameterised case's name, for a table of cases that each carry one.
template <typename Case>
std::string caseName(const Case& info) {
  return info.param.name;
}

// One row of a history as its fields stand, unquoted.
struct CsvRow {
  std::string turn, rank, race, name, score, planets;
};

// The rows after the header, which must be the header; lines must end in 13 10. Throws
// std::runtime_error for anything else.
std::vector<CsvRow> historyRows(const std::string& bytes);

// "93.4" as 934, "-0.5" as -5.
int tenthsOf(const std::string& score);

}  // namespace talmira::test
