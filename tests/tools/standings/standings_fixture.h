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

// The time that every run of the tests records, 2027-01-01T13:05:00Z, as SOURCE_DATE_EPOCH gives
// it (1798808700 seconds): runStandings sets it unless the environment given sets it otherwise,
// and a test that starts the program by other means puts in fixedClock.
extern const char recordedTime[];
extern const EnvChange fixedClock;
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

// The headers of the history's two versions, each with its line end.
extern const char historyHeader1[];
extern const char historyHeader2[];

// One row of a history as its fields stand, unquoted.
struct CsvRow {
  std::string turn, rank, race, name, score, planets, recorded, game;
};

// The rows after the header, which must be version 2's, as the program writes it; lines must end
// in 13 10. Throws std::runtime_error for anything else.
std::vector<CsvRow> historyRows(const std::string& bytes);

// Rows of version 1's six fields, each line ending in 13 10, as version 2 writes them with the
// recorded time and the game after them: the rows of a turn recorded now, or with both empty,
// rows written back from version 1.
std::string recordedRows(const std::string& rows, const std::string& recorded,
                         const std::string& game);

// smallGame's map as the history names its game, from the SHA-256 of its 500 pairs, all
// (2500, 2000).
extern const char smallGameMap[];

// "93.4" as 934, "-0.5" as -5.
int tenthsOf(const std::string& score);

}  // namespace talmira::test
