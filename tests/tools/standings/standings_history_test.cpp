// What talmira-standings records, prints and refuses: the history's bytes after recordings in
// any order, reruns and turns without races; the JSON document against the history; the command
// line; and histories that are not ours, which must stop the run with the file and the line
// named before anything is written.
#include "standings_fixture.h"
#include "support/small_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace talmira::test {
namespace {

// The header of a history of version 1, as the tests write one; the program writes version 2.
const std::string header = historyHeader1;
const std::string writtenHeader = historyHeader2;

// smallGame's rows of the turn as a recording of the tests writes them.
std::string recordedSmallRows(int turn) {
  return recordedRows(smallGameRows(turn), recordedTime, smallGameMap);
}

struct GameDir {
  TempDir scratch;
  std::string game = scratch.at("game");
  std::string history = scratch.at("history.csv");
  std::string page = scratch.at("page.html");
  std::string feed = scratch.at("talmira-standings.atom");  // beside the page, by default

  RunResult record(const Game& host, std::vector<std::string> options = {}) const {
    removeTree(game);
    writeGame(game, host);
    if (std::find(options.begin(), options.end(), "--no-page") == options.end()) {
      options.insert(options.end(), {"--html", page});
    }
    options.insert(options.end(), {"--history", history, game});
    return runStandings(options);
  }
};

TEST(StandingsHistory, RecordsTheTurnWithItsHeaderAndSaysWhere) {
  const GameDir dir;
  const RunResult result = dir.record(smallGame(7));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "turn 7, 3 races: recorded in " + dir.history + "; page " + dir.page +
                            "; feed " + dir.feed + "\n");
  EXPECT_EQ(readFileBytes(dir.history), writtenHeader + recordedSmallRows(7));
  EXPECT_TRUE(fileExists(dir.page));
  EXPECT_FALSE(fileExists(dir.history + ".new"));
  EXPECT_FALSE(fileExists(dir.page + ".new"));
}

// A name that needs quotes, its quotes doubled, and the glyphs of its bytes; a zero score and
// negative ones, which the report writes otherwise.
TEST(StandingsHistory, QuotesNamesAndWritesScoresAsNumbers) {
  const GameDir dir;
  Game game = smallGame(-3);
  game.names[0] = "Ash, \"the\" \x82\x01";
  game.names[3] = std::string("\0Bren\0nic", 9) + std::string(11, '\0');
  game.planets.clear();
  game.planets.push_back({1, -400, 2000});  // 1900 past the ring: 10 - 56 tenths
  game.planets.push_back({4, 2000, 2000});  // the centre: 10
  game.planets.push_back({4, 3100, 2000});  // 600 past the ring: 10 - 4
  ASSERT_EQ(dir.record(game).exitStatus, 0);
  // The map's digest: its first three pairs (-400, 2000), (2000, 2000), (3100, 2000), the rest
  // (2500, 2000), hashed once by Python's hashlib as 16-bit little-endian words, x first.
  const std::string rest = std::string(",") + recordedTime + ",map-327e6c053984cd05\r\n";
  EXPECT_EQ(readFileBytes(dir.history),
            writtenHeader + "-3,1,4,Brennic,1.6,2" + rest + "-3,2,7,Corvane,0.0,0" + rest +
                "-3,3,1,\"Ash, \"\"the\"\" \u00E9\u263A\",-4.6,1" + rest);
}

struct Recording {
  const char* name;
  std::vector<int> turns;    // recorded in this order; a negative one: a game of no races
  std::vector<int> history;  // the turns whose rows the history then holds, in order
};

void PrintTo(const Recording& recording, std::ostream* out) { *out << recording.name; }

class StandingsRecordings : public ::testing::TestWithParam<Recording> {};

