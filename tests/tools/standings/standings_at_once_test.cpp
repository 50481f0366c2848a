// Recordings started together, each of another backup of the game into one history, one page and
// one feed:
// the lock file beside the history makes them follow one another, so every turn lands; where the
// file system keeps no locks, every one of them stops before it writes anything.
#include "standings_fixture.h"
#include "support/fault_env.h"
#include "support/small_game.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace talmira::test {
namespace {

constexpr int runsAtOnce = 16;
constexpr int rounds = 10;

// How each recording ended: its exit status, and standard output and error as one.
struct RecordingEnd {
  int exitStatus = -1;
  std::string output;
};

// Backups of the turns 1 to `turns` of the small game, one folder each.
std::vector<std::string> writeBackups(const TempDir& scratch, int turns) {
  std::vector<std::string> backups;
  for (int turn = 1; turn <= turns; ++turn) {
    backups.push_back(scratch.at("turn" + std::to_string(turn)));
    writeGame(backups.back(), smallGame(static_cast<int16_t>(turn)));
  }
  return backups;
}

// One recording of each backup into the history and the page, all started before any is waited
// for.
std::vector<RecordingEnd> recordAtOnce(const std::vector<std::string>& backups,
                                       const std::string& history, const std::string& page,
                                       const std::vector<EnvChange>& environment = {}) {
  Stream input = openInputStream("");
  std::vector<ChildId> children;
  std::vector<Pipe> outputs;
  for (const std::string& backup : backups) {
    Pipe output = makeOutputPipe();
    children.push_back(startChild(
        {TALMIRA_STANDINGS_BINARY, {"--history", history, "--html", page, backup}, "", environment},
        {input, output.writeEnd, output.writeEnd}));
    closeDescriptor(output.writeEnd);
    outputs.push_back(output);
  }
  closeDescriptor(input);
  std::vector<RecordingEnd> ends;
  for (size_t r = 0; r < children.size(); ++r) {
    RecordingEnd end;
    end.exitStatus = reapChild(children[r]).exitStatus;
    while (readAvailable(outputs[r].readEnd, end.output)) {
    }
    closeDescriptor(outputs[r].readEnd);
    ends.push_back(end);
  }
  return ends;
}

// The history holds the three rows of each of the turns 1 to `turns`, then `after`'s rows.
void expectEveryTurn(const std::string& history, int turns, size_t after) {
  const std::vector<CsvRow> rows = historyRows(readFileBytes(history));
  ASSERT_EQ(rows.size(), 3u * static_cast<size_t>(turns) + after);
  for (size_t k = 0; k < 3u * static_cast<size_t>(turns); ++k) {
    EXPECT_EQ(rows[k].turn, std::to_string(k / 3 + 1));
    EXPECT_EQ(rows[k].rank, std::to_string(k % 3 + 1));
  }
}

TEST(StandingsAtOnce, SixteenRecordingsOfSixteenBackupsAllLand) {
  const TempDir scratch;
  const std::vector<std::string> backups = writeBackups(scratch, runsAtOnce);
  const std::string history = scratch.at("history.csv");
  const std::string page = scratch.at("page.html");
  const std::string feed = scratch.at("talmira-standings.atom");
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    removeTree(history);
    for (const RecordingEnd& end : recordAtOnce(backups, history, page)) {
      EXPECT_EQ(end.exitStatus, 0) << end.output;
    }
    expectEveryTurn(history, runsAtOnce, 0);
    EXPECT_FALSE(fileExists(history + ".new"));
    EXPECT_FALSE(fileExists(page + ".new"));
    EXPECT_FALSE(fileExists(feed + ".new"));
    // The page written last was made from the whole history: the last turn's in its table.
    EXPECT_NE(readFileBytes(page).find(std::to_string(runsAtOnce)), std::string::npos);
    // So was the feed: an entry for every turn.
    const std::string written = readFileBytes(feed);
    size_t count = 0;
    for (size_t at = written.find("<entry>"); at != std::string::npos;
         at = written.find("<entry>", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, static_cast<size_t>(runsAtOnce));
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << rounds << " rounds of " << runsAtOnce << " recordings at once\n";
}

// Thirty recordings at once where every lock is refused as a file system that keeps none refuses
// it: each stops before it writes, saying what to do, and the history stays as it was, byte for
// byte. The same thirty with the locks kept all land.
TEST(StandingsAtOnce, WhereNoLocksAreKeptNoRecordingWrites) {
  constexpr int turns = 30;
  const TempDir scratch;
  const std::vector<std::string> backups = writeBackups(scratch, turns);
  const std::string folder = scratch.at("h");
  makeDirectory(folder);
  const std::string history = folder + "/history.csv";
  const std::string page = folder + "/page.html";
  const std::string old = "turn,rank,race,name,score,planets\r\n100,1,5,Old Guard,12.5,4\r\n";
  const std::string said = "talmira-standings: cannot lock " + history +
                           ".lock: the file system keeps no locks; put the history on a local "
                           "disk (--history)\n";
  // The codes by which a file system says that it keeps no locks.
  for (const char* error : {"ENOLCK", "EOPNOTSUPP", "EINVAL"}) {
    SCOPED_TRACE(error);
    writeFileBytes(history, old);
    const auto refused = faultEnvironment(TALMIRA_FAULTS_LIBRARY, folder, "",
                                          FaultSpec{"lock", 1, error, "persistent"});
    for (const RecordingEnd& end : recordAtOnce(backups, history, page, refused)) {
      EXPECT_EQ(end.exitStatus, 1);
      EXPECT_EQ(end.output, said);
    }
    EXPECT_EQ(readFileBytes(history), old);
    EXPECT_FALSE(fileExists(history + ".new"));
    EXPECT_FALSE(fileExists(page));
    EXPECT_FALSE(fileExists(page + ".new"));
    EXPECT_FALSE(fileExists(folder + "/talmira-standings.atom"));
    EXPECT_FALSE(fileExists(folder + "/talmira-standings.atom.new"));
  }
  for (const RecordingEnd& end : recordAtOnce(backups, history, page)) {
    EXPECT_EQ(end.exitStatus, 0) << end.output;
  }
  expectEveryTurn(history, turns, 1);
  EXPECT_EQ(historyRows(readFileBytes(history)).back().turn, "100");
  EXPECT_FALSE(fileExists(history + ".new"));
  EXPECT_FALSE(fileExists(page + ".new"));
}

}  // namespace
}  // namespace talmira::test
