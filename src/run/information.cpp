/*
 * Matches a lone argument against two fixed words and returns text of static storage, so the
 * pointer outlives the arguments; nullptr lets the run go ahead.
 */
#include "run/information.h"

namespace talmira {

namespace {

constexpr char usage[] =
    "Usage: talmira [DATA-DIRECTORY]\n"
    "Scores the races of the game whose host files are in DATA-DIRECTORY (the\n"
    "working directory when none is given), shows the standings, rewrites\n"
    "talmira.log there and appends the standings to the host's messages\n"
    "(messpnt.ext and mess.ext) as one message for each participating race.\n"
    "Exit status: 0 after a normal run, 1 after a failure, which is reported on\n"
    "standard output. A directory named --help is given as ./--help.\n";

// TALMIRA_VERSION has to be a string literal, since the three pieces are joined at compile time.
constexpr char version[] = "talmira " TALMIRA_VERSION "\n";

}  // namespace

const char* informationRequested(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return nullptr;
  if (arguments[0] == "--help") return usage;
  if (arguments[0] == "--version") return version;
  return nullptr;
}

}  // namespace talmira
