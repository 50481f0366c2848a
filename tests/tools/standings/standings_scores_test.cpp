// The score field as a spreadsheet saves it back: a whole score without its point ("6", where the
// history wrote "6.0") reads as that score and is written back with its point; every other way
// of writing a number stays refused, so that nothing a hand or another program changed is taken
// for a score unseen.
#include "standings_fixture.h"
#include "support/small_game.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace talmira::test {
namespace {

// Version 1's header, which is read as it is for good: the history that a spreadsheet saved,
// the score in quotes only where it holds a comma.
std::string historyWithScore(const std::string& score) {
  const std::string field = score.find(',') == std::string::npos ? score : '"' + score + '"';
  return "turn,rank,race,name,score,planets\r\n1,1,3,Lum\u00E9," + field + ",2\r\n";
}

struct Recorded {
  TempDir scratch;
  std::string game = scratch.at("game");
  std::string history = scratch.at("history.csv");
  RunResult result;

  // Turn 8 recorded onto a history of turn 1 whose one score is the field given.
  explicit Recorded(const std::string& score) {
    writeGame(game, smallGame(8));
    writeFileBytes(history, historyWithScore(score));
    result = runStandings({"--no-page", "--history", history, game});
  }
};

TEST(StandingsScores, AWholeScoreReadsWithItsPointAndIsWrittenBackWithIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"6", "6.0"},         {"0", "0.0"},   {"-12", "-12.0"},       {"3276", "3276.0"},
      {"-3276", "-3276.0"}, {"40", "40.0"}, {"-3276.8", "-3276.8"}, {"91.5", "91.5"}};
  for (const auto& [field, written] : cases) {
    SCOPED_TRACE(field);
    const Recorded recorded(field);
    ASSERT_EQ(recorded.result.exitStatus, 0) << recorded.result.err;
    const std::vector<CsvRow> rows = historyRows(readFileBytes(recorded.history));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].turn, "1");
    EXPECT_EQ(rows[0].score, written);
  }
}

// A spreadsheet writes a whole number as its digits alone, a minus before a negative one, and
// zero as "0", never "-0": nothing else is taken for a whole score.
TEST(StandingsScores, EveryOtherWayOfWritingANumberStaysRefused) {
  const std::vector<std::string> refused = {
      "6.",    ".5", "6.05", "+6",  " 6",  "6 ",  "06",   "-06", "00",     "-0",       "3277",
      "-3277", "",   "-",    "6e0", "1,5", "0x6", "6.0.", "--6", "\u0666", "6\xC2\xA0"};
  for (const std::string& field : refused) {
    SCOPED_TRACE("\"" + field + "\"");
    const Recorded recorded(field);
    EXPECT_EQ(recorded.result.exitStatus, 1);
    EXPECT_EQ(recorded.result.err,
              "talmira-standings: " + recorded.history +
                  ", line 2: the score is not a number from -3276.8 to 3276.7 with one digit "
                  "after the point\n");
    EXPECT_EQ(readFileBytes(recorded.history), historyWithScore(field));
  }
}

}  // namespace
}  // namespace talmira::test