TEST_P(StandingsRecordings, KeepEveryTurnOnceInTurnOrder) {
  const GameDir dir;
  for (const int turn : GetParam().turns) {
    Game game = smallGame(static_cast<int16_t>(turn < 0 ? -turn : turn));
    if (turn < 0) std::fill(std::begin(game.active), std::end(game.active), int16_t{0});
    const RunResult result = dir.record(game, {"--no-page"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
  }
  std::string expected = writtenHeader;
  for (const int turn : GetParam().history) expected += recordedSmallRows(turn);
  EXPECT_EQ(readFileBytes(dir.history), expected);
}

INSTANTIATE_TEST_SUITE_P(
    , StandingsRecordings,
    ::testing::Values(Recording{"InOrder", {1, 2, 3}, {1, 2, 3}},
                      Recording{"BackfilledInAnyOrder", {3, 1, 2}, {1, 2, 3}},
                      Recording{"ARerunReplacesItsTurn", {2, 5, 2, 2}, {2, 5}},
                      Recording{"ATurnOfNoRacesHasNoRows", {4, -6}, {4}},
                      Recording{"ATurnThatLostItsRacesKeepsItsRows", {4, 6, -4}, {4, 6}}),
    caseName<::testing::TestParamInfo<Recording>>);

TEST(StandingsHistory, ABomAndLinesEndingInLineFeedsAreReadAndWrittenAsOurs) {
  const GameDir dir;
  writeFileBytes(dir.history,
                 "\xEF\xBB\xBFturn,rank,race,name,score,planets\n"
                 "2,1,5,\"Old\nName\",1.5,1\n");
  ASSERT_EQ(dir.record(smallGame(3), {"--no-page"}).exitStatus, 1);
  writeFileBytes(dir.history,
                 "\xEF\xBB\xBFturn,rank,race,name,score,planets\n"
                 "2,1,5,Old,1.5,1\n");
  ASSERT_EQ(dir.record(smallGame(3), {"--no-page"}).exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir.history),
            writtenHeader + "2,1,5,Old,1.5,1,,\r\n" + recordedSmallRows(3));
}

TEST(StandingsHistory, NoRecordLeavesTheHistoryAndNoPageWritesNone) {
  const GameDir dir;
  ASSERT_EQ(dir.record(smallGame(1), {"--no-page"}).exitStatus, 0);
  const std::string before = readFileBytes(dir.history);
  const RunResult result = dir.record(smallGame(2), {"--no-record", "--no-page"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "turn 2, 3 races: not recorded; no page\n");
  EXPECT_EQ(readFileBytes(dir.history), before);
  EXPECT_FALSE(fileExists(dir.page));
}

// The document holds this turn's standings and the history as recorded; with --no-record, as it
// would be. Names are ASCII escapes, and the scores the history's numbers.
TEST(StandingsJson, HoldsTheTurnAndTheWholeHistoryAsRecorded) {
  const GameDir dir;
  ASSERT_EQ(dir.record(smallGame(4), {"--no-page"}).exitStatus, 0);
  Game game = smallGame(9);
  game.names[6] = "Corv\x82ne";
  for (const bool record : {true, false}) {
    SCOPED_TRACE(record ? "recorded" : "not recorded");
    std::vector<std::string> options = {"--json", "--no-page"};
    if (!record) options.push_back("--no-record");
    const RunResult result = dir.record(game, options);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    for (const char c : result.out) {
      EXPECT_TRUE((c >= 32 && c <= 126) || c == '\n') << static_cast<int>(c);
    }
    const nlohmann::json document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["version"], 1);
    EXPECT_EQ(document["turn"], 9);
    std::vector<CsvRow> rows =
        historyRows(writtenHeader + recordedSmallRows(4) + recordedSmallRows(9));
    rows[3].name = "Corv\u00E9ne";
    const nlohmann::json& turns = document["history"];
    ASSERT_EQ(turns.size(), 2u);
    size_t next = 0;
    for (const nlohmann::json& turn : turns) {
      for (const nlohmann::json& entry : turn["standings"]) {
        ASSERT_LT(next, rows.size());
        const CsvRow& row = rows[next++];
        EXPECT_EQ(turn["turn"], std::stoi(row.turn));
        EXPECT_EQ(entry["rank"], std::stoi(row.rank));
        EXPECT_EQ(entry["race"], std::stoi(row.race));
        EXPECT_EQ(entry["name"], row.name);
        EXPECT_EQ(entry["score"], tenthsOf(row.score) / 10.0);
        EXPECT_EQ(entry["planets"], std::stoi(row.planets));
      }
    }
    EXPECT_EQ(next, rows.size());
    // This turn's standings are its recorded ones, each with what the turn tells of it.
    nlohmann::json standings = document["standings"];
    for (nlohmann::json& entry : standings) {
      EXPECT_EQ(entry["status"], "continuing");
      entry.erase("status");
    }
    EXPECT_EQ(standings, turns[1]["standings"]);
  }
  EXPECT_EQ(historyRows(readFileBytes(dir.history)).size(), 6u);
}

// A turn shown but not recorded tells no time of its own: the time it was recorded at where the
// history holds it, none where it does not, whatever the clock says now.
TEST(StandingsJson, ATurnNotRecordedNowKeepsTheTimeItWasRecordedAt) {
  const GameDir dir;
  ASSERT_EQ(dir.record(smallGame(4), {"--no-page"}).exitStatus, 0);  // at recordedTime
  for (const int16_t turn : {int16_t{4}, int16_t{9}}) {
    SCOPED_TRACE(turn);
    removeTree(dir.game);
    writeGame(dir.game, smallGame(turn));
    const RunResult result =
        runStandings({"--json", "--no-record", "--no-page", "--history", dir.history, dir.game},
                     {{"SOURCE_DATE_EPOCH", "1893456000"}});  // 2030-01-01T00:00:00Z
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const nlohmann::json document = nlohmann::json::parse(result.out);
    const nlohmann::json expected =
        turn == 4 ? nlohmann::json(std::string(recordedTime)) : nlohmann::json(nullptr);
    EXPECT_EQ(document.at("recorded"), expected);
    EXPECT_EQ(document.at("history").back().at("recorded"), expected);
    EXPECT_EQ(document.at("history").front().at("recorded"), std::string(recordedTime));
  }
}

// A game of races 1, 4 and 7 (Ashvari, Brennic Two, Corvane) and race 2 (Brennic), each owning
// the planets given, 3.0 points each, with the races that take part.
Game seasonTurn(int16_t turn, const std::vector<std::pair<int16_t, int>>& owned) {
  Game game = smallGame(turn);
  game.planets.clear();
  std::fill(std::begin(game.active), std::end(game.active), int16_t{0});
  for (const auto& [race, count] : owned) {
    game.active[race - 1] = 1;
    for (int i = 0; i < count; ++i) game.planets.push_back({race, 2500, 2000});
  }
  return game;
}

// The JSON's standings as [race, rank, place, status], and its sat_out as [race, turn, since,
// place, score].
nlohmann::json told(const nlohmann::json& document) {
  nlohmann::json standings = nlohmann::json::array();
  for (const nlohmann::json& s : document.at("standings")) {
    standings.push_back({s.at("race"), s.at("rank"), s.at("place"), s.at("status")});
  }
  nlohmann::json satOut = nlohmann::json::array();
  for (const nlohmann::json& s : document.at("sat_out")) {
    satOut.push_back({s.at("race"), s.at("turn"), s.at("since"), s.at("place"), s.at("score")});
  }
  return {standings, satOut};
}

// A season as its players tell it: Brennic Two sits turn 2 out and comes back in turn 3 level with
// Corvane, Brennic joins in turn 3 level with Ashvari, and turn 3 is recorded twice, first without
// Brennic Two. Each turn's places are in the history's turns too, and a turn's recorded time and
// game are text or null, null for the rows of a history that holds neither.
TEST(StandingsJson, TellsWhoSatOutWhoCameBackWhoJoinedAndWhoShareAPlace) {
  const GameDir dir;
  writeFileBytes(dir.history, header + std::string("0,1,1,Ashvari,1.0,1\r\n"));
  struct Turn {
    Game game;
    const char* told;       // [standings, sat_out] as told() gives them
    const char* satOutRow;  // the page's row of a race that sat out, or ""
  };
  const Turn season[] = {
      {seasonTurn(1, {{7, 3}, {4, 2}, {1, 1}}),
       R"([[[7,1,1,"new"],[4,2,2,"new"],[1,3,3,"continuing"]],[]])", ""},
      {seasonTurn(2, {{7, 3}, {1, 1}}),
       R"([[[7,1,1,"continuing"],[1,2,2,"continuing"]],[[4,1,2,2,6.0]]])",
       "Brennic Two</a></th><td>6.0</td><td>sat out since turn 2</td>"},
      {seasonTurn(3, {{7, 3}, {1, 2}, {2, 1}}),
       R"([[[7,1,1,"continuing"],[1,2,2,"continuing"],[2,3,3,"new"]],[[4,1,2,2,6.0]]])",
       "Brennic Two</a></th><td>6.0</td><td>sat out since turn 2</td>"},
      {seasonTurn(3, {{7, 3}, {4, 3}, {1, 1}, {2, 1}}),
       R"([[[4,1,1,"back"],[7,2,1,"continuing"],[1,3,3,"continuing"],[2,4,3,"new"]],[]])", ""},
  };
  for (const Turn& turn : season) {
    SCOPED_TRACE(turn.told);
    const RunResult result = dir.record(turn.game, {"--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const nlohmann::json document = nlohmann::json::parse(result.out);
    EXPECT_EQ(told(document), nlohmann::json::parse(turn.told));
    const std::string page = readFileBytes(dir.page);
    if (std::string(turn.satOutRow).empty()) {
      EXPECT_EQ(page.find("sat out since"), std::string::npos);
    } else {
      EXPECT_NE(page.find(turn.satOutRow), std::string::npos) << turn.satOutRow;
    }
  }
  const RunResult result = dir.record(season[3].game, {"--json", "--no-record", "--no-page"});
  const nlohmann::json document = nlohmann::json::parse(result.out);
  nlohmann::json places = nlohmann::json::array();
  for (const nlohmann::json& turn : document.at("history")) {
    EXPECT_EQ(turn.size(), 4u);
    for (const char* field : {"recorded", "game"}) {
      EXPECT_TRUE(turn.at(field).is_string() || turn.at(field).is_null()) << turn.at(field);
      if (turn.at("turn") == 0) {
        EXPECT_TRUE(turn.at(field).is_null());
      }
    }
    nlohmann::json turnPlaces = nlohmann::json::array();
    for (const nlohmann::json& s : turn.at("standings")) turnPlaces.push_back(s.at("place"));
    places.push_back({turn.at("turn"), turnPlaces});
  }
  EXPECT_EQ(places, nlohmann::json::parse("[[0,[1]],[1,[1,2,3]],[2,[1,2]],[3,[1,1,3,3]]]"));
  EXPECT_EQ(document.at("recorded"), document.at("history").back().at("recorded"));
  EXPECT_EQ(document.at("game"), document.at("history").back().at("game"));
  // The page, in the same words: "=1" for the two that share first place, "back" before the
  // change of score of the race that missed turn 2, "new" for the one that joined.
  const std::string page = readFileBytes(dir.page);
  for (const char* row :
       {"<tr data-race=\"4\"><td>=1</td>",
        "Brennic Two</a></th><td>9.0</td><td><span class=\"new\">back</span> +3.0</td>",
        "Brennic</a></th><td>3.0</td><td class=\"new\">new</td>"}) {
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
}

std::string missingHostFile(const std::string& game, const std::string& name) {
  return "talmira-standings: cannot read " + failurePath(game + "/" + name) +
         ": No such file or directory\n";
}

// A history put out of order by hand, and a turn in which no race takes part, so that nothing
// is recorded: the document and the page still take the history in turn order, and the file
// keeps its bytes.
TEST(StandingsJson, AHistoryOutOfOrderIsShownInTurnOrderWhenNothingIsRecorded) {
  const GameDir dir;
  const std::string history = header + smallGameRows(5) + "2,1,1,Ashvari,3.0,1\r\n";
  writeFileBytes(dir.history, history);
  Game game = smallGame(6);
  std::fill(std::begin(game.active), std::end(game.active), int16_t{0});
  const RunResult result = dir.record(game, {"--json"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const nlohmann::json document = nlohmann::json::parse(result.out);
  std::vector<int> turns;
  for (const nlohmann::json& turn : document["history"]) turns.push_back(turn["turn"]);
  EXPECT_EQ(turns, (std::vector<int>{2, 5}));
  EXPECT_NE(readFileBytes(dir.page).find("<h2>Standings after turn 5</h2>"), std::string::npos);
  EXPECT_EQ(readFileBytes(dir.history), history);
}

// A turn recorded again into a history put out of order by hand, its old rows apart: they give
// way to the new ones, and the file is written in turn order.
TEST(StandingsHistory, ATurnRecordedAgainReplacesItsRowsInAHistoryOutOfOrder) {
  const GameDir dir;
  writeFileBytes(dir.history,
                 header + "5,3,7,Old,1.0,1\r\n2,1,1,Ashvari,3.0,1\r\n5,1,1,Old,2.0,1\r\n");
  ASSERT_EQ(dir.record(smallGame(5)).exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir.history),
            writtenHeader + "2,1,1,Ashvari,3.0,1,,\r\n" + recordedSmallRows(5));
}

// The text with its first `from` made `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A turn recorded again into the same rows, spelled as the program writes them or in any other
// way that it reads: the program copies the rows that it keeps from a history as it writes one,
// and the file it writes is the same byte for byte whichever the spelling.
TEST(StandingsHistory, ARecordingWritesTheSameBytesWhateverTheSpellingOfTheRowsItKeeps) {
  const std::string before = "2,1,1,Ashvari,12.0,10,,\r\n2,2,3,\"Lum, the\",0.0,0,,\r\n";
  const std::string after = "9,1,1,Ashvari,3.0,1,,\r\n";
  const std::string old = "5,1,7,Old,-0.5,1,,\r\n";
  const std::string written = writtenHeader + before + old + after;
  std::string version1 = header;
  for (const std::string line : {"2,1,1,Ashvari,12.0,10", "2,2,3,\"Lum, the\",0.0,0",
                                 "5,1,7,Old,-0.5,1", "9,1,1,Ashvari,3.0,1"}) {
    version1 += line + "\r\n";
  }
  std::string lineFeeds = written;
  for (std::size_t at = 0; (at = lineFeeds.find("\r\n", at)) != std::string::npos;) {
    lineFeeds.erase(at, 1);
  }
  const std::vector<std::pair<std::string, std::string>> spellings = {
      {"as written", written},
      {"a byte-order mark", "\xEF\xBB\xBF" + written},
      {"version 1", version1},
      {"line feeds alone", lineFeeds},
      {"no line end at the end", written.substr(0, written.size() - 2)},
      {"zeros before digits",
       replaced(written, "2,1,1,Ashvari,12.0,10,", "02,01,01,Ashvari,012.0,010,")},
      {"minus zero", replaced(written, "0.0,0,", "0.0,-0,")},
      {"a score of minus zero", replaced(written, "0.0,0,", "-0.0,0,")},
      {"a whole score", replaced(written, "12.0", "12")},
      {"quotes without need",
       replaced(written, "2,1,1,Ashvari,12.0,10,,", "\"2\",1,1,\"Ashvari\",12.0,10,\"\",")},
      {"out of order", writtenHeader + after + before + old},
  };
  for (const auto& [spelling, history] : spellings) {
    SCOPED_TRACE(spelling);
    const GameDir dir;
    writeFileBytes(dir.history, history);
    ASSERT_EQ(dir.record(smallGame(5)).exitStatus, 0);
    EXPECT_EQ(readFileBytes(dir.history), writtenHeader + before + recordedSmallRows(5) + after);
  }
}

// talmira creates a missing host file, so one that is missing here means a wrong directory or an
// incomplete backup, whose zeros are no standings: the run stops before anything is written, and
// a recorded turn keeps its rows.
TEST(StandingsFiles, AMissingHostFileStopsTheRunBeforeAnythingIsWritten) {
  const TempDir scratch;
  const std::string empty = scratch.at("empty game");
  makeDirectory(empty);
  const RunResult none = runStandings({"--json", empty});
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, missingHostFile(empty, "race.nm"));
  EXPECT_EQ(entries(empty), std::set<std::string>{});

  for (const std::string& name : hostFileNames) {
    SCOPED_TRACE(name);
    const GameDir dir;
    ASSERT_EQ(dir.record(smallGame(42)).exitStatus, 0);
    const std::string history = readFileBytes(dir.history);
    const std::string page = readFileBytes(dir.page);
    const std::string feed = readFileBytes(dir.feed);
    Game backup = smallGame(42);
    backup.cutTo[name] = -1;
    const RunResult result = dir.record(backup, {"--json"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, missingHostFile(dir.game, name));
    EXPECT_EQ(readFileBytes(dir.history), history);
    EXPECT_EQ(readFileBytes(dir.page), page);
    EXPECT_EQ(readFileBytes(dir.feed), feed);
    std::set<std::string> left = hostFileNames;
    left.erase(name);
    EXPECT_EQ(entries(dir.game), left);
    EXPECT_EQ(entries(dir.scratch.path),
              (std::set<std::string>{"game", "history.csv", "history.csv.lock", "page.html",
                                     "talmira-standings.atom"}));
  }
}

// A turn in which no race takes part is not recorded: the history is left as it is, and not
// made where it is missing; the page and the JSON show the history as it stands.
TEST(StandingsFiles, ATurnInWhichNoRaceTakesPartRecordsNothing) {
  Game noRace = smallGame(5);
  std::fill(std::begin(noRace.active), std::end(noRace.active), int16_t{0});
  // In DIR, where the history is missing: the page's heading is DIR's last component, escaped.
  const TempDir scratch;
  const std::string game = scratch.at("no race & game");
  writeGame(game, noRace);
  RunResult result = runStandings({"--json", game});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out,
            R"({"version":1,"turn":5,"recorded":null,"game":null,"standings":[],"sat_out":[],)"
            R"("history":[]})"
            "\n");
  std::set<std::string> written = hostFileNames;
  written.insert({"talmira-history.csv.lock", "talmira-standings.html", "talmira-standings.atom"});
  EXPECT_EQ(entries(game), written);
  EXPECT_NE(readFileBytes(game + "/talmira-standings.html").find("no race &amp; game"),
            std::string::npos);

  const GameDir dir;
  const std::string nothing = "turn 5: no race takes part; nothing recorded; ";
  result = dir.record(noRace);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, nothing + "page " + dir.page + "; feed " + dir.feed + "\n");
  EXPECT_FALSE(fileExists(dir.history));
  EXPECT_TRUE(fileExists(dir.page));

  ASSERT_EQ(dir.record(smallGame(4)).exitStatus, 0);
  const std::string history = readFileBytes(dir.history);
  const std::string page = readFileBytes(dir.page);
  const RunResult recorded = dir.record(smallGame(4), {"--json", "--no-record", "--no-page"});
  result = dir.record(noRace);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, nothing + "page " + dir.page + "; feed " + dir.feed + "\n");
  EXPECT_EQ(readFileBytes(dir.history), history);
  EXPECT_EQ(readFileBytes(dir.page), page);
  result = dir.record(noRace, {"--no-page"});
  EXPECT_EQ(result.out, nothing + "no page\n");
  EXPECT_EQ(readFileBytes(dir.history), history);
  result = dir.record(noRace, {"--json", "--no-page"});
  const nlohmann::json document = nlohmann::json::parse(result.out);
  EXPECT_EQ(document["turn"], 5);
  EXPECT_EQ(document["standings"], nlohmann::json::array());
  EXPECT_EQ(document["history"], nlohmann::json::parse(recorded.out)["history"]);
  EXPECT_EQ(readFileBytes(dir.history), history);
}

TEST(StandingsFiles, ADirectoryThatIsNotThereIsNotMade) {
  const TempDir scratch;
  const std::string game = scratch.at("gone");
  const RunResult result = runStandings({game});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("talmira-standings: cannot read "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("race.nm: "), std::string::npos) << result.err;
  EXPECT_FALSE(fileExists(game));
}

// The files of DIR as the user names them: on Windows from the drive on, with no \\?\ before
// them, in the summary line and in failures alike.
TEST(StandingsFiles, TheFilesOfDirAreShownAsTheUserNamesThem) {
  const TempDir scratch;
  const std::string separator = TALMIRA_ON_WINDOWS ? "\\" : "/";
  const std::string game = scratch.at("game");
  writeGame(game, smallGame(7));
  const RunResult recorded = runStandings({game});
  EXPECT_EQ(recorded.err, "");
  EXPECT_EQ(recorded.out, "turn 7, 3 races: recorded in " + game + separator +
                              "talmira-history.csv; page " + game + separator +
                              "talmira-standings.html; feed " + game + separator +
                              "talmira-standings.atom\n");

  const std::string taken = scratch.at("taken");
  writeGame(taken, smallGame(7));
  makeDirectory(taken + separator + "talmira-history.csv");
  const RunResult refused = runStandings({taken});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err, "talmira-standings: cannot write " + taken + separator +
                             "talmira-history.csv: Not a regular file\n");

  const std::string gone = scratch.at("gone");
  const RunResult unread = runStandings({gone});
  EXPECT_EQ(unread.exitStatus, 1);
  EXPECT_EQ(unread.err.rfind("talmira-standings: cannot read " + gone + separator + "race.nm: ", 0),
            0u)
      << unread.err;
  if (TALMIRA_ON_WINDOWS) {
    EXPECT_EQ(game.substr(1, 2), ":\\");
  }
}

// Where talmira's scoring stops its run, the standings stop with its text, and nothing is
// recorded.
TEST(StandingsFiles, APlanetTooFarOutFailsAsItFailsTalmira) {
  for (const auto& [x, text] :
       {std::pair<int16_t, const char*>{25171, "Overflow"}, {-30768, "Illegal function call"}}) {
    SCOPED_TRACE(text);
    const GameDir dir;
    Game game = smallGame(5);
    game.planets.push_back({4, x, static_cast<int16_t>(x == 25171 ? 25171 : -30768)});
    const RunResult result = dir.record(game);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "talmira-standings: " + dir.game + ": " + text + "\n");
    EXPECT_FALSE(fileExists(dir.history));
    EXPECT_FALSE(fileExists(dir.page));
    EXPECT_NE(runTalmira({dir.game}).out.find(text), std::string::npos);
  }
}

