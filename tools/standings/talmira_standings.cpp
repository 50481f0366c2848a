// talmira-standings [options] DIR
// talmira-standings --help | --version
//
// The program's entry: the information requests, the process's settings, then the run
// (standings_run.h).

#include "common/information_answer.h"
#include "platform/platform.h"
#include "standings/standings_run.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr char usage[] =
    "Usage: talmira-standings [options] DIR\n"
    "Records the standings of the current turn of the game host's data directory\n"
    "DIR, as talmira scores them, into a history of every turn, and writes a page\n"
    "of them for the players. Writes no host file.\n"
    "  --history FILE     the history (default DIR/talmira-history.csv)\n"
    "  --no-record        leave the history as it is\n"
    "  --html FILE        the page (default DIR/talmira-standings.html); - writes\n"
    "                     it to standard output in place of the summary line\n"
    "  --no-page          write no page\n"
    "  --feed FILE        an Atom feed of the last 20 turns (default\n"
    "                     talmira-standings.atom beside the page; none without a\n"
    "                     page file unless named)\n"
    "  --no-feed          write no feed\n"
    "  --title TEXT       the page's heading (default DIR's last component)\n"
    "  --chart-turns N    chart the last N turns the history holds, 0 for all (100)\n"
    "  --json             print the turn, its standings and the history as JSON\n"
    "                     in place of the summary line\n"
    "Exit status: 0 when all went well, 1 when something could not be read or\n"
    "written, 2 for wrong usage.\n";

constexpr char version[] = "talmira-standings " TALMIRA_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = talmira::programArguments(argc, argv);
  if (talmira::tools::answerInformationRequest(arguments, usage, version)) return 0;
  // A closed standard stream is held by the null device, so that no file opened later takes
  // its place and receives the summary.
  if (!talmira::prepareProcess()) return 1;
  return talmira::tools::runStandings(arguments, std::cout, std::cerr);
}
