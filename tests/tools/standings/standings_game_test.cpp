// The history's version 2: a history of version 1 written back with every row kept, the time of
// each recording (SOURCE_DATE_EPOCH standing for the clock), and the game of each turn, the
// digest of its map, which refuses a turn of another game in every mode.
//
// The digests written out here were computed once from the pairs, as 16-bit little-endian words,
// x first, by Python: 'map-' + hashlib.sha256(b''.join(struct.pack('<hh', x, y) for x, y in
// pairs)).hexdigest()[:16].
#include "standings_fixture.h"
#include "support/small_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace talmira::test {
namespace {

const std::string written = historyHeader2;

struct Season {
  TempDir scratch;
  std::string game = scratch.at("game");
  std::string history = scratch.at("history.csv");
  std::string page = scratch.at("page.html");
  std::string feed = scratch.at("talmira-standings.atom");  // beside the page, by default

  // The game's files as writeGame makes them, then each one that `files` names replaced.
  RunResult record(const Game& host, std::vector<std::string> options = {},
                   const std::vector<EnvChange>& environment = {},
                   const std::map<std::string, std::string>& files = {}) const {
    removeTree(game);
    writeGame(game, host);
    for (const auto& [name, bytes] : files) writeFileBytes(game + "/" + name, bytes);
    const auto given = [&](const char* option) {
      return std::find(options.begin(), options.end(), option) != options.end();
    };
    if (!given("--no-page") && !given("--html")) options.insert(options.end(), {"--html", page});
    options.insert(options.end(), {"--history", history, game});
    return runStandings(options, environment);
  }
};

TEST(StandingsVersions, AVersion1HistoryRecordedOnBecomesVersion2WithEveryRowKept) {
  const Season season;
  writeFileBytes(season.history,
                 "turn,rank,race,name,score,planets\r\n"
                 "1,1,5,\"Old, \"\"the\"\" Guard\",12.5,4\r\n"
                 "1,2,2,Lum\u00E9,-0.5,0\r\n"
                 "2,1,5,\"Old, \"\"the\"\" Guard\",13.0,4\r\n");
  const RunResult result = season.record(smallGame(3), {"--no-page"});
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFileBytes(season.history),
            "turn,rank,race,name,score,planets,recorded,game\r\n"
            "1,1,5,\"Old, \"\"the\"\" Guard\",12.5,4,,\r\n"
            "1,2,2,Lum\u00E9,-0.5,0,,\r\n"
            "2,1,5,\"Old, \"\"the\"\" Guard\",13.0,4,,\r\n"
            "3,1,7,Corvane,9.0,3,2027-01-01T13:05:00Z,map-4d65d895062846e2\r\n"
            "3,2,4,Brennic Two,6.0,2,2027-01-01T13:05:00Z,map-4d65d895062846e2\r\n"
            "3,3,1,Ashvari,3.0,1,2027-01-01T13:05:00Z,map-4d65d895062846e2\r\n");
}

// A turn recorded again takes the time of its new recording.
TEST(StandingsVersions, SourceDateEpochStandsForTheClock) {
  const std::pair<const char*, const char*> times[] = {{"0", "1970-01-01T00:00:00Z"},
                                                       {"951782400", "2000-02-29T00:00:00Z"},
                                                       {"1798808700", "2027-01-01T13:05:00Z"},
                                                       {"0001798808759", "2027-01-01T13:05:59Z"},
                                                       {"253402300799", "9999-12-31T23:59:59Z"}};
  const Season season;
  for (const auto& [epoch, time] : times) {
    SCOPED_TRACE(epoch);
    const RunResult result =
        season.record(smallGame(4), {"--no-page"}, {{"SOURCE_DATE_EPOCH", epoch}});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(readFileBytes(season.history),
              written + recordedRows(smallGameRows(4), time, smallGameMap));
  }
}

// Where SOURCE_DATE_EPOCH is unset or empty, the system's clock, in UTC.
TEST(StandingsVersions, WithoutSourceDateEpochTheClockGivesTheTime) {
  for (const std::optional<std::string>& epoch : {std::optional<std::string>(), {""}}) {
    const Season season;
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const RunResult result =
        season.record(smallGame(4), {"--no-page"}, {{"SOURCE_DATE_EPOCH", epoch}});
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<CsvRow> rows = historyRows(readFileBytes(season.history));
    ASSERT_EQ(rows.size(), 3u);
    std::tm utc{};
    ASSERT_EQ(std::sscanf(rows[0].recorded.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &utc.tm_year,
                          &utc.tm_mon, &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec),
              6)
        << rows[0].recorded;
    ASSERT_EQ(rows[0].recorded.size(), 20u);
    const std::chrono::sys_days day = std::chrono::year(utc.tm_year) /
                                      std::chrono::month(static_cast<unsigned>(utc.tm_mon)) /
                                      std::chrono::day(static_cast<unsigned>(utc.tm_mday));
    const auto recorded = day + std::chrono::hours(utc.tm_hour) + std::chrono::minutes(utc.tm_min) +
                          std::chrono::seconds(utc.tm_sec);
    EXPECT_GE(recorded, before) << rows[0].recorded;
    EXPECT_LE(recorded, after) << rows[0].recorded;
    for (const CsvRow& row : rows) EXPECT_EQ(row.recorded, rows[0].recorded);
  }
}

