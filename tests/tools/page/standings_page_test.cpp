#include "page/standings_page.h"
#include "common/base64.h"
#include "common/sha256.h"
#include "history/standings_history.h"
#include "history/standings_json.h"
#include "page/chart_scale.h"
#include "page/html_text.h"
#include "page/standings_figures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talmira::tools::test {
namespace {

// A text that a row views, kept to the end of the tests.
std::string_view kept(std::string text) {
  static std::deque<std::string> texts;
  return texts.emplace_back(std::move(text));
}

std::string between(const std::string& text, const std::string& open, const std::string& close,
                    size_t from = 0) {
  const size_t begin = text.find(open, from);
  if (begin == std::string::npos) return {};
  const size_t end = text.find(close, begin + open.size());
  return end == std::string::npos ? std::string{}
                                  : text.substr(begin + open.size(), end - begin - open.size());
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A race's group in one chart of the page: its lines, its points and its label.
std::string raceInChart(const std::string& page, const std::string& chart, int32_t race) {
  const std::string svg = between(page, "<svg id=\"" + chart + "\"", "</svg>");
  return between(svg, "data-race=\"" + std::to_string(race) + "\">", "</g>");
}

// turns x races, each race's score its slot plus the turn, ranked by score.
std::vector<StandingsRow> steadyHistory(int turns, int races) {
  std::vector<StandingsRow> history;
  for (int turn = 1; turn <= turns; ++turn) {
    for (int race = races; race >= 1; --race) {
      history.push_back({.turn = static_cast<int16_t>(turn),
                         .rank = races - race + 1,
                         .race = race,
                         .name = kept("Race " + std::to_string(race)),
                         .score = static_cast<int16_t>(10 * race + turn),
                         .planets = race});
    }
  }
  return history;
}

TEST(StandingsPage, ItsPolicyAllowsItsOneStyleElementByItsSha256) {
  const std::string page = standingsPage(steadyHistory(3, 11), PageOptions{"Game", 100});
  ASSERT_EQ(countOf(page, "<style>"), 1u);
  ASSERT_EQ(countOf(page, "</style>"), 1u);
  const std::string style = between(page, "<style>", "</style>");
  const auto digest = sha256(style);
  const std::string policy =
      between(page, "http-equiv=\"Content-Security-Policy\" content=\"", "\"");
  EXPECT_EQ(policy, "default-src 'none'; style-src 'sha256-" +
                        base64Text(digest.data(), digest.size()) + "'");
  EXPECT_LT(page.find("Content-Security-Policy"), page.find("<style>"));
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width\">"),
            std::string::npos);
  EXPECT_EQ(page.find(" style="), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(HtmlText, EscapesWhatCouldOpenATagOrEndAnAttribute) {
  const std::pair<std::string, std::string> cases[] = {
      {"Plain name", "Plain name"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
      {"&amp;", "&amp;amp;"},
      {"it's", "it&#39;s"},
      {"\xc3\x87\xc3\xbc\xe2\x96\x91\xe2\x98\xba", "\xc3\x87\xc3\xbc\xe2\x96\x91\xe2\x98\xba"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(escapeHtml(text), escaped) << text;
}

TEST(StandingsPage, NamesAndTitleReachThePageOnlyEscaped) {
  const std::vector<std::string> names = {"<script>alert(1)</script>",
                                          "\"><img src=x onerror=alert(1)>", "&amp;",
                                          "\xc3\x87\xc3\xbc\xe2\x96\x91 it's"};
  std::vector<StandingsRow> history;
  for (int16_t turn = 1; turn <= 2; ++turn) {
    for (int32_t i = 0; i < 4; ++i) {
      history.push_back({.turn = turn,
                         .rank = i + 1,
                         .race = i + 1,
                         .name = names[static_cast<size_t>(i)],
                         .score = static_cast<int16_t>(100 - i),
                         .planets = 3});
    }
  }
  const std::string title = "<b>Game</b> & \"co\"";
  const std::string page = standingsPage(history, PageOptions{title, 100});
  EXPECT_EQ(page.find(title), std::string::npos);
  EXPECT_EQ(countOf(page, "<title>" + escapeHtml(title) + "</title>"), 1u);
  EXPECT_EQ(countOf(page, "<h1>" + escapeHtml(title) + "</h1>"), 1u);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string escaped = escapeHtml(name);
    if (name.find_first_of("<\"") != std::string::npos) {
      EXPECT_EQ(page.find(name), std::string::npos) << name;
    }
    // The table, the legend, the head of the table of every turn, the four points' titles and the
    // labels at the line ends, whole in the label's title where the label is cut short; the
    // leader in each chart's summary too, and the description where it names the race, the first
    // or the second.
    EXPECT_EQ(countOf(page, escaped), (name == names.front() ? 11u : 9u) + (i < 2 ? 1u : 0u))
        << name;
  }
  EXPECT_EQ(page.find("<img"), std::string::npos);
}

TEST(StandingsPage, TheSameHistoryGivesTheSameBytes) {
  const std::vector<StandingsRow> history = steadyHistory(40, 11);
  const std::vector<StandingsRow> copy = history;
  const std::string page = standingsPage(history, PageOptions{"Game", 100});
  EXPECT_EQ(standingsPage(copy, PageOptions{"Game", 100}), page);
  std::vector<StandingsRow> changed = history;
  changed[5].score = static_cast<int16_t>(changed[5].score + 1);
  EXPECT_NE(standingsPage(changed, PageOptions{"Game", 100}), page);
}

TEST(StandingsPage, ALineBreaksWhereItsRaceTookNoPart) {
  // Race 2 misses turn 3 of five; race 3 takes part in turn 3 alone.
  std::vector<StandingsRow> history;
  for (int16_t turn = 1; turn <= 5; ++turn) {
    history.push_back({.turn = turn,
                       .rank = 1,
                       .race = 1,
                       .name = "One",
                       .score = static_cast<int16_t>(50 + turn),
                       .planets = 1});
    if (turn != 3) {
      history.push_back(
          {.turn = turn, .rank = 2, .race = 2, .name = "Two", .score = 20, .planets = 1});
    }
    if (turn == 3) {
      history.push_back(
          {.turn = turn, .rank = 2, .race = 3, .name = "Three", .score = 10, .planets = 1});
    }
  }
  const std::string page = standingsPage(history, PageOptions{"Game", 100});
  struct Expected {
    int32_t race;
    size_t lines;
    size_t points;
  };
  for (const char* chart : {"scores", "places"}) {
    for (const Expected& e : {Expected{1, 1, 5}, Expected{2, 2, 4}, Expected{3, 0, 1}}) {
      const std::string group = raceInChart(page, chart, e.race);
      EXPECT_EQ(countOf(group, "<polyline"), e.lines) << chart << " race " << e.race;
      EXPECT_EQ(countOf(group, "<use"), e.points) << chart << " race " << e.race;
    }
  }
  EXPECT_EQ(raceInChart(page, "scores", 2).find("turn 3:"), std::string::npos);
}

TEST(StandingsPage, TheChartsShowTheLastChartTurnsAndTheTableTheLastTurn) {
  const std::vector<StandingsRow> history = steadyHistory(150, 3);
  struct Window {
    int32_t chartTurns;
    size_t points;
    int firstTurn;
  };
  for (const Window& w :
       {Window{100, 100, 51}, Window{0, 150, 1}, Window{200, 150, 1}, Window{1, 1, 150}}) {
    const std::string page = standingsPage(history, PageOptions{"Game", w.chartTurns});
    for (int32_t race = 1; race <= 3; ++race) {
      const std::string group = raceInChart(page, "scores", race);
      EXPECT_EQ(countOf(group, "<use"), w.points) << w.chartTurns;
      EXPECT_NE(group.find(", turn " + std::to_string(w.firstTurn) + ":"), std::string::npos);
      EXPECT_EQ(group.find(", turn " + std::to_string(w.firstTurn - 1) + ":"), std::string::npos);
      EXPECT_EQ(countOf(raceInChart(page, "places", race), "<use"), w.points);
    }
    EXPECT_NE(page.find("Standings after turn 150"), std::string::npos);
    EXPECT_EQ(countOf(between(page, "<tbody>", "</tbody>"), "<tr "), 3u);
  }
}

// The turns from first to last, step apart.
std::vector<int> turnsFrom(int first, int last, int step) {
  std::vector<int> turns;
  for (int turn = first; turn <= last; turn += step) turns.push_back(turn);
  return turns;
}

// Each turn's points of a race in one chart, read from their titles.
std::vector<int> turnsOfPoints(const std::string& group) {
  std::vector<int> turns;
  const std::string mark = ", turn ";
  for (size_t at = group.find(mark); at != std::string::npos; at = group.find(mark, at + 1)) {
    turns.push_back(std::stoi(group.substr(at + mark.size())));
  }
  return turns;
}

struct HeldWindow {
  std::vector<int> held;  // the turns that the history holds, in order
  int32_t chartTurns;
};

// The charts show the last chartTurns turns that the history holds, however far apart their
// numbers stand, from one turn to every turn, at the ends of the turns' range too.
TEST(StandingsPage, TheChartsShowTheLastChartTurnsThatTheHistoryHolds) {
  const std::vector<int> everyTenth = turnsFrom(10, 300, 10);
  std::vector<int> dense = turnsFrom(1, 20, 1);
  dense.erase(dense.begin() + 14);  // no turn 15
  const HeldWindow cases[] = {
      {{-32768}, 1},
      {{-32768}, 2147483647},
      {{32767}, 1},
      {{32767}, 0},
      {{-32768, 32767}, 1},
      {{-32768, 32767}, 2},
      {{-32768, 32767}, 2147483647},
      {{-32768, -100, -3}, 2147483647},
      {{-32768, -100, -3}, 2},
      {turnsFrom(-32768, -32760, 1), 2147483647},
      {turnsFrom(32760, 32767, 1), 3},
      {turnsFrom(32760, 32767, 1), 2147483647},
      {{-32768, -32767, 32766, 32767}, 3},
      {everyTenth, 1},
      {everyTenth, 10},
      {everyTenth, 29},
      {everyTenth, 30},
      {everyTenth, 31},
      {everyTenth, 0},
      {dense, 10},
      {dense, 2147483647},
  };
  for (const HeldWindow& c : cases) {
    std::vector<StandingsRow> history;
    for (const int turn : c.held) {
      const auto t = static_cast<int16_t>(turn);
      history.push_back({.turn = t,
                         .rank = 1,
                         .race = 4,
                         .name = "Four",
                         .score = static_cast<int16_t>(turn / 10),
                         .planets = 2});
      history.push_back(
          {.turn = t, .rank = 2, .race = 9, .name = "Nine", .score = -50, .planets = 1});
    }
    const size_t count = c.chartTurns == 0
                             ? c.held.size()
                             : std::min(c.held.size(), static_cast<size_t>(c.chartTurns));
    const std::vector<int> shown(c.held.end() - static_cast<std::ptrdiff_t>(count), c.held.end());
    const std::string trace = "turns " + std::to_string(c.held.front()) + " to " +
                              std::to_string(c.held.back()) + " (" + std::to_string(c.held.size()) +
                              "), chart turns " + std::to_string(c.chartTurns);
    SCOPED_TRACE(trace);
    const std::string page = standingsPage(history, PageOptions{"Game", c.chartTurns});
    for (const char* chart : {"scores", "places"}) {
      for (const int32_t race : {4, 9}) {
        const std::string group = raceInChart(page, chart, race);
        EXPECT_EQ(turnsOfPoints(group), shown) << chart << " race " << race;
        // The points of turns that follow each other in the history are one line.
        EXPECT_EQ(countOf(group, "<polyline"), shown.size() > 1 ? 1u : 0u) << chart;
      }
    }
    const std::string caption = shown.size() == 1 ? "Turn " + std::to_string(shown.back())
                                                  : "Turns " + std::to_string(shown.front()) +
                                                        " to " + std::to_string(shown.back());
    EXPECT_EQ(countOf(page, "<figcaption>" + caption + "</figcaption>"), 2u);
    EXPECT_NE(page.find("Standings after turn " + std::to_string(c.held.back())),
              std::string::npos);
  }
}

TEST(StandingsFigures, TenthsShowOneDigitAfterThePoint) {
  const std::pair<int32_t, std::string> scores[] = {
      {934, "93.4"}, {-5, "-0.5"},      {0, "0.0"},         {10, "1.0"},
      {-15, "-1.5"}, {32767, "3276.7"}, {-32768, "-3276.8"}};
  for (const auto& [tenths, text] : scores) EXPECT_EQ(tenthsText(tenths), text) << tenths;
  const std::pair<int32_t, std::string> changes[] = {
      {12, "+1.2"}, {-5, "-0.5"}, {0, "0.0"}, {65535, "+6553.5"}};
  for (const auto& [tenths, text] : changes) EXPECT_EQ(tenthsChangeText(tenths), text) << tenths;
}

// The text of each cell of a table's body, a row at a time, the race's marker left out.
std::vector<std::vector<std::string>> bodyCells(const std::string& table) {
  const std::string body = between(table, "<tbody>", "</tbody>");
  std::vector<std::vector<std::string>> rows;
  for (size_t at = 0; (at = body.find("<t", at)) != std::string::npos; ++at) {
    if (body.compare(at, 3, "<tr") == 0) {
      rows.emplace_back();
      continue;
    }
    const size_t open = body.find('>', at);
    const size_t close = body.find("</t", open);
    std::string cell = body.substr(open + 1, close - open - 1);
    if (cell.rfind("<svg", 0) == 0) cell = cell.substr(cell.find("</svg>") + 6);
    // A note in a cell (a race back) is read as its text.
    for (size_t tag; (tag = cell.find('<')) != std::string::npos;) {
      cell.erase(tag, cell.find('>', tag) + 1 - tag);
    }
    rows.back().push_back(cell);
    at = close;
  }
  return rows;
}

// The columns of a table's rows from `first`, `count` of them.
std::vector<std::vector<std::string>> columns(const std::vector<std::vector<std::string>>& rows,
                                              size_t first, size_t count) {
  std::vector<std::vector<std::string>> picked;
  for (const std::vector<std::string>& row : rows) {
    picked.emplace_back(
        row.begin() + static_cast<std::ptrdiff_t>(std::min(first, row.size())),
        row.begin() + static_cast<std::ptrdiff_t>(std::min(first + count, row.size())));
  }
  return picked;
}

// Place, race, score, changes and planets: the current standing, before the race's form.
std::vector<std::vector<std::string>> standingCells(const std::string& table) {
  return columns(bodyCells(table), 0, 6);
}

TEST(StandingsPage, TheTableShowsEachRaceChangeSinceTheTurnBefore) {
  const std::vector<StandingsRow> history = {
      {7, 1, 4, "Four", 300, 9}, {7, 2, 2, "Two", 250, 5},  {7, 3, 9, "Nine", 100, 2},
      {8, 1, 2, "Two", 310, 6},  {8, 2, 4, "Four", 295, 9}, {8, 3, 9, "Nine", 100, 2},
      {8, 4, 5, "Five", -5, 0},
  };
  const std::vector<std::vector<std::string>> expected = {
      {"1", "Two", "31.0", "+6.0", "\xe2\x96\xb2 1", "6"},
      {"2", "Four", "29.5", "-0.5", "\xe2\x96\xbc 1", "9"},
      {"3", "Nine", "10.0", "0.0", "=", "2"},
      {"4", "Five", "-0.5", "new", "new", "0"}};
  EXPECT_EQ(standingCells(standingsPage(history, PageOptions{"Game", 100})), expected);
}

// One race's standing in a season of the tests below: the race's slot names it.
struct Standing {
  int32_t race;
  int16_t score;  // tenths
};

std::string nameOf(int32_t race) {
  const char* const names[] = {"Aster", "Borea", "Cirra", "Dusk", "Ember"};
  return names[race - 1];
}

// A turn's rows in the report's order, as the history holds them.
std::vector<StandingsRow> turnRows(int16_t turn, const std::vector<Standing>& standings) {
  std::vector<StandingsRow> rows;
  for (const Standing& s : standings) {
    rows.push_back({.turn = turn,
                    .rank = static_cast<int32_t>(rows.size() + 1),
                    .race = s.race,
                    .name = kept(nameOf(s.race)),
                    .score = s.score,
                    .planets = s.race});
  }
  return rows;
}

std::vector<StandingsRow> seasonOf(
    const std::vector<std::pair<int16_t, std::vector<Standing>>>& turns) {
  std::vector<StandingsRow> history;
  for (const auto& [turn, standings] : turns) recordTurn(history, turn, turnRows(turn, standings));
  return history;
}

const std::string up = "\xe2\x96\xb2 ";
const std::string down = "\xe2\x96\xbc ";

struct Season {
  const char* story;
  std::vector<StandingsRow> history;
  int32_t chartTurns;
  std::vector<std::vector<std::string>> table;   // place, race, score, changes, planets
  std::vector<std::vector<std::string>> satOut;  // race, last score, since
  const char* standings;   // the JSON's standings as [race, rank, place, status]
  const char* satOutJson;  // the JSON's sat_out as [race, turn, since, place, score]
};

// A season as its players would tell the last turn, on the page and in the JSON alike.
TEST(StandingsPage, TheTableTellsWhoSatOutWhoCameBackAndWhoShareAPlace) {
  const std::vector<Standing> turn10 = {{1, 500}, {3, 400}, {2, 300}, {4, 200}};
  const std::vector<Standing> turn11 = {{1, 510}, {2, 310}, {4, 210}};
  const std::vector<Standing> turn12 = {{1, 520}, {2, 320}, {4, 220}};
  const std::vector<StandingsRow> satOut = seasonOf({{10, turn10}, {11, turn11}, {12, turn12}});
  const Season seasons[] = {
      {"Cirra sits out turns 11 and 12: listed apart, and no other race moves",
       satOut,
       100,
       {{"1", "Aster", "52.0", "+1.0", "=", "1"},
        {"2", "Borea", "32.0", "+1.0", "=", "2"},
        {"3", "Dusk", "22.0", "+1.0", "=", "4"}},
       {{"Cirra", "40.0", "sat out since turn 11"}},
       R"([[1,1,1,"continuing"],[2,2,2,"continuing"],[4,3,3,"continuing"]])",
       R"([[3,10,11,2,40.0]])"},
      {"the same, with the window of the last 2 turns: Cirra played before it, and is not listed",
       satOut,
       2,
       {{"1", "Aster", "52.0", "+1.0", "=", "1"},
        {"2", "Borea", "32.0", "+1.0", "=", "2"},
        {"3", "Dusk", "22.0", "+1.0", "=", "4"}},
       {},
       R"([[1,1,1,"continuing"],[2,2,2,"continuing"],[4,3,3,"continuing"]])",
       "[]"},
      {"Cirra comes back in turn 13 between Borea and Dusk: its changes are against turn 10, "
       "where it was second of the four, and Dusk stays third of the three that played on",
       seasonOf({{10, turn10},
                 {11, turn11},
                 {12, turn12},
                 {13, {{1, 530}, {2, 330}, {3, 250}, {4, 230}}}}),
       100,
       {{"1", "Aster", "53.0", "+1.0", "=", "1"},
        {"2", "Borea", "33.0", "+1.0", "=", "2"},
        {"3", "Cirra", "25.0", "back -15.0", down + "1", "3"},
        {"4", "Dusk", "23.0", "+1.0", "=", "4"}},
       {},
       R"([[1,1,1,"continuing"],[2,2,2,"continuing"],[3,3,3,"back"],[4,4,4,"continuing"]])",
       "[]"},
      {"Borea sits out with the same scores all round: no one moves, nothing shows 0.0 with a move",
       seasonOf(
           {{1, {{1, 500}, {2, 400}, {3, 300}, {4, 200}}}, {2, {{1, 500}, {3, 300}, {4, 200}}}}),
       100,
       {{"1", "Aster", "50.0", "0.0", "=", "1"},
        {"2", "Cirra", "30.0", "0.0", "=", "3"},
        {"3", "Dusk", "20.0", "0.0", "=", "4"}},
       {{"Borea", "40.0", "sat out since turn 2"}},
       R"([[1,1,1,"continuing"],[3,2,2,"continuing"],[4,3,3,"continuing"]])",
       R"([[2,1,2,2,40.0]])"},
      {"Cirra and Dusk tie at 58.2 for second, Borea and Cirra tied the turn before: 1, =2, =2, 4",
       seasonOf({{1, {{1, 600}, {2, 500}, {3, 500}, {4, 300}}},
                 {2, {{1, 700}, {3, 582}, {4, 582}, {2, 100}}}}),
       100,
       {{"1", "Aster", "70.0", "+10.0", "=", "1"},
        {"=2", "Cirra", "58.2", "+8.2", "=", "3"},
        {"=2", "Dusk", "58.2", "+28.2", up + "2", "4"},
        {"4", "Borea", "10.0", "-40.0", down + "2", "2"}},
       {},
       R"([[1,1,1,"continuing"],[3,2,2,"continuing"],[4,3,2,"continuing"],[2,4,4,"continuing"]])",
       "[]"},
      {"Ember joins in turn 6 at the top: new, and Borea keeps its place behind Aster",
       seasonOf({{5, {{1, 300}, {2, 200}}}, {6, {{5, 900}, {1, 310}, {2, 190}}}}),
       100,
       {{"1", "Ember", "90.0", "new", "new", "5"},
        {"2", "Aster", "31.0", "+1.0", "=", "1"},
        {"3", "Borea", "19.0", "-1.0", "=", "2"}},
       {},
       R"([[5,1,1,"new"],[1,2,2,"continuing"],[2,3,3,"continuing"]])",
       "[]"},
      {"turn 8 recorded twice, Borea passing Aster the second time: its changes are against "
       "turn 7, and no one is new or back",
       seasonOf({{7, {{1, 300}, {2, 200}}}, {8, {{1, 320}, {2, 210}}}, {8, {{2, 350}, {1, 320}}}}),
       100,
       {{"1", "Borea", "35.0", "+15.0", up + "1", "2"},
        {"2", "Aster", "32.0", "+2.0", down + "1", "1"}},
       {},
       R"([[2,1,1,"continuing"],[1,2,2,"continuing"]])",
       "[]"},
  };
  for (const Season& season : seasons) {
    SCOPED_TRACE(season.story);
    const std::string page = standingsPage(season.history, PageOptions{"Game", season.chartTurns});
    EXPECT_EQ(standingCells(between(page, "<table class=\"standings\">", "</table>")),
              season.table);
    EXPECT_EQ(bodyCells(between(page, "<table class=\"sat-out\">", "</table>")), season.satOut);
    EXPECT_EQ(countOf(page, "<caption>Sat out</caption>"), season.satOut.empty() ? 0u : 1u);

    std::vector<StandingsRow> current;
    for (const StandingsRow& row : season.history) {
      if (row.turn == season.history.back().turn) current.push_back(row);
    }
    const nlohmann::json document = nlohmann::json::parse(
        standingsJson(current.front().turn, current, season.history, season.chartTurns));
    nlohmann::json standings = nlohmann::json::array();
    for (const nlohmann::json& s : document.at("standings")) {
      standings.push_back({s.at("race"), s.at("rank"), s.at("place"), s.at("status")});
    }
    EXPECT_EQ(standings, nlohmann::json::parse(season.standings));
    nlohmann::json absent = nlohmann::json::array();
    for (const nlohmann::json& s : document.at("sat_out")) {
      absent.push_back({s.at("race"), s.at("turn"), s.at("since"), s.at("place"), s.at("score")});
    }
    EXPECT_EQ(absent, nlohmann::json::parse(season.satOutJson));
  }
}

// Best place and turns at the top count every turn of the history, a shared first place among
// them, and none that the race sat out.
TEST(StandingsPage, TheTableGivesEachRaceItsBestPlaceAndItsTurnsAtTheTop) {
  const std::vector<StandingsRow> history =
      seasonOf({{1, {{1, 500}, {2, 500}, {3, 300}, {4, 200}, {5, 50}}},
                {2, {{2, 600}, {1, 400}, {4, 350}, {5, 40}}},
                {3, {{1, 710}, {3, 700}, {2, 640}, {4, 100}, {5, 30}}},
                {4, {{1, 700}, {3, 700}, {2, 650}}},
                {5, {{1, 800}, {2, 700}, {3, 690}, {4, 300}}}});
  const std::string page = standingsPage(history, PageOptions{"Game", 100});
  const std::string table = between(page, "<table class=\"standings\">", "</table>");
  // Race, then best place and turns at the top.
  const std::vector<std::vector<std::string>> expected = {
      {"Aster", "1", "4"}, {"Borea", "1", "2"}, {"Cirra", "=1", "1"}, {"Dusk", "3", "0"}};
  std::vector<std::vector<std::string>> shown = columns(bodyCells(table), 1, 1);
  const std::vector<std::vector<std::string>> figures = columns(bodyCells(table), 7, 2);
  for (size_t i = 0; i < shown.size() && i < figures.size(); ++i) {
    shown[i].insert(shown[i].end(), figures[i].begin(), figures[i].end());
  }
  EXPECT_EQ(shown, expected);
  EXPECT_NE(table.find("<th scope=\"col\">Best</th>"), std::string::npos);
  EXPECT_NE(table.find("<caption>"), std::string::npos);
  // Each row names its race and links its name to the race's anchor, in the table of those
  // that sat out too.
  for (const int32_t race : {1, 2, 3, 4}) {
    const std::string row =
        between(table, "<tr data-race=\"" + std::to_string(race) + "\">", "</tr>");
    EXPECT_NE(row.find("<a href=\"#race-" + std::to_string(race) + "\">" + nameOf(race) + "</a>"),
              std::string::npos)
        << race;
  }
  const std::string satOut = between(page, "<table class=\"sat-out\">", "</table>");
  EXPECT_NE(between(satOut, "<tr data-race=\"5\">", "</tr>").find("<a href=\"#race-5\">Ember</a>"),
            std::string::npos);
}

// The points of a race's form line, as x,y pairs in the order they are drawn.
std::vector<std::pair<int, int>> formPoints(const std::string& row) {
  const std::string svg = between(row, "<svg class=\"form\"", "</svg>");
  std::vector<std::pair<int, int>> points;
  std::string list = between(svg, "points=\"", "\"");
  for (size_t at = 0; at < list.size();) {
    const size_t comma = list.find(',', at);
    size_t end = list.find(' ', comma);
    if (end == std::string::npos) end = list.size();
    points.emplace_back(std::stoi(list.substr(at, comma - at)),
                        std::stoi(list.substr(comma + 1, end - comma - 1)));
    at = end + 1;
  }
  return points;
}

// A race's form is the line of its scores in its last 10 turns taken part in, oldest left: as
// many points as those turns (a lone one drawn as a dot), left to right, a higher score higher
// (the scores here stand far enough apart to be drawn apart), equal scores level.
TEST(StandingsPage, AFormLineShowsTheScoresOfTheRaceLastTenTurnsTakenPart) {
  struct Race {
    int32_t race;
    std::vector<int16_t> scores;  // of its turns taken part in, oldest first
  };
  // Aster plays all 14 turns, its four oldest out of the form's reach and below its others;
  // Borea only turns 2, 7 and 14; Cirra only the last; Dusk all, at one score.
  std::vector<std::pair<int16_t, std::vector<Standing>>> turns;
  const std::vector<int16_t> aster = {-90, -80, -95, -99, 50, 70, 60, 60, 40, 90, 80, 75, 65, 85};
  std::vector<int16_t> borea;
  for (int16_t turn = 1; turn <= 14; ++turn) {
    std::vector<Standing> standings = {{1, aster[static_cast<size_t>(turn - 1)]}};
    if (turn == 2 || turn == 7 || turn == 14) {
      borea.push_back(turn == 2 ? -100 : turn == 7 ? -180 : -150);
      standings.push_back({2, borea.back()});
    }
    if (turn == 14) standings.push_back({3, -300});
    standings.push_back({4, -400});
    turns.emplace_back(turn, standings);
  }
  const std::string page = standingsPage(seasonOf(turns), PageOptions{"Game", 100});
  const Race races[] = {{1, std::vector<int16_t>(aster.end() - 10, aster.end())},
                        {2, borea},
                        {3, {-300}},
                        {4, std::vector<int16_t>(14, -400)}};
  for (const Race& r : races) {
    SCOPED_TRACE("race " + std::to_string(r.race));
    const std::string row =
        between(page, "<tr data-race=\"" + std::to_string(r.race) + "\">", "</tr>");
    EXPECT_NE(row.find("<svg class=\"form\" aria-hidden=\"true\""), std::string::npos);
    std::vector<std::pair<int, int>> points = formPoints(row);
    // A lone point is drawn as a line from it to itself.
    if (points.size() == 2 && points[0] == points[1]) points.pop_back();
    const std::vector<int16_t> scores(
        r.scores.end() - static_cast<std::ptrdiff_t>(std::min<size_t>(r.scores.size(), 10)),
        r.scores.end());
    ASSERT_EQ(points.size(), scores.size());
    for (size_t i = 0; i < points.size(); ++i) {
      for (size_t j = 0; j < points.size(); ++j) {
        if (i < j) {
          EXPECT_LT(points[i].first, points[j].first) << i << " " << j;
        }
        // SVG's y grows downwards.
        EXPECT_EQ(scores[i] > scores[j], points[i].second < points[j].second) << i << " " << j;
        EXPECT_EQ(scores[i] == scores[j], points[i].second == points[j].second) << i << " " << j;
      }
    }
  }
}

// The table of every turn: a row for each turn of the chart window, newest first, a column for
// each race of the window by slot, and its score and place in each turn it took part in.
TEST(StandingsPage, TheTableOfEveryTurnGivesEachRaceScoreAndPlaceNewestFirst) {
  const std::vector<StandingsRow> history = seasonOf({{1, {{2, 100}, {1, 50}}},
                                                      {2, {{1, 300}, {4, 300}, {2, 200}}},
                                                      {3, {{4, 410}, {1, 400}}},
                                                      {5, {{1, 500}, {2, 480}, {4, -5}}}});
  const std::string page = standingsPage(history, PageOptions{"Game", 3});
  const std::string details = between(page, "<details id=\"every-turn\">", "</details>");
  EXPECT_NE(details.find("<summary>Every turn</summary>"), std::string::npos);
  EXPECT_NE(details.find("<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\""),
            std::string::npos);
  const std::string table = between(details, "<table class=\"every-turn\">", "</table>");
  EXPECT_NE(table.find("<caption>"), std::string::npos);
  EXPECT_EQ(
      between(table, "<thead>", "</thead>"),
      "<tr><th scope=\"col\">Turn</th><th scope=\"col\">Aster</th><th scope=\"col\">Borea</th>"
      "<th scope=\"col\">Dusk</th></tr>");
  const std::vector<std::vector<std::string>> expected = {
      {"5", "50.0 (1)", "48.0 (2)", "-0.5 (3)"},
      {"3", "40.0 (2)", "", "41.0 (1)"},
      {"2", "30.0 (=1)", "20.0 (3)", "30.0 (=1)"}};
  EXPECT_EQ(bodyCells(table), expected);
  EXPECT_EQ(countOf(table, "<th scope=\"row\">"), 3u);
}

// Under the heading: the last turn and when it was recorded, where the history knows.
TEST(StandingsPage, UnderTheHeadingTheLastTurnAndWhenItWasRecorded) {
  struct Case {
    const char* lastRecorded;
    const char* fresh;
  };
  const Case cases[] = {
      {"2027-01-01T13:05:00Z",
       "<p class=\"fresh\">after turn 8, recorded <time datetime=\"2027-01-01T13:05:00Z\">"
       "2027-01-01 13:05 UTC</time></p>"},
      {"2030-12-31T23:59:59Z",
       "<p class=\"fresh\">after turn 8, recorded <time datetime=\"2030-12-31T23:59:59Z\">"
       "2030-12-31 23:59 UTC</time></p>"},
      {"", "<p class=\"fresh\">after turn 8</p>"},
  };
  for (const Case& c : cases) {
    std::vector<StandingsRow> history =
        seasonOf({{7, {{1, 300}, {2, 200}}}, {8, {{2, 350}, {1, 320}}}});
    for (StandingsRow& row : history)
      row.recorded = row.turn == 7 ? "2026-12-30T08:00:00Z" : c.lastRecorded;
    const std::string page = standingsPage(history, PageOptions{"Game", 100});
    EXPECT_NE(page.find("<h1>Game</h1>\n" + std::string(c.fresh) + "\n"), std::string::npos)
        << c.lastRecorded;
    EXPECT_EQ(countOf(page, "class=\"fresh\""), 1u);
    EXPECT_EQ(page.find("2026-12-30"), std::string::npos);
  }
  EXPECT_EQ(standingsPage({}, PageOptions{"Game", 100}).find("class=\"fresh\""), std::string::npos);
}

// Links to the history and the feed where the run gives their addresses, escaped as attributes.
TEST(StandingsPage, ItLinksTheHistoryAndTheFeedOnlyWhereTheirAddressesAreGiven) {
  struct Case {
    std::string historyHref;
    std::string feedHref;
    std::string files;  // the paragraph of links, "" for none
  };
  const Case cases[] = {
      {"", "", ""},
      {"talmira-standings.csv", "",
       "<p class=\"files\"><a href=\"talmira-standings.csv\">history (CSV)</a></p>"},
      {"", "feed%20one.atom",
       "<p class=\"files\"><a href=\"feed%20one.atom\" type=\"application/atom+xml\">feed "
       "(Atom)</a></p>"},
      {"a&b\"<c>.csv", "x'&y.atom",
       "<p class=\"files\"><a href=\"a&amp;b&quot;&lt;c&gt;.csv\">history (CSV)</a> <a "
       "href=\"x&#39;&amp;y.atom\" type=\"application/atom+xml\">feed (Atom)</a></p>"},
  };
  const std::vector<StandingsRow> season = seasonOf({{1, {{1, 300}, {2, 200}}}});
  for (const Case& c : cases) {
    for (const std::vector<StandingsRow>& history : {season, std::vector<StandingsRow>{}}) {
      SCOPED_TRACE(c.historyHref + " " + c.feedHref + (history.empty() ? ", no turn" : ""));
      PageOptions options{"Game", 100, c.historyHref, c.feedHref};
      const std::string page = standingsPage(history, options);
      EXPECT_EQ(countOf(page, "<p class=\"files\">"), c.files.empty() ? 0u : 1u);
      if (!c.files.empty()) {
        EXPECT_NE(page.find(c.files), std::string::npos);
      }
      const std::string head = between(page, "<head>", "</head>");
      const std::string alternate =
          "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"" + escapeHtml(c.feedHref) +
          "\">";
      EXPECT_EQ(countOf(head, "<link rel=\"alternate\""), c.feedHref.empty() ? 0u : 1u);
      if (!c.feedHref.empty()) {
        EXPECT_NE(head.find(alternate), std::string::npos);
      }
      EXPECT_EQ(page.find("a&b"), std::string::npos);
    }
  }
}

// All that the page shows sits in its main landmark, and its head describes it in a sentence.
TEST(StandingsPage, ItsContentSitsInMainAndItsHeadDescribesIt) {
  struct Case {
    std::vector<StandingsRow> history;
    std::string description;
  };
  const Case cases[] = {
      {{}, "&lt;Game&gt; &amp; co: no turn has been recorded yet."},
      {seasonOf({{1, {{1, 300}, {2, 200}}}, {2, {{3, 310}, {1, 300}, {2, 210}}}}),
       "&lt;Game&gt; &amp; co after turn 2: led by Cirra with 31.0, ahead of Aster with 30.0."},
      {seasonOf({{4, {{2, 500}, {1, 500}, {3, 500}, {4, 20}, {5, 30}}}}),
       "&lt;Game&gt; &amp; co after turn 4: led by Borea, Aster and Cirra with 50.0, ahead of "
       "Ember with 3.0."},
      {seasonOf({{4, {{5, 500}}}}), "&lt;Game&gt; &amp; co after turn 4: led by Ember with 50.0."},
  };
  for (const Case& c : cases) {
    const std::string page = standingsPage(c.history, PageOptions{"<Game> & co", 100});
    EXPECT_EQ(countOf(between(page, "<head>", "</head>"),
                      "<meta name=\"description\" content=\"" + c.description + "\">"),
              1u);
    const size_t main = page.find("<body>\n<main>\n<h1>");
    EXPECT_NE(main, std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 24), "</main>\n</body>\n</html>\n");
    EXPECT_EQ(countOf(page, "<main>"), 1u);
  }
}

// The place chart plots the table's places: two races of equal score stand level, and their
// points say "=2" as the table does.
TEST(StandingsPage, ThePlaceChartShowsEqualScoresLevel) {
  const std::string page = standingsPage(
      seasonOf({{1, {{1, 600}, {2, 500}, {3, 400}}}, {2, {{1, 700}, {2, 582}, {3, 582}}}}),
      PageOptions{"Game", 100});
  const std::string two = raceInChart(page, "places", 2);
  const std::string three = raceInChart(page, "places", 3);
  EXPECT_NE(two.find("Borea, turn 1: place 2<"), std::string::npos);
  EXPECT_NE(three.find("Cirra, turn 1: place 3<"), std::string::npos);
  EXPECT_NE(two.find("Borea, turn 2: place =2<"), std::string::npos);
  EXPECT_NE(three.find("Cirra, turn 2: place =2<"), std::string::npos);
  // The y of each race's last point.
  const auto lastY = [](const std::string& group) {
    const size_t use = group.rfind("<use ");
    return between(group, " y=\"", "\"", use);
  };
  EXPECT_EQ(lastY(two), lastY(three));
  EXPECT_NE(between(three, " y=\"", "\"", three.find("<use ")), lastY(three));
  EXPECT_NE(page.find("<h2>Place by turn</h2>"), std::string::npos);
}

// The value axis ends within a tenth of its span beyond the values, so the lines fill the plot;
// equal values stand in the middle of an axis of their own.
TEST(ChartScale, TheAxisEndsCloseBeyondTheValues) {
  struct Case {
    int64_t lowest, highest;  // tenths
    int64_t low, high;        // the axis' foot and top
  };
  const Case cases[] = {
      {0, 114, 0, 120},    {0, 1140, 0, 1200},         {-37, 52, -40, 60},
      {-114, -3, -120, 0}, {-3000, 3001, -3000, 3500}, {500, 500, 490, 510},
      {-5, -5, -15, 5},    {993, 1007, 992, 1008},     {-32768, 32767, -40000, 40000},
      {7, 8, 7, 8},
  };
  for (const Case& c : cases) {
    const ValueAxis axis = valueAxis(c.lowest, c.highest);
    const std::string trace = std::to_string(c.lowest) + " to " + std::to_string(c.highest);
    EXPECT_EQ(axis.low, c.low) << trace;
    EXPECT_EQ(axis.high, c.high) << trace;
    const int64_t span = axis.high - axis.low;
    if (c.lowest != c.highest) {
      EXPECT_LE((axis.high - c.highest) * 10, span) << trace;
      EXPECT_LE((c.lowest - axis.low) * 10, span) << trace;
    }
    // Ticks at some 2 to 7 round values that the axis holds.
    const std::vector<int64_t> ticks = stepsBetween(axis.low, axis.high, axis.step);
    EXPECT_GE(ticks.size(), 2u) << trace;
    EXPECT_LE(ticks.size(), 7u) << trace;
  }
}

struct EndLabel {
  int64_t y = 0;      // the text's baseline
  std::string title;  // "" where there is none
  std::string text;
};

// The label at the end of a race's line: the text after its key, and the title in it.
EndLabel endLabelOf(const std::string& group) {
  const size_t key = group.find("class=\"key\"");
  if (key == std::string::npos) return {};
  const std::string text = between(group, "<text ", "</text>", key);
  EndLabel label{std::stoll(between(text, "y=\"", "\"")), between(text, "<title>", "</title>"),
                 text.substr(text.rfind('>') + 1)};
  return label;
}

// End labels stand in the order of the last scores, whatever pixel the points round to, the
// highest on top and equal scores in slot order; a long name of wide glyphs is cut short with
// an ellipsis, whole in the label's title.
TEST(StandingsPage, EndLabelsFollowTheScoresAndFitTheChart) {
  const std::string wide(20, 'W');
  std::string cjk;
  for (int i = 0; i < 20; ++i) cjk += "\xe6\xbc\xa2";  // U+6F22
  std::string blocks;
  for (int i = 0; i < 10; ++i) blocks += "\xe2\x96\x91\xe2\x98\xba";  // U+2591, U+263A
  const std::string names[] = {"Aster", wide, cjk, blocks, "Ember"};
  // Two turns; at the last, 300.1 twice and 300.0 stand on one pixel of an axis 700 points high.
  const int16_t last[] = {3000, 3001, 3001, -3000, 2000};
  std::vector<StandingsRow> history;
  for (int16_t turn = 1; turn <= 2; ++turn) {
    for (int32_t race = 1; race <= 5; ++race) {
      history.push_back({.turn = turn,
                         .rank = race,
                         .race = race,
                         .name = names[race - 1],
                         .score = turn == 1 ? int16_t{0} : last[race - 1],
                         .planets = 1});
    }
  }
  const std::string page = standingsPage(history, PageOptions{"Game", 100});
  std::vector<EndLabel> labels;
  for (int32_t race = 1; race <= 5; ++race) {
    labels.push_back(endLabelOf(raceInChart(page, "scores", race)));
  }
  // Races 2 and 3 (300.1), 1 (300.0), 5 (200.0), 4 (-300.0), from the top.
  EXPECT_LT(labels[1].y, labels[2].y);
  EXPECT_LT(labels[2].y, labels[0].y);
  EXPECT_LT(labels[0].y, labels[4].y);
  EXPECT_LT(labels[4].y, labels[3].y);
  const std::string ellipsis = "\xe2\x80\xa6";
  for (int32_t race : {2, 3, 4}) {
    const EndLabel& label = labels[static_cast<size_t>(race - 1)];
    const std::string& name = names[race - 1];
    EXPECT_EQ(label.title, name) << race;
    ASSERT_GT(label.text.size(), ellipsis.size()) << race;
    const std::string kept = label.text.substr(0, label.text.size() - ellipsis.size());
    EXPECT_EQ(label.text.substr(kept.size()), ellipsis) << race;
    EXPECT_LT(kept.size(), name.size()) << race;
    EXPECT_EQ(name.compare(0, kept.size(), kept), 0) << race;
  }
  for (int32_t race : {1, 5}) {
    EXPECT_EQ(labels[static_cast<size_t>(race - 1)].text, names[race - 1]);
    EXPECT_EQ(labels[static_cast<size_t>(race - 1)].title, "");
  }
}

// Eleven races level in one turn: their labels stand apart in slot order, every one inside its
// chart, which grows for them where its plot is too short.
TEST(StandingsPage, EndLabelsOfLevelRacesStayInsideTheChart) {
  std::vector<StandingsRow> history;
  for (int32_t race = 1; race <= 11; ++race) {
    history.push_back({.turn = 3,
                       .rank = race,
                       .race = race,
                       .name = kept("Race " + std::to_string(race)),
                       .score = 250,
                       .planets = 1});
  }
  const std::string page = standingsPage(history, PageOptions{"Game", 100});
  for (const char* chart : {"scores", "places"}) {
    const std::string svg = between(page, "<svg id=\"" + std::string(chart) + "\"", "</svg>");
    const std::string box = between(svg, "viewBox=\"0 0 ", "\"");
    const int64_t height = std::stoll(box.substr(box.find(' ') + 1));
    int64_t above = 0;
    for (int32_t race = 1; race <= 11; ++race) {
      const EndLabel label = endLabelOf(raceInChart(page, chart, race));
      // The text's top some 12 above its baseline, its foot 4 below.
      EXPECT_GE(label.y - 12, 0) << chart << " race " << race;
      EXPECT_LE(label.y + 4, height) << chart << " race " << race;
      if (race > 1) {
        EXPECT_GE(label.y - above, 15) << chart << " race " << race;
      }
      above = label.y;
    }
  }
}

// Each chart is one image to a screen reader: a sentence of its leader, its turns and its
// values that points to the table of every turn, and nothing of its races below it.
TEST(StandingsPage, EachChartIsAnImageThatSaysWhatItShows) {
  const std::string page = standingsPage(
      seasonOf({{4, {{1, 600}, {2, 500}, {3, -45}}}, {5, {{2, 700}, {1, 582}, {3, 582}}}}),
      PageOptions{"Game", 100});
  const std::string scores = between(page, "<svg id=\"scores\"", "</svg>");
  const std::string places = between(page, "<svg id=\"places\"", "</svg>");
  EXPECT_EQ(between(scores, "role=\"img\" aria-label=\"", "\""),
            "Score by turn, turns 4 to 5: Borea has the first place at turn 5, and the scores "
            "run from -4.5 to 70.0; every turn&#39;s figures are in the table Every turn.");
  EXPECT_EQ(between(places, "role=\"img\" aria-label=\"", "\""),
            "Place by turn, turns 4 to 5: Borea has the first place at turn 5, and the places "
            "run from 1 to 3; every turn&#39;s figures are in the table Every turn.");
  EXPECT_NE(page.find("<a href=\"#every-turn\">"), std::string::npos);
  // A leader alone whose name holds " and " has the first place; two who tie share it.
  std::vector<StandingsRow> alone =
      seasonOf({{4, {{1, 600}, {2, 500}, {3, -45}}}, {5, {{2, 700}, {1, 582}, {3, 582}}}});
  for (StandingsRow& row : alone) {
    if (row.race == 2) row.name = "Birds and Bees";
  }
  EXPECT_NE(between(standingsPage(alone, PageOptions{"Game", 100}), "<svg id=\"scores\"", "\">")
                .find(": Birds and Bees has the first place at turn 5,"),
            std::string::npos);
  const std::string tied =
      standingsPage(seasonOf({{5, {{2, 700}, {1, 700}, {3, 582}}}}), PageOptions{"Game", 100});
  EXPECT_NE(between(tied, "<svg id=\"scores\"", "\">")
                .find(": Aster and Borea share the first place at turn 5,"),
            std::string::npos);
  for (const std::string& svg : {scores, places}) {
    EXPECT_EQ(countOf(svg, "<g "), 4u);
    EXPECT_EQ(countOf(svg, "<g class=\"race c"), 3u);
    EXPECT_EQ(countOf(svg, "aria-hidden=\"true\""), 4u);
  }
}

TEST(StandingsPage, AnEmptyHistoryGivesAPageWithoutStandings) {
  const std::string page = standingsPage({}, PageOptions{"", 100});
  EXPECT_NE(page.find("<h1>Standings</h1>"), std::string::npos);
  EXPECT_EQ(page.find("<table"), std::string::npos);
  EXPECT_EQ(page.find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace talmira::tools::test
