// talmira-make-sample-game [--turns N] DIR
// talmira-make-sample-game --help | --version
//
// Writes an invented sample game into DIR (created when missing): the five host files race.nm,
// gen.hst, nextturn.hst, pdata.hst and xyplan.dat of turn 42, and nothing else, the same bytes
// on every machine (sample_game.h). With --turns N it writes a season in their place (its turns
// described in sample_season.h): the folders DIR/turn-001 to DIR/turn-N, each the five host files
// of that turn of one game, on one map.
//
// On success it prints the game's key figures: the turn, then one line per race with whether it
// takes part and how many planets it owns, then the number of owned planets; for a season, its
// folders and the turns that show what it holds. Exit status: 0 on success, 1 when DIR or a file
// cannot be written, 2 for wrong usage.

#include "common/information_answer.h"
#include "common/visible_bytes.h"
#include "sample_game/sample_game.h"
#include "sample_game/sample_options.h"
#include "sample_game/sample_season.h"

#include "hostdata/host_readers.h"
#include "scoring/standings.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace talmira::tools {

namespace {

namespace fs = std::filesystem;

constexpr char usage[] =
    "Usage: talmira-make-sample-game [--turns N] DIR\n"
    "Writes an invented game of 11 races into DIR (created when missing): the\n"
    "host files race.nm, gen.hst, nextturn.hst, pdata.hst and xyplan.dat of\n"
    "turn 42, the same bytes on every machine.\n"
    "  --turns N   a season of N turns (8 to 999) of one game in its place: the\n"
    "              folders DIR/turn-001 to DIR/turn-N, each the host files of its\n"
    "              turn, on one map; every turn planets change hands, race 6 sits\n"
    "              out turns 3 and 4, and two races share the lead on turn 6\n"
    "Exit status: 0 when it is written, 1 when DIR or a file cannot be written,\n"
    "2 for wrong usage. A folder named like an option is given as ./-name.\n";

constexpr char version[] = "talmira-make-sample-game " TALMIRA_VERSION "\n";

constexpr char program[] = "talmira-make-sample-game: ";

bool makeFolder(const fs::path& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) {
    std::cerr << program << "cannot create " << dir.string() << ": " << error.message() << "\n";
    return false;
  }
  return true;
}

bool writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << program << "cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

bool writeGame(const fs::path& dir, const SampleGame& game) {
  return makeFolder(dir) && writeFile(dir / "race.nm", game.raceFile) &&
         writeFile(dir / "gen.hst", game.genFile) &&
         writeFile(dir / "nextturn.hst", game.nextTurnFile) &&
         writeFile(dir / "pdata.hst", game.planetFile) &&
         writeFile(dir / "xyplan.dat", game.coordinateFile);
}

void printFigures(const fs::path& dir, const SampleGame& game) {
  const std::array<std::int32_t, raceCount + 1> planetsOfOwner = planetsOf(game);
  std::cout << "sample game written to " << dir.string() << "\n";
  std::cout << "turn " << turnOf(game) << "\n";
  for (std::int32_t race = 1; race <= raceCount; ++race) {
    std::cout << "race " << std::setw(2) << race << ": "
              << (takesPart(game, race) ? "takes part,         " : "does not take part, ")
              << std::setw(3) << planetsOfOwner[static_cast<std::size_t>(race)] << " planets\n";
  }
  std::cout << "owned planets: " << planetCount - planetsOfOwner[0] << " of " << planetCount
            << "\n";
}

// Each turn is written before the next is made, so a season of any length takes the memory of
// two turns.
bool writeSeason(const fs::path& dir, std::int32_t turns) {
  SampleGame game = firstSeasonTurn();
  SharedLead lead;
  for (std::int32_t turn = 1; turn <= turns; ++turn) {
    if (turn > 1) advanceSeason(game);
    if (turn == turnOfSharedLead) lead = sharedLeadOf(game);
    if (!writeGame(dir / turnFolderName(turn), game)) return false;
  }
  std::cout << "season of " << turns << " turns written to " << dir.string() << ": "
            << turnFolderName(1) << " to " << turnFolderName(turns) << "\n"
            << "race " << raceThatSitsOut << " sits out turns " << firstTurnSatOut << " to "
            << lastTurnSatOut << "; races " << lead.first << " and " << lead.second
            << " share the lead on turn " << turnOfSharedLead << "\n";
  return true;
}

int makeSample(const std::vector<std::string>& arguments) {
  if (answerInformationRequest(arguments, usage, version)) return 0;
  SampleOptions options;
  std::string wrong;
  if (!parseSampleOptions(arguments, options, wrong)) {
    std::cerr << program << visibleBytes(wrong) << "\n"
              << "usage: talmira-make-sample-game [--turns N] DIR (--help for more)\n";
    return 2;
  }
  const fs::path dir = options.directory;
  if (options.turns != 0) return writeSeason(dir, options.turns) ? 0 : 1;
  const SampleGame game = makeSampleGame();
  if (!writeGame(dir, game)) return 1;
  printFigures(dir, game);
  return 0;
}

}  // namespace
}  // namespace talmira::tools

// The arguments as the C runtime gives them, which name DIR on every system as std::filesystem
// takes them.
int main(int argc, char** argv) {
  return talmira::tools::makeSample(std::vector<std::string>(argv + 1, argv + argc));
}