// As the reproducible-builds convention asks: a value that is no time stops the run before
// anything is written.
TEST(StandingsVersions, ASourceDateEpochThatIsNoTimeIsRefused) {
  for (const char* epoch : {"-1", "1.5", " 1", "1e9", "253402300800", "99999999999999999999"}) {
    SCOPED_TRACE(epoch);
    const Season season;
    const RunResult result = season.record(smallGame(4), {}, {{"SOURCE_DATE_EPOCH", epoch}});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              std::string("talmira-standings: SOURCE_DATE_EPOCH is not a number of seconds from 0 "
                          "to 253402300799: ") +
                  epoch + "; nothing recorded\n");
    EXPECT_EQ(entries(season.scratch.path), std::set<std::string>{"game"});
  }
}

// Another game: smallGame with its 11th planet, which no one owns, moved to (1000, 1000).
Game anotherGame(int16_t turn) {
  Game game = smallGame(turn);
  game.planets.resize(11);
  game.planets[10] = {0, 1000, 1000};
  return game;
}

struct Mode {
  const char* name;
  std::vector<std::string> options;
};

TEST(StandingsGames, AnotherGamesTurnIsRefusedInEveryModeWithNothingWritten) {
  const Mode modes[] = {{"recording", {}},
                        {"JSON", {"--json"}},
                        {"page alone", {"--no-record"}},
                        {"JSON alone", {"--no-record", "--no-page", "--json"}},
                        {"page to standard output", {"--no-record", "--html", "-"}}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    const Season season;
    ASSERT_EQ(season.record(smallGame(4)).exitStatus, 0);
    // A row written back from version 1 has no game, and agrees with any.
    const std::string history = written + "2,1,5,Old Guard,12.5,4,,\r\n" +
                                readFileBytes(season.history).substr(written.size());
    writeFileBytes(season.history, history);
    const std::string page = readFileBytes(season.page);
    const std::string feed = readFileBytes(season.feed);
    const RunResult result = season.record(anotherGame(5), mode.options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "talmira-standings: " + season.game + " is another game than " +
                              season.history +
                              " holds (map-682c41f9d2971abd against map-4d65d895062846e2); "
                              "nothing recorded\n");
    EXPECT_EQ(readFileBytes(season.history), history);
    EXPECT_EQ(readFileBytes(season.page), page);
    EXPECT_EQ(readFileBytes(season.feed), feed);
    EXPECT_EQ(entries(season.scratch.path),
              (std::set<std::string>{"game", "history.csv", "history.csv.lock", "page.html",
                                     "talmira-standings.atom"}));
    EXPECT_EQ(entries(season.game), hostFileNames);
  }
}

// The third word of each record and the bytes after the 500th are not read: a map that differs
// there is the same game. A map cut short reads as zeros where its bytes end, a word cut in two
// keeping its first byte, as the walk reads it.
TEST(StandingsGames, TheGameIsThePairsAsTheWalkReadsThem) {
  std::string unread;
  for (int k = 0; k < 500; ++k) unread += "\xC4\x09\xD0\x07\x5A\xA5";
  unread += "another tail";
  struct Map {
    const char* name;
    std::map<std::string, std::string> files;
    std::map<std::string, int64_t> cutTo;
    const char* game;
  };
  const Map maps[] = {{"other bytes that the walk does not read",
                       {{"xyplan.dat", unread}},
                       {},
                       "map-4d65d895062846e2"},
                      // 167 pairs (2500, 2000), then (196, 0) and 332 pairs (0, 0).
                      {"cut in the 168th x", {}, {{"xyplan.dat", 1003}}, "map-9cf4e50a039382e7"},
                      // 500 pairs (0, 0).
                      {"empty", {}, {{"xyplan.dat", 0}}, "map-2da42fb1d7bd8524"}};
  for (const Map& map : maps) {
    SCOPED_TRACE(map.name);
    const Season season;
    Game game = smallGame(6);
    game.cutTo = map.cutTo;
    ASSERT_EQ(season.record(game, {"--no-page"}, {}, map.files).exitStatus, 0);
    const std::vector<CsvRow> rows = historyRows(readFileBytes(season.history));
    EXPECT_EQ(rows.size(), 3u);
    for (const CsvRow& row : rows) EXPECT_EQ(row.game, map.game);
  }
}

}  // namespace
}  // namespace talmira::test
