// Sixteen recordings started together, each of another backup of the game into one history and
// one page: the lock file beside the history makes them follow one another, so every turn lands.
#include "host_game.h"
#include "standings_run.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace talmira::test {
namespace {

constexpr int runsAtOnce = 16;
constexpr int rounds = 10;

TEST(StandingsAtOnce, SixteenRecordingsOfSixteenBackupsAllLand) {
  const TempDir scratch;
  std::vector<std::string> backups;
  for (int turn = 1; turn <= runsAtOnce; ++turn) {
    backups.push_back(scratch.at("turn" + std::to_string(turn)));
    writeHostGame(backups.back(), smallGame(static_cast<int16_t>(turn)));
  }
  const std::string history = scratch.at("history.csv");
  const std::string page = scratch.at("page.html");
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    removeTree(history);
    Stream input = openInputStream("");
    std::vector<ChildId> children;
    std::vector<Pipe> outputs;
    for (const std::string& backup : backups) {
      Pipe output = makeOutputPipe();
      children.push_back(
          startChild({TALMIRA_STANDINGS_BINARY, {"--history", history, "--html", page, backup}},
                     {input, output.writeEnd, output.writeEnd}));
      closeDescriptor(output.writeEnd);
      outputs.push_back(output);
    }
    closeDescriptor(input);
    for (size_t r = 0; r < children.size(); ++r) {
      const ChildEnd end = reapChild(children[r]);
      std::string out;
      while (readAvailable(outputs[r].readEnd, out)) {
      }
      closeDescriptor(outputs[r].readEnd);
      EXPECT_EQ(end.exitStatus, 0) << out;
    }
    const std::vector<CsvRow> rows = historyRows(readFileBytes(history));
    ASSERT_EQ(rows.size(), 3u * runsAtOnce);
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].turn, std::to_string(k / 3 + 1));
      EXPECT_EQ(rows[k].rank, std::to_string(k % 3 + 1));
    }
    EXPECT_FALSE(fileExists(history + ".new"));
    EXPECT_FALSE(fileExists(page + ".new"));
    // The page written last was made from the whole history: the last turn's in its table.
    EXPECT_NE(readFileBytes(page).find(std::to_string(runsAtOnce)), std::string::npos);
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << rounds << " rounds of " << runsAtOnce << " recordings at once\n";
}

}  // namespace
}  // namespace talmira::test