TEST(StandingsFiles, TheTitleAndTheChartTurnsReachThePage) {
  const GameDir dir;
  for (const int turn : {1, 2, 3})
    ASSERT_EQ(dir.record(smallGame(static_cast<int16_t>(turn))).exitStatus, 0);
  ASSERT_EQ(dir.record(smallGame(3), {"--title", "Tom & Jerry's <game>"}).exitStatus, 0);
  const std::string titled = readFileBytes(dir.page);
  EXPECT_NE(titled.find("Tom &amp; Jerry"), std::string::npos);
  EXPECT_EQ(titled.find("<game>"), std::string::npos);
  ASSERT_EQ(dir.record(smallGame(3), {"--title", "T", "--chart-turns", "1"}).exitStatus, 0);
  const std::string oneTurn = readFileBytes(dir.page);
  ASSERT_EQ(dir.record(smallGame(3), {"--title", "T", "--chart-turns", "0"}).exitStatus, 0);
  EXPECT_NE(readFileBytes(dir.page), oneTurn);
}

// The turns of race 7's points in the page's score chart, read from their titles.
std::vector<int> scoreChartTurnsOfRace7(const std::string& page) {
  const size_t chart = page.find("<svg id=\"scores\"");
  const size_t begin = page.find("data-race=\"7\">", chart);
  const size_t end = page.find("</g>", begin);
  std::vector<int> turns;
  if (chart == std::string::npos || begin == std::string::npos) return turns;
  const std::string mark = "Corvane, turn ";
  for (size_t at = page.find(mark, begin); at < end; at = page.find(mark, at + 1)) {
    turns.push_back(std::stoi(page.substr(at + mark.size())));
  }
  return turns;
}

