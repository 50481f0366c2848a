/*
 * Pins the exact text of the score report against literal strings, from single numbers up to whole
 * lines. The race tests fill a Standings by hand, rank it where order matters, then build the
 * report. Ranking must come before building, since race lines follow the order of the rows. Rows
 * and report lines are both counted from 1.
 */
#include "scoring/report_lines.h"
#include "scoring/ranking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace talmira {
namespace {

// Every text is six columns wide with one decimal. A minus shows only when the whole part is not
// zero and a column is left for it: -10 gives "  -1.0", but -7 gives "   0.7" and -10000 gives
// "1000.0".
TEST(ReportLines, ScoreText) {
  struct Case {
    int16_t score;
    const char* text;
  };
  const Case cases[] = {{0, "   0.0"},      {5, "   0.5"},     {10, "   1.0"},
                        {123, "  12.3"},    {9999, " 999.9"},  {15000, "1500.0"},
                        {32767, "3276.7"},  {-7, "   0.7"},    {-10, "  -1.0"},
                        {-17, "  -1.7"},    {-9999, "-999.9"}, {-10000, "1000.0"},
                        {-12345, "1234.5"}, {-32768, "3276.8"}};
  for (const Case& c : cases) EXPECT_EQ(scoreText(c.score), c.text) << c.score;
}

// A number that is not negative keeps a leading space in the sign's place.
TEST(ReportLines, NumberText) {
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(17), " 17");
  EXPECT_EQ(numberText(-3), "-3");
  EXPECT_EQ(numberText(-32768), "-32768");
  EXPECT_EQ(numberText(32767), " 32767");
}

// Race i gets scores[i - 1] and sits in row i; names and active flags keep their defaults.
Standings standingsWithScores(const int16_t (&scores)[raceCount]) {
  Standings standings;
  for (int i = 1; i <= raceCount; ++i) {
    standings.rows[i].raceNumber = static_cast<int16_t>(i);
    standings.rows[i].score = scores[i - 1];
  }
  return standings;
}

TEST(ReportLines, RankingIsStableHighestFirst) {
  Standings standings = standingsWithScores({50, 120, 50, -20, 120, 0, 0, 300, 0, 50, -20});
  rankStandings(standings);
  // Ties keep race order: 2 stays before 5 at 120, and 1, 3, 10 at 50.
  const int16_t expected[raceCount] = {8, 2, 5, 1, 3, 10, 6, 7, 9, 4, 11};
  for (int i = 1; i <= raceCount; ++i) EXPECT_EQ(standings.rows[i].raceNumber, expected[i - 1]);
}

TEST(ReportLines, TurnLines) {
  Standings standings;
  struct Case {
    int16_t turn;
    const char* line;
  };
  // The space after "Turno" is the number's own sign column, so a negative turn closes up to the
  // word.
  const Case cases[] = {{0, "Turno 0\r"},
                        {17, "Turno 17\r"},
                        {-3, "Turno-3\r"},
                        {32767, "Turno 32767\r"},
                        {-32768, "Turno-32768\r"}};
  for (const Case& c : cases) {
    ReportLines report = buildReportLines(standings, c.turn);
    EXPECT_EQ(report.lines[3].text(), c.line);
  }
}

TEST(ReportLines, NoRaceTakesPart) {
  ReportLines report = buildReportLines(Standings{}, 5);
  ASSERT_EQ(report.lineCount, 4);
  EXPECT_EQ(report.lines[1].text(), "<<< PUNTEGGIO >>>\r");
  EXPECT_EQ(report.lines[2].text(), "\r");
  EXPECT_EQ(report.lines[4].text(), "\r");
}

// Rows that take no part are ranked all the same and only get no line; the
// name bytes are copied whatever they hold.
TEST(ReportLines, RaceLinesInRankedOrder) {
  Standings standings = standingsWithScores({10, 500, 123, 0, 0, 0, 0, 0, 0, 0, -7});
  std::memcpy(standings.rows[1].name, "Ashvari Concord     ", raceNameLength);
  std::memcpy(standings.rows[3].name, "Nem\0\r\n\x82 Dominion    ", raceNameLength);
  // The embedded zero byte is why memcpy and, below, a string with an explicit length are used.
  standings.rows[1].active = 1;
  standings.rows[2].active = 0;  // the leader takes no part
  // Any nonzero flag counts as taking part, negative ones too.
  standings.rows[3].active = -1;
  standings.rows[11].active = 2;
  rankStandings(standings);
  ReportLines report = buildReportLines(standings, 9);

  ASSERT_EQ(report.lineCount, 7);
  EXPECT_EQ(report.lines[5].text(), std::string("Nem\0\r\n\x82 Dominion     ", 21) + "  12.3\r");
  EXPECT_EQ(report.lines[6].text(), "Ashvari Concord         1.0\r");
  EXPECT_EQ(report.lines[7].text(), std::string(20, '\0') + "    0.7\r");
  // 20 name bytes, a space, six score columns and the carriage return make 28.
  for (int k = 5; k <= 7; ++k) EXPECT_EQ(report.lines[k].length, 28);
}

}  // namespace
}  // namespace talmira
