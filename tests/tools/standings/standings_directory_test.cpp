// talmira-standings on the data directory as it finds it: DIR typed in another letter case or
// through "." writes its default files in the directory that the host files are read from, and
// heads the page with that directory's own name, and a
// host file that is not a regular file stops the run, without waiting on a pipe, before anything
// is written.
#include "standings_fixture.h"
#include "support/small_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace talmira::test {
namespace {

struct Typed {
  std::string argument;
  std::string workingDirectory;  // under the scratch folder, "" for the scratch folder itself
};

// The game is in Game1; no GAME1 or game1 appears beside it, and the page is headed Game1.
TEST(StandingsDirectory, TheDefaultFilesGoInTheDirectoryAsFound) {
  const TempDir scratch;
  const std::string game = scratch.at("Game1");
  const std::vector<Typed> typings = {
      {"GAME1", ""}, {"game1/.", ""}, {scratch.path + "/gAmE1", ""}, {".", "Game1"}};
  for (const Typed& typed : typings) {
    SCOPED_TRACE(typed.argument);
    removeTree(game);
    writeGame(game, smallGame(7));
    const std::string cwd =
        typed.workingDirectory.empty() ? scratch.path : scratch.at(typed.workingDirectory);
    const RunResult result =
        runProgram({{TALMIRA_STANDINGS_BINARY, {typed.argument}, cwd, {fixedClock}},
                    "",
                    std::chrono::seconds(20)});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "turn 7, 3 races: recorded in " + game + "/talmira-history.csv; page " +
                              game + "/talmira-standings.html; feed " + game +
                              "/talmira-standings.atom\n");
    EXPECT_EQ(entries(scratch.path), std::set<std::string>{"Game1"});
    std::set<std::string> written = hostFileNames;
    written.insert({"talmira-history.csv", "talmira-history.csv.lock", "talmira-standings.html",
                    "talmira-standings.atom"});
    EXPECT_EQ(entries(game), written);
    EXPECT_EQ(readFileBytes(game + "/talmira-history.csv"),
              historyHeader2 + recordedRows(smallGameRows(7), recordedTime, smallGameMap));
    const std::string page = readFileBytes(game + "/talmira-standings.html");
    EXPECT_NE(page.find("<title>Game1</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>Game1</h1>"), std::string::npos);
  }
}

struct NotRegular {
  const char* name;
  const char* file;
  const char* target;  // a link to this device, or a FIFO where empty
};

void PrintTo(const NotRegular& what, std::ostream* out) { *out << what.name; }

class StandingsHostFiles : public ::testing::TestWithParam<NotRegular> {};

// A pipe would give no bytes, or wait for a writer; a device gives bytes that are no game's.
TEST_P(StandingsHostFiles, ThatAreNotRegularFilesStopTheRunWithoutWaiting) {
  const NotRegular& what = GetParam();
  const TempDir scratch;
  const std::string game = scratch.at("game");
  writeGame(game, smallGame(7));
  const std::string path = game + "/" + what.file;
  removeTree(path);
  if (std::string(what.target).empty()) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  } else {
    ASSERT_EQ(symlink(what.target, path.c_str()), 0);
  }
  const RunResult result =
      runProgram({{TALMIRA_STANDINGS_BINARY, {game}}, "", std::chrono::seconds(10)});
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "talmira-standings: cannot read " + path + ": Not a regular file\n");
  EXPECT_EQ(entries(game), hostFileNames);
}

INSTANTIATE_TEST_SUITE_P(
    , StandingsHostFiles,
    ::testing::Values(NotRegular{"RaceNamesAFifo", "race.nm", ""},
                      NotRegular{"PlanetsAFifo", "pdata.hst", ""},
                      NotRegular{"TurnTheNullDevice", "nextturn.hst", "/dev/null"},
                      NotRegular{"MapTheZeroDevice", "xyplan.dat", "/dev/zero"}),
    caseName<::testing::TestParamInfo<NotRegular>>);

}  // namespace
}  // namespace talmira::test
