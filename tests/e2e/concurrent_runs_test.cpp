// Sixteen runs started together on one directory, round after round. The
// lock on the index makes them append one after the other: every round adds
// sixteen runs' messages, each entry pointing at a whole report right after
// the text before it, and no earlier entry or text changes.
#include "host_with_messages.h"
#include "support/held_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace talmira::test {
namespace {

constexpr int runsAtOnce = 16;
constexpr int rounds = 50;
// Under the sanitizers every run costs several times as long.
constexpr int sanitizedRounds = 10;

TEST(ConcurrentRuns, SixteenRunsAtOnceAppendOneAfterTheOther) {
  const HostWithMessages host;
  const std::string console = runTalmira({host.dir.path}).out;
  host.restore();
  // The races in the order of the report, as the first run's entries name them.
  std::vector<int16_t> ranking;
  for (int k = 0; k < HostWithMessages::races; ++k) {
    ranking.push_back(wordAt(host.oldIndex(), 3 + 8 * static_cast<size_t>(k)));
  }
  const int roundsRun = sanitizedBuild ? sanitizedRounds : rounds;
  for (int round = 1; round <= roundsRun; ++round) {
    const std::string what = "round " + std::to_string(round);
    const std::string indexBefore = readFileBytes(host.dir.at("messpnt.ext"));
    const std::string textsBefore = readFileBytes(host.dir.at("mess.ext"));
    const int16_t countBefore = wordAt(indexBefore, 1);

    Stream input = openInputStream("");
    std::vector<ChildId> children;
    std::vector<Pipe> outputs;
    for (int r = 0; r < runsAtOnce; ++r) {
      Pipe output = makeOutputPipe();
      children.push_back(
          startChild({TALMIRA_BINARY, {host.dir.path}}, {input, output.writeEnd, output.writeEnd}));
      closeDescriptor(output.writeEnd);
      outputs.push_back(output);
    }
    closeDescriptor(input);
    for (int r = 0; r < runsAtOnce; ++r) {
      const ChildEnd end = reapChild(children[static_cast<size_t>(r)]);
      std::string out;
      while (readAvailable(outputs[static_cast<size_t>(r)].readEnd, out)) {
      }
      closeDescriptor(outputs[static_cast<size_t>(r)].readEnd);
      EXPECT_EQ(end.exitStatus, 0) << what << ", run " << r << "\n" << out;
      EXPECT_EQ(out, console) << what << ", run " << r;
    }

    const std::string index = readFileBytes(host.dir.at("messpnt.ext"));
    const std::string texts = readFileBytes(host.dir.at("mess.ext"));
    const auto count = static_cast<int16_t>(countBefore + runsAtOnce * HostWithMessages::races);
    ASSERT_EQ(wordAt(index, 1), count) << what;
    ASSERT_GE(texts.size(), textsBefore.size()) << what;
    EXPECT_EQ(index.substr(2, indexBefore.size() - 2), indexBefore.substr(2)) << what;
    EXPECT_EQ(texts.substr(0, textsBefore.size()), textsBefore) << what;
    host.expectMessages(index, texts, countBefore, count, what);
    for (int16_t k = countBefore; k < count; ++k) {
      EXPECT_EQ(wordAt(index, 3 + 8 * static_cast<size_t>(k)),
                ranking[static_cast<size_t>(k % HostWithMessages::races)])
          << what << ": recipient of entry " << k + 1;
    }
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << roundsRun << " rounds of " << runsAtOnce << " runs at once";
  if (roundsRun < rounds)
    std::cout << " (sanitizer build: " << roundsRun << " of " << rounds << ")";
  std::cout << "\n";
}

// A run that finds the index locked waits, and then judges the message files as the holder
// left them, not as they were when it opened them: here the holder leaves an index that ends
// inside its one counted entry, so the run must put its texts after the end of mess.ext, and
// the counted text stays as it was.
TEST(ConcurrentRuns, ARunThatWaitedTakesTheFilesAsTheHolderLeftThem) {
  const TempDir dir;
  writeGame(dir.path, threeRaceGame());
  const std::string index = dir.at("messpnt.ext");
  writeFileBytes(index, word(0));
  writeFileBytes(dir.at("mess.ext"), "");
  const int held = holdWholeFileLock(index);
  ASSERT_GE(held, 0);

  WaitingRun run = startWaitingRun({TALMIRA_BINARY, {dir.path}});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(childHasEnded(run.child));
  const std::string oldText = encoded(std::string(100, 'x'));
  writeFileBytes(dir.at("mess.ext"), oldText);
  writeFileBytes(index, word(1) + indexEntry(1, 1, 100).substr(0, 5));
  ::close(held);

  const WaitingEnd finished = finishWaitingRun(run);
  EXPECT_EQ(finished.end.exitStatus, 0) << finished.output;
  const std::string texts = readFileBytes(dir.at("mess.ext"));
  EXPECT_EQ(texts.substr(0, oldText.size()), oldText);
  EXPECT_EQ(wordAt(readFileBytes(index), 1), 4);
}

}  // namespace
}  // namespace talmira::test
