// Every file system call of a whole 11-race job, failed in turn and then
// cut short by a crash right after it. The calls are enumerated from a
// recorded clean run, so the matrix follows the program as it changes.
// After each fault: the failure that the errno gives for that call, exit
// status 1; the index counts the old messages only or the old plus all new
// ones, and every old byte is intact; and the next clean run appends its
// eleven messages right after whatever was counted.
#include "game_fixture.h"
#include "support/fault_env.h"

#include <gtest/gtest.h>

#include <map>

namespace talmira::test {
namespace {

constexpr int races = 11;

int16_t wordAt(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                                                    static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

int32_t longAt(const std::string& bytes, size_t offset) {
  uint32_t raw = 0;
  for (size_t i = 4; i-- > 0;) raw = raw << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return static_cast<int32_t>(raw);
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A game of eleven races, all taking part, whose message files already hold
// two turns' messages; and a record of one clean run's calls.
struct Pristine {
  TempDir dir;
  std::string files[8];
  std::string messageText;  // the encoded report every new message carries
  std::vector<FaultLogEntry> calls;
  static constexpr const char* names[8] = {"race.nm",   "gen.hst",    "nextturn.hst",
                                           "pdata.hst", "xyplan.dat", "messpnt.ext",
                                           "mess.ext",  "talmira.log"};

  Pristine() {
    Game game;
    for (int i = 0; i < races; ++i) {
      game.names[i] = "Race number " + std::to_string(i + 1);
      game.active[i] = 1;
      game.planets.push_back(
          {static_cast<int16_t>(i + 1), 2500, static_cast<int16_t>(2000 + 40 * i)});
    }
    game.turn = 77;
    writeGame(dir.path, game);
    runTalmira({dir.path});
    runTalmira({dir.path});
    for (int i = 0; i < 8; ++i) files[i] = readFileBytes(dir.at(names[i]));
    std::string index = files[5];
    messageText = files[6].substr(0, static_cast<size_t>(wordAt(index, 8)));

    std::string log = dir.path + ".calls";
    runTalmira({dir.path}, "", faultEnvironment(TALMIRA_FAULTS_LIBRARY, dir.path, log));
    calls = readFaultLog(log);
    removeTree(log);
    restore();
  }

  void restore() const {
    for (int i = 0; i < 8; ++i) writeFileBytes(dir.at(names[i]), files[i]);
  }

  int callsOf(const std::string& kind) const {
    int count = 0;
    for (const FaultLogEntry& call : calls) count += call.kind == kind ? 1 : 0;
    return count;
  }

  const FaultLogEntry& call(const std::string& kind, int ordinal) const {
    for (const FaultLogEntry& entry : calls) {
      if (entry.kind == kind && entry.ordinal == ordinal) return entry;
    }
    throw std::runtime_error("no such call");
  }

  // The index counts the old messages, or the old and all eleven new ones;
  // the old entries and texts are unchanged. Gives the count.
  int16_t expectCountedAsBefore(const std::string& what) const {
    std::string index = readFileBytes(dir.at("messpnt.ext"));
    std::string texts = readFileBytes(dir.at("mess.ext"));
    const std::string& oldIndex = files[5];
    const std::string& oldTexts = files[6];
    int16_t oldCount = wordAt(oldIndex, 0);
    EXPECT_GE(index.size(), oldIndex.size()) << what;
    EXPECT_GE(texts.size(), oldTexts.size()) << what;
    if (index.size() < oldIndex.size() || texts.size() < oldTexts.size()) return -1;
    int16_t count = wordAt(index, 0);
    EXPECT_TRUE(count == oldCount || count == oldCount + races) << what << ": count " << count;
    EXPECT_EQ(index.substr(2, oldIndex.size() - 2), oldIndex.substr(2)) << what;
    EXPECT_EQ(texts.substr(0, oldTexts.size()), oldTexts) << what;
    if (count == oldCount + races) expectMessages(index, texts, oldCount, count, what);
    return count;
  }

  // Entries from..to (counted from 0) are messages of the report, back to back.
  void expectMessages(const std::string& index, const std::string& texts, int16_t from, int16_t to,
                      const std::string& what) const {
    ASSERT_GE(index.size(), 2 + 8 * static_cast<size_t>(to)) << what;
    int32_t expectedPosition = longAt(index, 2 + 8 * static_cast<size_t>(from - 1) + 2) +
                               wordAt(index, 2 + 8 * static_cast<size_t>(from - 1) + 6);
    for (int16_t k = from; k < to; ++k) {
      size_t entry = 2 + 8 * static_cast<size_t>(k);
      int32_t position = longAt(index, entry + 2);
      EXPECT_EQ(position, expectedPosition) << what << ": entry " << k + 1;
      EXPECT_EQ(wordAt(index, entry + 6), static_cast<int16_t>(messageText.size())) << what;
      EXPECT_EQ(texts.substr(static_cast<size_t>(position - 1), messageText.size()), messageText)
          << what << ": text of entry " << k + 1;
      expectedPosition = position + static_cast<int32_t>(messageText.size());
    }
  }

  void expectCleanRunRecovers(int16_t counted, const std::string& what) const {
    RunResult clean = runTalmira({dir.path});
    EXPECT_EQ(clean.exitStatus, 0) << what;
    std::string index = readFileBytes(dir.at("messpnt.ext"));
    std::string texts = readFileBytes(dir.at("mess.ext"));
    EXPECT_EQ(wordAt(index, 0), counted + races) << what;
    expectMessages(index, texts, counted, static_cast<int16_t>(counted + races), what);
  }
};

const Pristine& pristine() {
  static const Pristine game;
  return game;
}

// The phase and call of the run in which each file is opened.
std::string placeOf(const std::string& path) {
  const std::map<std::string, std::string> places = {
      {"race.nm", "0003:0001"},     {"gen.hst", "0003:0002"},    {"nextturn.hst", "0003:0003"},
      {"pdata.hst", "0004:0001"},   {"xyplan.dat", "0004:0001"}, {"talmira.log", "0006:0001"},
      {"messpnt.ext", "0007:0002"}, {"mess.ext", "0007:0002"}};
  for (const auto& [name, place] : places) {
    if (endsWith(path, "/" + name)) return place;
  }
  return "?";
}

// The failure text that the errno gives for the call; none where the run
// gets by without the call.
std::string messageOf(const std::string& kind, const std::string& error, const std::string& path) {
  if (error == "EIO") return "Device I/O error";
  // A refused open is tried again for writing only: fine for the texts, which
  // are only written; every other file is read first, which that refuses.
  if (error == "EACCES")
    return kind == "open" && endsWith(path, "/mess.ext") ? "" : "Path/File access error";
  // ENOSPC: a refused open is no full disk; only the log's open says "Too many files".
  if (kind == "open")
    return endsWith(path, "/talmira.log") ? "Too many files" : "Path/File access error";
  return "Disk full";
}

struct MatrixCase {
  const char* kind;
  const char* error;
};

class FaultMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(FaultMatrix, EveryCallOfTheRunFailed) {
  const Pristine& game = pristine();
  const MatrixCase& c = GetParam();
  int calls = game.callsOf(c.kind);
  ASSERT_GT(calls, 0);
  for (int nth = 1; nth <= calls; ++nth) {
    const FaultLogEntry& call = game.call(c.kind, nth);
    std::string what =
        std::string(c.kind) + " " + std::to_string(nth) + " " + c.error + " on " + call.path;
    game.restore();
    RunResult failed = runTalmira({game.dir.path}, "",
                                  faultEnvironment(TALMIRA_FAULTS_LIBRARY, game.dir.path, "",
                                                   FaultSpec{c.kind, nth, c.error, "once"}));
    std::string message = messageOf(c.kind, c.error, call.path);
    if (message.empty()) {
      EXPECT_EQ(failed.exitStatus, 0) << what << "\n" << failed.out;
    } else {
      std::string report =
          "\r\n" + message + " in module TALMIRA  at address " + placeOf(call.path) + "\r\n";
      ASSERT_TRUE(endsWith(failed.out, report)) << what << "\n" << failed.out;
      EXPECT_EQ(failed.exitStatus, 1) << what;
    }
    int16_t counted = game.expectCountedAsBefore(what);
    game.expectCleanRunRecovers(counted, what);
    if (::testing::Test::HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FaultMatrix,
    ::testing::Values(MatrixCase{"open", "ENOSPC"}, MatrixCase{"open", "EIO"},
                      MatrixCase{"open", "EACCES"}, MatrixCase{"pread", "ENOSPC"},
                      MatrixCase{"pread", "EIO"}, MatrixCase{"pread", "EACCES"},
                      MatrixCase{"pwrite", "ENOSPC"}, MatrixCase{"pwrite", "EIO"},
                      MatrixCase{"pwrite", "EACCES"}, MatrixCase{"ftruncate", "ENOSPC"},
                      MatrixCase{"ftruncate", "EIO"}, MatrixCase{"ftruncate", "EACCES"},
                      MatrixCase{"fdatasync", "ENOSPC"}, MatrixCase{"fdatasync", "EIO"},
                      MatrixCase{"fdatasync", "EACCES"}, MatrixCase{"close", "ENOSPC"},
                      MatrixCase{"close", "EIO"}, MatrixCase{"close", "EACCES"}),
    [](const ::testing::TestParamInfo<MatrixCase>& param) {
      return std::string(param.param.kind) + "_" + param.param.error;
    });

// The process killed right after each call in turn: whatever it wrote is
// kept by the system, and nothing else is.
class CrashPoints : public ::testing::TestWithParam<int> {};

constexpr int crashShards = 4;

TEST_P(CrashPoints, EveryCallOfTheRunThenAKill) {
  const Pristine& game = pristine();
  ASSERT_GT(game.calls.size(), 1000u);
  for (size_t i = static_cast<size_t>(GetParam()); i < game.calls.size(); i += crashShards) {
    const FaultLogEntry& call = game.calls[i];
    std::string what =
        "killed after " + call.kind + " " + std::to_string(call.ordinal) + " on " + call.path;
    game.restore();
    RunResult killed =
        runTalmira({game.dir.path}, "",
                   faultEnvironment(TALMIRA_FAULTS_LIBRARY, game.dir.path, "",
                                    FaultSpec{call.kind, call.ordinal, "EIO", "kill"}));
    ASSERT_EQ(killed.signal, SIGKILL) << what;
    int16_t counted = game.expectCountedAsBefore(what);
    game.expectCleanRunRecovers(counted, what);
    if (::testing::Test::HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, CrashPoints, ::testing::Range(0, crashShards));

}  // namespace
}  // namespace talmira::test
