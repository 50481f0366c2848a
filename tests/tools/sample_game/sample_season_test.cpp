// The sample game maker's season, played as a host plays it: each turn's folder copied over one
// game folder, then talmira and talmira-standings run on it. What the season holds is read from
// the history that they wrote, by the tests' own reader.

#include "tools/standings/standings_fixture.h"

#include "common/sha256.h"
#include "support/host_files.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace talmira::test {
namespace {

std::string turnFolder(int turn) {
  std::ostringstream name;
  name << "turn-" << std::setw(3) << std::setfill('0') << turn;
  return name.str();
}

struct Season {
  explicit Season(int count) : turns(count) {
    made = runProgram({{MAKE_SAMPLE_GAME_BINARY, {"--turns", std::to_string(turns), dir}}});
  }

  std::string file(int turn, const char* name) const {
    return readFileBytes(dir + "/" + turnFolder(turn) + "/" + name);
  }

  int turns;
  TempDir scratch;
  std::string dir = scratch.at("season");
  RunResult made;
};

// Every file of every turn, in turn order, in the order the host files are listed.
std::string seasonDigest(const Season& season) {
  std::string bytes;
  for (int turn = 1; turn <= season.turns; ++turn) {
    for (const char* name : hostFiles) bytes += season.file(turn, name);
  }
  std::ostringstream hex;
  for (const std::uint8_t byte : tools::sha256(bytes)) {
    hex << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(byte);
  }
  return hex.str();
}

// Plays every turn into one game folder and gives the history's rows by turn.
std::map<int, std::vector<CsvRow>> playSeason(const Season& season, const std::string& game) {
  makeDirectory(game);
  for (int turn = 1; turn <= season.turns; ++turn) {
    SCOPED_TRACE(turn);
    for (const char* name : hostFiles) writeFileBytes(game + "/" + name, season.file(turn, name));
    EXPECT_EQ(runTalmira({game}).exitStatus, 0);
    const RunResult recorded = runStandings({game});
    EXPECT_EQ(recorded.exitStatus, 0) << recorded.err;
  }
  std::map<int, std::vector<CsvRow>> turns;
  for (const CsvRow& row : historyRows(readFileBytes(game + "/talmira-history.csv"))) {
    turns[std::stoi(row.turn)].push_back(row);
  }
  return turns;
}

std::map<std::string, int> planetsByRace(const std::vector<CsvRow>& rows) {
  std::map<std::string, int> planets;
  for (const CsvRow& row : rows) planets[row.race] = std::stoi(row.planets);
  return planets;
}

// True when, of the races in both turns, one owns fewer planets than before and another more.
bool planetsChangedHands(const std::vector<CsvRow>& before, const std::vector<CsvRow>& after) {
  bool fewer = false;
  bool more = false;
  const std::map<std::string, int> then = planetsByRace(before);
  for (const auto& [race, planets] : planetsByRace(after)) {
    const auto found = then.find(race);
    if (found == then.end()) continue;
    fewer = fewer || planets < found->second;
    more = more || planets > found->second;
  }
  return fewer && more;
}

// The races whose turns leave a gap: each with the turns it missed between its first and last.
std::map<int, std::vector<int>> gapsInTurns(const std::map<int, std::vector<CsvRow>>& turns) {
  std::map<int, std::set<int>> turnsOfRace;
  for (const auto& [turn, rows] : turns) {
    for (const CsvRow& row : rows) turnsOfRace[std::stoi(row.race)].insert(turn);
  }
  std::map<int, std::vector<int>> gaps;
  for (const auto& [race, taken] : turnsOfRace) {
    for (int turn = *taken.begin(); turn <= *taken.rbegin(); ++turn) {
      if (taken.count(turn) == 0) gaps[race].push_back(turn);
    }
  }
  return gaps;
}

// The races, in race order, that share the highest score of the turn; one race when none does.
std::vector<int> leaders(const std::vector<CsvRow>& rows) {
  int top = -1'000'000;
  for (const CsvRow& row : rows) top = std::max(top, tenthsOf(row.score));
  std::vector<int> races;
  for (const CsvRow& row : rows) {
    if (tenthsOf(row.score) == top) races.push_back(std::stoi(row.race));
  }
  std::sort(races.begin(), races.end());
  return races;
}

class SampleSeason : public testing::TestWithParam<int> {};

TEST_P(SampleSeason, WritesOneFolderOfTheHostFilesForEachTurnOfOneMap) {
  const Season season(GetParam());
  ASSERT_EQ(season.made.exitStatus, 0) << season.made.err;
  std::set<std::string> folders;
  for (int turn = 1; turn <= season.turns; ++turn) folders.insert(turnFolder(turn));
  EXPECT_EQ(entries(season.dir), folders);
  for (int turn = 1; turn <= season.turns; ++turn) {
    SCOPED_TRACE(turn);
    EXPECT_EQ(entries(season.dir + "/" + turnFolder(turn)), hostFileNames);
    EXPECT_EQ(season.file(turn, "xyplan.dat"), season.file(1, "xyplan.dat"));
  }
}

// Played turn after turn, the history shows every turn of one game, planets that change hands
// from each turn to the next, a race that sits turns out and comes back, and two races with the
// same highest score on one turn; the maker's console names that race and those turns.
TEST_P(SampleSeason, PlayedTurnByTurnShowsWhatTheSeasonHolds) {
  const Season season(GetParam());
  ASSERT_EQ(season.made.exitStatus, 0) << season.made.err;
  const std::map<int, std::vector<CsvRow>> turns = playSeason(season, season.scratch.at("game"));

  std::set<std::string> games;
  for (int turn = 1; turn <= season.turns; ++turn) {
    SCOPED_TRACE(turn);
    ASSERT_EQ(turns.count(turn), 1u);
    for (const CsvRow& row : turns.at(turn)) games.insert(row.game);
    if (turn > 1) {
      EXPECT_TRUE(planetsChangedHands(turns.at(turn - 1), turns.at(turn)));
    }
  }
  EXPECT_EQ(turns.size(), static_cast<std::size_t>(season.turns));
  EXPECT_EQ(games.size(), 1u);

  const std::map<int, std::vector<int>> gaps = gapsInTurns(turns);
  ASSERT_EQ(gaps.size(), 1u);
  const auto& [sitter, missed] = *gaps.begin();
  int sharedLeadTurn = 0;
  for (const auto& [turn, rows] : turns) {
    if (sharedLeadTurn == 0 && leaders(rows).size() == 2) sharedLeadTurn = turn;
  }
  ASSERT_NE(sharedLeadTurn, 0);
  const std::vector<int> sharers = leaders(turns.at(sharedLeadTurn));

  std::ostringstream console;
  console << "season of " << season.turns << " turns written to " << season.dir << ": turn-001 to "
          << turnFolder(season.turns) << "\n"
          << "race " << sitter << " sits out turns " << missed.front() << " to " << missed.back()
          << "; races " << sharers[0] << " and " << sharers[1] << " share the lead on turn "
          << sharedLeadTurn << "\n";
  EXPECT_EQ(season.made.out, console.str());
  EXPECT_EQ(season.made.err, "");
  EXPECT_EQ(missed.back() - missed.front() + 1, static_cast<int>(missed.size()));
}

INSTANTIATE_TEST_SUITE_P(Turns, SampleSeason, testing::Values(8, 30));

// The same turns give the same bytes on every run and on every system, whose builds both hold
// these digests; a longer season begins with the turns of a shorter one.
TEST(SampleSeasonBytes, AreTheSameOnEveryRunAndEverySystem) {
  const Season eight(8);
  const Season thirty(30);
  ASSERT_EQ(eight.made.exitStatus, 0);
  ASSERT_EQ(thirty.made.exitStatus, 0);
  EXPECT_EQ(seasonDigest(eight),
            "3ceb63db75bc8537c66c49b8f9e564aa054f0b69b03f54003f950e617fd9576a");
  EXPECT_EQ(seasonDigest(thirty),
            "a61583ad995d9067fc5f40e6ca365c86e80d4ed354a7fb646f7317e3b4fe4185");
  for (int turn = 1; turn <= 8; ++turn) {
    for (const char* name : hostFiles) {
      EXPECT_EQ(eight.file(turn, name), thirty.file(turn, name)) << turn << " " << name;
    }
  }
}

}  // namespace
}  // namespace talmira::test