struct ChartWindowRun {
  std::vector<int> recorded;  // the turns that the history holds before the run, in order
  int16_t turn;               // the game's, after them
  int32_t chartTurns;
};

// The charts show the last N turns that the history holds, this turn's among them: from the
// ends of the turns' range, with N from 1 to the largest that the option takes, and over a
// history recorded every 10th turn.
TEST(StandingsFiles, TheChartsShowTheLastChartTurnsThatTheHistoryHolds) {
  std::vector<int> everyTenth;
  for (int turn = 10; turn <= 290; turn += 10) everyTenth.push_back(turn);
  const ChartWindowRun runs[] = {{{-32768, -100}, -3, 2147483647},
                                 {{-32768, -100}, -3, 1},
                                 {{}, -32768, 2147483647},
                                 {{-32768, 0}, 32767, 2147483647},
                                 {{-32768, 0}, 32767, 2},
                                 {everyTenth, 300, 10},
                                 {everyTenth, 300, 0}};
  for (const ChartWindowRun& run : runs) {
    SCOPED_TRACE("turn " + std::to_string(run.turn) + ", chart turns " +
                 std::to_string(run.chartTurns));
    const GameDir dir;
    std::string history = header;
    for (const int turn : run.recorded) history += smallGameRows(turn);
    writeFileBytes(dir.history, history);
    const RunResult result = dir.record(
        smallGame(run.turn), {"--no-record", "--chart-turns", std::to_string(run.chartTurns)});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    if (result.exitStatus != 0) continue;
    EXPECT_EQ(result.out, "turn " + std::to_string(run.turn) + ", 3 races: not recorded; page " +
                              dir.page + "; feed " + dir.feed + "\n");
    EXPECT_EQ(readFileBytes(dir.history), history);
    std::vector<int> held = run.recorded;
    held.push_back(run.turn);
    const size_t count = run.chartTurns == 0
                             ? held.size()
                             : std::min(held.size(), static_cast<size_t>(run.chartTurns));
    const std::vector<int> shown(held.end() - static_cast<std::ptrdiff_t>(count), held.end());
    const std::string page = readFileBytes(dir.page);
    EXPECT_EQ(scoreChartTurnsOfRace7(page), shown);
    const std::string caption = shown.size() == 1 ? "Turn " + std::to_string(shown.back())
                                                  : "Turns " + std::to_string(shown.front()) +
                                                        " to " + std::to_string(shown.back());
    EXPECT_NE(page.find("<figcaption>" + caption + "</figcaption>"), std::string::npos);
  }
}

