// talmira-standings [options] DIR
// talmira-standings --help | --version
//
// Records the standings of DIR's current turn into a history of every turn, writes a page of
// them for players, and prints them as JSON on request. The figures are talmira's own: DIR is
// found by talmira's rules and read by its readers, scored and ranked by its code, but no host
// file is written or created (a missing one reads as zeros and stays missing).
//
// One run, in order:
// 1. DIR's host files give the turn and its standings (turn_standings.h).
// 2. Unless nothing is to be written (--no-record with --no-page), the lock file HISTORY.lock is
//    taken, so that runs at once follow one another from here to the end.
// 3. The history (standings_history.h), missing or empty for none yet, is read whole; one that is
//    not ours stops the run, its line named, before anything is written.
// 4. This turn's rows take the place of those the history holds for the turn.
// 5. The page, then the history, are each written whole beside their file and renamed over it
//    (whole_files.h), so that no reader ever finds half of one; neither may be a host file.
// 6. One summary line, or with --json the document of standings_json.h, on standard output.
//
// A failure says on standard error what could not be done, to which file and why, as
// "talmira-standings: cannot read DIR/pdata.hst: Permission denied", with exit status 1, and
// leaves the history and the page as they were (a history that was already renamed into place
// stays, whole). Exit status 2 for a wrong command line.

#include "base/run_failure.h"
#include "files/file_names.h"
#include "files/whole_files.h"
#include "hostdata/data_directory.h"
#include "information_answer.h"
#include "platform/platform.h"
#include "standings_history.h"
#include "standings_json.h"
#include "standings_options.h"
#include "standings_page.h"
#include "turn_standings.h"
#include "utf8_text.h"
#include "visible_bytes.h"

#include <cstdint>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char usage[] =
    "Usage: talmira-standings [options] DIR\n"
    "Records the standings of the current turn of the game host's data directory\n"
    "DIR, as talmira scores them, into a history of every turn, and writes a page\n"
    "of them for the players. Writes no host file.\n"
    "  --history FILE     the history (default DIR/talmira-history.csv)\n"
    "  --no-record        leave the history as it is\n"
    "  --html FILE        the page (default DIR/talmira-standings.html)\n"
    "  --no-page          write no page\n"
    "  --title TEXT       the page's heading (default DIR's last component)\n"
    "  --chart-turns N    the last N turns in the page's charts, 0 for all (100)\n"
    "  --json             print the turn, its standings and the history as JSON\n"
    "                     in place of the summary line\n"
    "Exit status: 0 when all went well, 1 when something could not be read or\n"
    "written, 2 for wrong usage.\n";

constexpr char version[] = "talmira-standings " TALMIRA_VERSION "\n";

constexpr char program[] = "talmira-standings: ";

// A file of DIR, named as the system names it: DIR found as talmira finds it.
std::string fileInDirectory(const talmira::DataDirectory& directory, std::string_view name) {
  return talmira::normalizeFileName(talmira::dataFilePath(directory, name)).path;
}

// DIR's last component as typed, separators of either kind and a drive passed over.
std::string defaultTitle(const std::string& typed) {
  const std::size_t end = typed.find_last_not_of("/\\");
  if (end == std::string::npos) return printableUtf8(typed);
  const std::size_t separator = typed.find_last_of("/\\:", end);
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  return printableUtf8(typed.substr(start, end + 1 - start));
}

std::string summaryLine(const TurnStandings& turn, const StandingsOptions& options,
                        const std::string& history, const std::string& page) {
  std::string line = "turn " + std::to_string(turn.turn) + ", " + std::to_string(turn.rows.size()) +
                     (turn.rows.size() == 1 ? " race: " : " races: ");
  line += options.record ? "recorded in " + visibleBytes(history) : "not recorded";
  line += options.writePage ? "; page " + visibleBytes(page) : "; no page";
  return line + "\n";
}

// What the run does, which a failure of a file call names.
struct Doing {
  const char* verb = "read";
};

int reportFailure(const talmira::RunFailure& failure, const Doing& doing,
                  const std::string& directory) {
  if (failure.reason != nullptr) {
    std::cerr << program << "cannot " << doing.verb << " " << visibleBytes(failure.path) << ": "
              << failure.reason << "\n";
  } else {
    std::cerr << program << visibleBytes(directory) << ": " << failure.message << "\n";
  }
  return 1;
}

int runStandings(const StandingsOptions& options) {
  Doing doing;
  try {
    const talmira::DataDirectory directory =
        talmira::resolveDataDirectory(talmira::readCommandArgument({options.directory}));
    const TurnStandings turn = readTurnStandings(directory);
    const std::string history =
        options.history ? *options.history : fileInDirectory(directory, "talmira-history.csv");
    const std::string page =
        options.page ? *options.page : fileInDirectory(directory, "talmira-standings.html");

    const bool writes = options.record || options.writePage;
    talmira::OsFile lock;
    if (writes) {
      doing.verb = "lock";
      lock = talmira::takeLockFile(history + ".lock");
    }
    doing.verb = "read";
    std::string bytes;
    talmira::readWholeFile(history, bytes);
    std::vector<StandingsRow> rows;
    HistoryProblem problem;
    if (!parseHistory(bytes, rows, problem)) {
      std::cerr << program << visibleBytes(history) << ", line " << problem.line << ": "
                << problem.what << "\n";
      return 1;
    }
    recordTurn(rows, turn.turn, turn.rows);
    doing.verb = "write";
    // The page first, so that a page that cannot be written leaves the history as it was.
    if (options.writePage) {
      const PageOptions pageOptions{
          options.title ? printableUtf8(*options.title) : defaultTitle(options.directory),
          options.chartTurns};
      talmira::replaceWholeFile(page, standingsPage(rows, pageOptions), turn.read.identities);
    }
    if (options.record) {
      talmira::replaceWholeFile(history, formatHistory(rows), turn.read.identities);
    }
    if (writes) talmira::closeFile(lock);

    std::cout << (options.json ? standingsJson(turn.turn, turn.rows, rows)
                               : summaryLine(turn, options, history, page))
              << std::flush;
    if (!std::cout) {
      std::cerr << program << "cannot write standard output\n";
      return 1;
    }
    return 0;
  } catch (const talmira::RunFailure& failure) {
    return reportFailure(failure, doing, options.directory);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = talmira::programArguments(argc, argv);
  if (answerInformationRequest(arguments, usage, version)) return 0;
  // A closed standard stream is held by the null device, so that no file opened later takes
  // its place and receives the summary.
  if (!talmira::prepareProcess()) return 1;
  StandingsOptions options;
  std::string wrong;
  if (!parseStandingsOptions(arguments, options, wrong)) {
    std::cerr << program << visibleBytes(wrong) << "\n"
              << "usage: talmira-standings [options] DIR (--help for the options)\n";
    return 2;
  }
  try {
    return runStandings(options);
  } catch (const std::bad_alloc&) {
    std::cerr << program << "out of memory\n";
    return 1;
  }
}
