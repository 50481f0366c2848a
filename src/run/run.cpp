// The run sequence: every phase in its order, each opening, using and
// closing its own files. The first failure stops the run where it arises;
// what earlier phases wrote stays as written.
#include "run/run.h"

#include "base/run_failure.h"
#include "console/console_writer.h"
#include "hostdata/data_directory.h"
#include "hostdata/host_readers.h"
#include "platform/platform.h"
#include "publish/host_messages.h"
#include "publish/score_log.h"
#include "run/information.h"
#include "run/run_end.h"
#include "scoring/ranking.h"
#include "scoring/report_lines.h"
#include "scoring/ring_scoring.h"
#include "scoring/standings.h"

#include <cstring>
#include <new>

namespace talmira {

namespace {

struct RunState {
  RunPlace place;
  ConsoleUser user = ConsoleUser::absent;
  ConsoleWriter console;
  DataDirectory directory;
  Standings standings;
  HostFiles hostFiles;
  int16_t turnNumber = 0;
  ReportLines report;
};

void writeTitleBlock(ConsoleWriter& console, const DataDirectory& directory) {
  writeConsoleText(console, "\n");
  writeConsoleText(console, "Talmira score");
  endConsoleLine(console);
  writeConsoleText(console, "  Processing data in ");
  writeConsoleText(console, directory.text);
  writeConsoleText(console, "\n");
  endConsoleLine(console);
}

void runPhases(RunState& state, const std::vector<std::string>& arguments) {
  RunPlace& at = state.place;
  at = {1, 1};
  CommandArgument argument = readCommandArgument(arguments);
  at = {1, 2};
  state.directory = resolveDataDirectory(argument);

  at = {2, 1};
  writeTitleBlock(state.console, state.directory);
  // Held text goes out before the next file call, so that a run stopped at
  // any call has shown all it wrote before that call.
  writeOutConsole(state.console);

  at = {3, 1};
  readRaceNames(state.directory, state.standings, state.hostFiles);
  at = {3, 2};
  readParticipation(state.directory, state.standings, state.hostFiles);
  at = {3, 3};
  state.turnNumber = readTurnNumber(state.directory, state.hostFiles);

  at = {4, 1};
  walkPlanets(state.directory, state.standings, addPlanetPoints, state.hostFiles);

  at = {5, 1};
  rankStandings(state.standings);
  at = {5, 2};
  state.report = buildReportLines(state.standings, state.turnNumber);

  at = {6, 1};
  publishReport(state.console, state.directory, state.report, state.hostFiles);

  at = {7, 1};
  int16_t totalLength = encodeReportLines(state.report);
  at = {7, 2};
  appendHostMessages(state.directory, state.standings, state.report, totalLength, state.hostFiles);

  at = {8, 1};
}

}  // namespace

int run(int argc, char** argv) {
  // Before the run starts, no one is asked for a key.
  if (!prepareProcess()) {
    return reportRunFailure(failure::deviceUnavailable, RunPlace{}, ConsoleUser::absent);
  }
  startFileRun();
  if (!reserveFailureMemory()) {
    return reportRunFailure(failure::outOfMemory, {}, ConsoleUser::absent);
  }
  RunState state;
  state.console.holdsText = true;
  state.console.toTerminal = standardOutputIsTerminal();
  state.user = state.console.toTerminal && standardInputIsTerminal() ? ConsoleUser::present
                                                                     : ConsoleUser::absent;
  const char* failed = nullptr;
  const char* answer = nullptr;
  // Every allocation of the run is made in here, the arguments' first, where
  // a lack of memory becomes a failure like any other.
  try {
    std::vector<std::string> arguments = programArguments(argc, argv);
    answer = informationRequested(arguments);
    if (answer == nullptr) runPhases(state, arguments);
  } catch (const RunFailure& failure) {
    failed = failure.message;
  } catch (const std::bad_alloc&) {
    failed = failure::outOfMemory;
  }
  releaseFailureMemory();
  if (answer != nullptr) {
    writeStandardOutput(reinterpret_cast<const uint8_t*>(answer), std::strlen(answer));
    return exitNormal;
  }
  // What the console still holds comes before the report or the end.
  writeOutConsole(state.console);
  if (failed != nullptr) return reportRunFailure(failed, state.place, state.user);
  return endRun();
}

}  // namespace talmira