struct Unreadable {
  const char* name;
  std::string history;
  std::string problem;  // after "FILE, "
};

void PrintTo(const Unreadable& bad, std::ostream* out) { *out << bad.name; }

class StandingsUnreadableHistory : public ::testing::TestWithParam<Unreadable> {};

// Nothing is written: the history keeps its bytes, no page appears and no new file is left.
TEST_P(StandingsUnreadableHistory, StopsTheRunNamingTheLine) {
  const GameDir dir;
  writeFileBytes(dir.history, GetParam().history);
  const RunResult result = dir.record(smallGame(8));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "talmira-standings: " + dir.history + ", " + GetParam().problem + "\n");
  EXPECT_EQ(readFileBytes(dir.history), GetParam().history);
  EXPECT_FALSE(fileExists(dir.page));
  EXPECT_FALSE(fileExists(dir.history + ".new"));
}

const std::string good = std::string(header) + "1,1,3,Lum\u00E9,5.0,2\r\n";
const std::string good2 =
    writtenHeader + "1,1,3,Lum\u00E9,5.0,2,2027-01-01T13:05:00Z," + smallGameMap + "\r\n";
const std::string notATime =
    "line 3: the recorded time is neither empty nor a UTC time such as 2027-01-01T13:05:00Z";
const std::string notAGame = "line 3: the game is neither empty nor map- and 16 hexadecimal digits";
const std::string notAHeader =
    "line 1: the header is not turn,rank,race,name,score,planets,recorded,game nor "
    "turn,rank,race,name,score,planets";
