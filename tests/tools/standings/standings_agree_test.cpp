// talmira-standings and talmira on the same random games: every race's rank, name and score in
// the history must be what talmira's report lines in talmira.log say, and the planets what the
// host's file says. The tool runs first, on the directory as the generator left it: a game that
// lacks a host file is refused and left as it was (talmira would create the file, and its zeros
// are no standings), and a turn in which talmira's report shows no race is not recorded.
#include "standings_fixture.h"
#include "support/host_game.h"
#include "support/random_games.h"
#include "support/shown_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace talmira::test {
namespace {

// The games of each shard, which ctest runs side by side: 200 in all. Under the sanitizers
// every run costs several times as long, and under Wine each program takes some 0.2 s to start.
constexpr int shards = 4;
constexpr int games = 50;
constexpr int sanitizedGames = 13;
constexpr int windowsGames = 10;

// A score as the report formats it: a four-character integer field (a number text of five
// characters loses its first), a point and the digit of the tenths.
std::string reportScore(int tenths) {
  const int whole = tenths / 10;
  const int digit = std::abs(tenths - whole * 10);
  const std::string number = (whole < 0 ? "-" : " ") + std::to_string(std::abs(whole));
  const std::string field = "    " + number;
  return field.substr(field.size() - 4) + "." + std::to_string(digit);
}

// The 20 bytes of race r's name as race.nm holds them, zeros past its end.
std::string nameInFile(const std::string& directory, int race) {
  std::string names;
  if (fileExists(directory + "/race.nm")) names = readFileBytes(directory + "/race.nm");
  names.resize(550, '\0');
  return names.substr(330 + 20 * static_cast<size_t>(race - 1), 20);
}

class StandingsAgreeWithTalmira : public ::testing::TestWithParam<int> {};

// Each shard draws its own seed, unless TALMIRA_STANDINGS_SEED gives every shard the one seed.
TEST_P(StandingsAgreeWithTalmira, OnRandomGames) {
  const char* fixed = std::getenv("TALMIRA_STANDINGS_SEED");
  const uint32_t seed =
      fixed != nullptr ? static_cast<uint32_t>(std::stoul(fixed)) : std::random_device{}();
  std::cout << "seed " << seed << " (TALMIRA_STANDINGS_SEED=" << seed << " repeats it)\n";
  std::mt19937 random(seed);
  const int count = TALMIRA_ON_WINDOWS ? windowsGames : sanitizedBuild ? sanitizedGames : games;
  int racesCompared = 0;
  int refused = 0;
  int unrecorded = 0;
  for (int g = 1; g <= count; ++g) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", game " + std::to_string(g));
    const Game game = randomGame(random);
    const TempDir scratch;
    const std::string dir = scratch.at("game");
    writeGame(dir, game);
    const std::set<std::string> before = entries(dir);

    const RunResult standings = runStandings({"--no-page", dir});
    const auto missing = std::find_if(game.cutTo.begin(), game.cutTo.end(),
                                      [](const auto& cut) { return cut.second < 0; });
    if (missing != game.cutTo.end()) {
      EXPECT_EQ(standings.exitStatus, 1);
      EXPECT_EQ(standings.out, "");
      EXPECT_EQ(standings.err, "talmira-standings: cannot read " +
                                   failurePath(dir + "/" + missing->first) +
                                   ": No such file or directory\n");
      EXPECT_EQ(entries(dir), before);
      ++refused;
      if (::testing::Test::HasFailure()) return;
      continue;
    }
    ASSERT_EQ(standings.exitStatus, 0) << standings.err;
    const std::set<std::string> after = entries(dir);
    std::vector<CsvRow> rows;
    if (fileExists(dir + "/talmira-history.csv")) {
      rows = historyRows(readFileBytes(dir + "/talmira-history.csv"));
    }

    runTalmira({dir});
    const std::string log = readFileBytes(dir + "/talmira.log");
    // "\r\n", the turn line, "\r\n", then one line of 20 + 1 + 6 bytes and 13 10 per race.
    const size_t turnEnd = log.find("\r\n", 2);
    ASSERT_NE(turnEnd, std::string::npos);
    const std::string turnLine = log.substr(2, turnEnd - 2);
    const size_t first = turnEnd + 4;
    ASSERT_EQ((log.size() - first) % 29, 0u) << log;
    const size_t races = (log.size() - first) / 29;
    std::set<std::string> written = before;
    written.insert("talmira-history.csv.lock");
    if (races == 0) {
      EXPECT_EQ(standings.out, "turn " + turnLine.substr(turnLine[5] == ' ' ? 6 : 5) +
                                   ": no race takes part; nothing recorded; no page\n");
      EXPECT_EQ(after, written);
      ++unrecorded;
    } else {
      written.insert("talmira-history.csv");
      EXPECT_EQ(after, written);
    }
    ASSERT_EQ(rows.size(), races);
    for (size_t k = 0; k < races; ++k) {
      const std::string line = log.substr(first + 29 * k, 29);
      const CsvRow& row = rows[k];
      SCOPED_TRACE("rank " + std::to_string(k + 1));
      EXPECT_EQ("Turno" + std::string(row.turn[0] == '-' ? "" : " ") + row.turn, turnLine);
      EXPECT_EQ(row.rank, std::to_string(k + 1));
      const int race = std::stoi(row.race);
      ASSERT_GE(race, 1);
      ASSERT_LE(race, 11);
      EXPECT_EQ(line.substr(0, 20), nameInFile(dir, race));
      EXPECT_NE(game.active[race - 1], 0);
      EXPECT_EQ(row.name, shownName(line.substr(0, 20)));
      EXPECT_EQ(reportScore(tenthsOf(row.score)), line.substr(21, 6));
      EXPECT_EQ(row.planets, std::to_string(ownedPlanets(game, race)));
      ++racesCompared;
    }
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << count << " games";
  if (count < games) std::cout << " (" << count << " of " << games << " in this build)";
  std::cout << ", " << racesCompared << " races compared, " << refused
            << " refused for a missing host file, " << unrecorded << " with no race recorded\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, StandingsAgreeWithTalmira, ::testing::Range(0, shards));

}  // namespace
}  // namespace talmira::test
