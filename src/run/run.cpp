// The run sequence: every phase in its order, each opening, using and
// closing its own files. The first failure stops the run where it arises;
// what earlier phases wrote stays as written.
#include "run/run.h"

#include "hostdata/host_readers.h"
#include "platform/platform.h"
#include "publish/host_messages.h"
#include "publish/score_log.h"
#include "run/console_writer.h"
#include "run/data_directory.h"
#include "run/run_end.h"
#include "run/run_failure.h"
#include "scoring/report_lines.h"
#include "scoring/ring_scoring.h"
#include "scoring/standings.h"

#include <new>

namespace talmira {

namespace {

struct RunState {
  RunPlace place;
  bool interactiveConsole = false;
  ConsoleWriter console;
  DataDirectory directory;
  Standings standings;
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

void runPhases(RunState& state, int argc, const char* const* argv) {
  RunPlace& at = state.place;
  at = {1, 1};
  CommandArgument argument = readCommandArgument(argc, argv);
  at = {1, 2};
  state.directory = resolveDataDirectory(argument);

  at = {2, 1};
  writeTitleBlock(state.console, state.directory);

  at = {3, 1};
  readRaceNames(state.directory, state.standings);
  at = {3, 2};
  readParticipation(state.directory, state.standings);
  at = {3, 3};
  state.turnNumber = readTurnNumber(state.directory);

  at = {4, 1};
  walkPlanets(state.directory, state.standings, addPlanetPoints);

  at = {5, 1};
  rankStandings(state.standings);
  at = {5, 2};
  state.report = buildReportLines(state.standings, state.turnNumber);

  at = {6, 1};
  publishReport(state.console, state.directory, state.report);

  at = {7, 1};
  int16_t totalLength = encodeReportLines(state.report);
  at = {7, 2};
  appendHostMessages(state.directory, state.standings, state.report, totalLength);

  at = {8, 1};
}

}  // namespace

int run(int argc, const char* const* argv) {
  if (!prepareProcess()) return reportRunFailure(failure::deviceUnavailable, RunPlace{}, false);
  RunState state;
  state.console.toTerminal = standardOutputIsTerminal();
  state.interactiveConsole = state.console.toTerminal && standardInputIsTerminal();
  try {
    runPhases(state, argc, argv);
  } catch (const RunFailure& failure) {
    return reportRunFailure(failure.message, state.place, state.interactiveConsole);
  } catch (const std::bad_alloc&) {
    return reportRunFailure(failure::outOfMemory, state.place, state.interactiveConsole);
  }
  return endRun();
}

}  // namespace talmira