const std::string notAScore =
    "line 3: the score is not a number from -3276.8 to 3276.7 with one digit after the point";

INSTANTIATE_TEST_SUITE_P(
    , StandingsUnreadableHistory,
    ::testing::Values(
        Unreadable{"AnotherHeader", "turn,rank,race,name,score\r\n1,1,3,A,5.0\r\n", notAHeader},
        Unreadable{"AHeaderInCapitals", "TURN,RANK,RACE,NAME,SCORE,PLANETS\r\n", notAHeader},
        Unreadable{"AHeaderOfVersion2WithoutItsGame",
                   "turn,rank,race,name,score,planets,recorded\r\n", notAHeader},
        Unreadable{"ARowTooShort", good + "2,1,3,Lum\u00E9,5.0\r\n",
                   "line 3: 5 fields where a row has 6"},
        Unreadable{"ARowTooLong", good + "2,1,3,Lum,\u00E9,5.0,2\r\n",
                   "line 3: 7 fields where a row has 6"},
        Unreadable{"AnEmptyLine", good + "\r\n", "line 3: 1 fields where a row has 6"},
        Unreadable{"ATurnThatIsNoNumber", good + "x2,1,3,A,5.0,2\r\n",
                   "line 3: the turn is not a number from -32768 to 32767"},
        Unreadable{"ATurnPast16Bits", good + "32768,1,3,A,5.0,2\r\n",
                   "line 3: the turn is not a number from -32768 to 32767"},
        Unreadable{"ARankOfZero", good + "2,0,3,A,5.0,2\r\n",
                   "line 3: the rank is not a number from 1 to 11"},
        Unreadable{"ARaceOf12", good + "2,1,12,A,5.0,2\r\n",
                   "line 3: the race is not a number from 1 to 11"},
        Unreadable{"AScoreThatIsNoNumber", good + "2,1,3,A,high,2\r\n", notAScore},
        Unreadable{"AScoreOfTwoDecimals", good + "2,1,3,A,5.05,2\r\n", notAScore},
        Unreadable{"AScorePast16Bits", good + "2,1,3,A,3276.8,2\r\n", notAScore},
        Unreadable{"PlanetsPast500", good + "2,1,3,A,5.0,501\r\n",
                   "line 3: the planets are not a number from 0 to 500"},
        Unreadable{"ANameWithAnEscape", good + "2,1,3,A\x1B[2J,5.0,2\r\n",
                   "line 3: the name is not UTF-8 text without control characters"},
        Unreadable{"ANameWithADelete", good + "2,1,3,Lum\x7F,5.0,2\r\n",
                   "line 3: the name is not UTF-8 text without control characters"},
        Unreadable{"ANameOfCodePage437", good + "2,1,3,Lum\x82,5.0,2\r\n",
                   "line 3: the name is not UTF-8 text without control characters"},
        Unreadable{"AQuoteThatDoesNotEnd", good + "2,1,3,\"A,5.0,2\r\n3,1,3,A,5.0,2\r\n",
                   "line 3: a quoted field has no closing quote"},
        Unreadable{"AQuoteInsideAField", good + "2,1,3,A\"B,5.0,2\r\n",
                   "line 3: a quote inside a field that is not quoted"},
        // A text that does not split into records is refused for that, before what its rows or
        // its header hold.
        Unreadable{"AQuoteThatDoesNotEndAfterARowOutOfRange",
                   good + "2,0,3,A,5.0,2\r\n3,1,3,\"A,5.0,2\r\n",
                   "line 4: a quoted field has no closing quote"},
        Unreadable{"AQuoteInsideAFieldAfterAnotherHeader", "turn,rank\r\n1,1\r\n2,A\"B\r\n",
                   "line 3: a quote inside a field that is not quoted"},
        Unreadable{"TextAfterAClosingQuote", good + "2,1,3,\"A\"B,5.0,2\r\n",
                   "line 3: text after the closing quote of a field"},
        Unreadable{"ALoneCarriageReturn", good + "2,1,3,A,5.0,2\r3,1,3,A,5.0,2\r\n",
                   "line 3: a carriage return without a line feed"},
        Unreadable{"ALineAfterAQuotedLineFeed",
                   std::string(header) + "1,1,3,\"A\r\nB\",5.0,2\r\n2,1,3,A,5.0\r\n",
                   "line 2: the name is not UTF-8 text without control characters"},
        Unreadable{"ARaceTwiceInATurn", good + "1,2,3,B,1.0,1\r\n",
                   "line 3: race 3 is in turn 1 twice"},
        Unreadable{"ARaceTwiceInATurnAmongTheFarthestTurns",
                   good + "-32768,1,3,A,5.0,2\r\n32767,1,3,A,5.0,2\r\n1,2,3,B,1.0,1\r\n",
                   "line 5: race 3 is in turn 1 twice"},
        Unreadable{"ARankTwiceInTheFirstTurnAfterTheLast",
                   good + "32767,1,3,A,5.0,2\r\n-32768,1,3,A,5.0,2\r\n-32768,1,4,B,1.0,1\r\n",
                   "line 5: rank 1 is in turn -32768 twice"},
        Unreadable{"ARankTwiceInATurn", good + "1,1,4,B,1.0,1\r\n",
                   "line 3: rank 1 is in turn 1 twice"},
        Unreadable{"ARowOfVersion1InVersion2", good2 + "2,1,3,A,5.0,2\r\n",
                   "line 3: 6 fields where a row has 8"},
        Unreadable{"ADayThatIsNotInTheCalendar", good2 + "2,1,3,A,5.0,2,2027-02-29T00:00:00Z,\r\n",
                   notATime},
        Unreadable{"ATimeWithAnOffset", good2 + "2,1,3,A,5.0,2,2027-01-01T13:05:00+01:00,\r\n",
                   notATime},
        Unreadable{"AGameWithoutItsLetters", good2 + "2,1,3,A,5.0,2,,4d65d895062846e2\r\n",
                   notAGame},
        Unreadable{"AGameInCapitals", good2 + "2,1,3,A,5.0,2,,map-4D65D895062846E2\r\n", notAGame},
        Unreadable{"TwoGames", good2 + "2,1,3,A,5.0,2,,\r\n3,1,3,A,5.0,2,,map-0123456789abcdef\r\n",
                   "line 4: the game map-0123456789abcdef is not line 2's, map-4d65d895062846e2"}),
    caseName<::testing::TestParamInfo<Unreadable>>);

