/*
 * Prepares a directory where two runs have left messages, keeps its eight files in memory and
 * records the file calls of one more run. A test calls restore, runs the program with a fault on a
 * recorded call, then passes the count from expectCountedAsBefore to expectCleanRunRecovers. The
 * old messages are taken from memory and the new state from disk, so each fault needs a restore
 * before it.
 */
#include "host_with_messages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace talmira::test {

HostWithMessages::HostWithMessages() {
  Game game;
  for (int i = 0; i < races; ++i) {
    game.names[i] = "Race number " + std::to_string(i + 1);
    game.active[i] = 1;
    game.planets.push_back(
        {static_cast<int16_t>(i + 1), 2500, static_cast<int16_t>(2000 + 40 * i)});
  }
  game.turn = 77;
  writeGame(dir.path, game);
  // The second run appends to what the first left, so the old index holds 22 entries, eleven from
  // each run.
  runTalmira({dir.path});
  runTalmira({dir.path});
  for (int i = 0; i < 8; ++i) files[i] = readFileBytes(dir.at(names[i]));
  // Offsets count from 1: the message count is at 1, and the first eight-byte entry has its
  // recipient at 3, position at 5 and length at 9. The texts are all alike, so the first stands
  // for each.
  messageText = oldTexts().substr(0, static_cast<size_t>(wordAt(oldIndex(), 9)));
  newMessages.text = messageText;
  for (size_t k = 0; k < races; ++k)
    newMessages.recipients.push_back(wordAt(oldIndex(), 3 + 8 * k));

  // A third run, recorded and then undone, enumerates the calls of a run.
  std::string log = dir.path + ".calls";
  // The log lies beside the data directory, not in it. The recorded ordinals fit a run that starts
  // from the restored files.
  runTalmira({dir.path}, "", faultEnvironment(TALMIRA_FAULTS_LIBRARY, dir.path, log));
  calls = readFaultLog(log);
  removeTree(log);
  restore();
}

void HostWithMessages::restore() const {
  for (int i = 0; i < 8; ++i) writeFileBytes(dir.at(names[i]), files[i]);
}

int HostWithMessages::callsOf(const std::string& kind) const {
  int count = 0;
  for (const FaultLogEntry& entry : calls) count += entry.kind == kind ? 1 : 0;
  return count;
}

const FaultLogEntry& HostWithMessages::call(const std::string& kind, int ordinal) const {
  for (const FaultLogEntry& entry : calls) {
    if (entry.kind == kind && entry.ordinal == ordinal) return entry;
  }
  throw std::runtime_error("no call " + kind + " " + std::to_string(ordinal));
}

int HostWithMessages::ordinalOf(const std::string& kind, const std::string& file, int skip) const {
  for (const FaultLogEntry& entry : calls) {
    // skip falls only when kind and file both match, so a skip of 15 picks the sixteenth such
    // call.
    if (entry.kind == kind && endsWith(entry.path, "/" + file) && skip-- == 0) {
      return entry.ordinal;
    }
  }
  throw std::runtime_error("no call " + kind + " on " + file);
}

RunResult HostWithMessages::runWith(const FaultSpec& fault) const {
  return runTalmira({dir.path}, "", faultEnvironment(TALMIRA_FAULTS_LIBRARY, dir.path, "", fault));
}

int16_t HostWithMessages::expectCountedAsBefore(const std::string& what) const {
  CountedMessages counted;
  const std::string broken = brokenMessagePromise(
      countedMessages(oldIndex(), oldTexts()), newMessages, readFileBytes(dir.at("messpnt.ext")),
      readFileBytes(dir.at("mess.ext")), Append::mayFail, counted);
  EXPECT_EQ(broken, "") << what;
  return broken.empty() ? counted.count : -1;
}

void HostWithMessages::expectMessages(const std::string& index, const std::string& texts,
                                      int16_t from, int16_t to, const std::string& what) const {
  ASSERT_GE(index.size(), 2 + 8 * static_cast<size_t>(to)) << what;
  int32_t expectedPosition = 1;
  if (from > 0) {
    size_t last = 3 + 8 * static_cast<size_t>(from - 1);
    // With from = 11, last is 83, the start of the eleventh entry; its position plus its length is
    // where the next text must begin.
    expectedPosition = longAt(index, last + 2) + wordAt(index, last + 6);
  }
  for (int16_t k = from; k < to; ++k) {
    size_t entry = 3 + 8 * static_cast<size_t>(k);
    int32_t position = longAt(index, entry + 2);
    EXPECT_EQ(position, expectedPosition) << what << ": entry " << k + 1;
    EXPECT_EQ(wordAt(index, entry + 6), static_cast<int16_t>(messageText.size())) << what;
    EXPECT_EQ(texts.substr(static_cast<size_t>(position - 1), messageText.size()), messageText)
        << what << ": text of entry " << k + 1;
    // Going on from the stored position keeps one misplaced entry from failing the entries that
    // follow it back to back.
    expectedPosition = position + static_cast<int32_t>(messageText.size());
  }
}

void HostWithMessages::expectCleanRunRecovers(int16_t counted, const std::string& what) const {
  // Read before the run, which changes both files; the append is then checked against this state.
  const CountedMessages before =
      countedMessages(readFileBytes(dir.at("messpnt.ext")), readFileBytes(dir.at("mess.ext")));
  EXPECT_EQ(before.count, counted) << what;
  RunResult clean = runTalmira({dir.path});
  EXPECT_EQ(clean.exitStatus, 0) << what;
  CountedMessages after;
  EXPECT_EQ(brokenMessagePromise(before, newMessages, readFileBytes(dir.at("messpnt.ext")),
                                 readFileBytes(dir.at("mess.ext")), Append::mustHappen, after),
            "")
      << what;
}

}  // namespace talmira::test