TEST(StandingsCommandLine, HelpAndVersionAsTheOtherProgramsAnswerThem) {
  const RunResult version = runStandings({"--version"});
  EXPECT_EQ(version.out, "talmira-standings " TALMIRA_VERSION "\n");
  EXPECT_EQ(version.exitStatus, 0);
  const RunResult help = runStandings({"--help"});
  EXPECT_EQ(help.out.rfind("Usage: talmira-standings [options] DIR\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--chart-turns N"), std::string::npos);
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.err, "");
}

TEST(StandingsCommandLine, AWrongCommandLineIsRefusedWithStatus2) {
  const TempDir scratch;
  const std::string game = scratch.at("game");
  writeGame(game, smallGame(1));
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no data directory given"},
      {{game, game}, "more than one data directory given"},
      {{"--html", "p.html", "--no-page", game}, "--html and --no-page contradict each other"},
      {{"--chart-turns", "-1", game}, "--chart-turns takes a number of turns from 0 to 2147483647"},
      {{"--chart-turns", "1x", game}, "--chart-turns takes a number of turns from 0 to 2147483647"},
      {{game, "--history"}, "--history needs a value"},
      {{"--history", "", game}, "--history needs a file name"},
      {{"--help", game}, "unknown option --help"},
      {{"--no-such\x1B", game}, "unknown option --no-such\\x1B"}};
  for (const auto& [arguments, problem] : cases) {
    SCOPED_TRACE(problem);
    const RunResult result = runStandings(arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "talmira-standings: " + problem +
                  "\nusage: talmira-standings [options] DIR (--help for the options)\n");
  }
  EXPECT_FALSE(fileExists(game + "/talmira-history.csv"));
  EXPECT_FALSE(fileExists("p.html"));
}

}  // namespace
}  // namespace talmira::test
