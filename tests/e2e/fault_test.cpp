// Faults of the file system met by a whole run, put into the real program's
// system calls by the fault interposer: each gives its failure, and the
// message index counts the old messages only, with every old byte intact.
#include "game_fixture.h"
#include "support/fault_env.h"

#include <gtest/gtest.h>

#include <functional>

namespace talmira::test {
namespace {

// Three races take part; the directory already holds two runs' messages.
struct HostWithMessages {
  TempDir dir;
  std::string oldIndex;
  std::string oldTexts;
  std::vector<FaultLogEntry> calls;  // of a clean run, in order

  HostWithMessages() {
    Game game;
    game.names[1] = "Veyran Concord";
    game.names[4] = "Zanth Syndics";
    game.names[8] = "Pale Orchard";
    game.active[1] = game.active[4] = game.active[8] = 1;
    game.turn = 12;
    game.planets = {{2, 2500, 2000}, {5, 2000, 2000}, {9, 3000, 3000}, {5, 2500, 2000}};
    writeGame(dir.path, game);
    runTalmira({dir.path});
    runTalmira({dir.path});
    oldIndex = readFileBytes(dir.at("messpnt.ext"));
    oldTexts = readFileBytes(dir.at("mess.ext"));

    // A third run, recorded and then undone, enumerates the calls of a run.
    std::string log = dir.at("../" + dir.path.substr(dir.path.rfind('/') + 1) + ".calls");
    runTalmira({dir.path}, "", faultEnvironment(TALMIRA_FAULTS_LIBRARY, dir.path, log));
    calls = readFaultLog(log);
    removeTree(log);
    restoreMessages();
  }

  void restoreMessages() const {
    writeFileBytes(dir.at("messpnt.ext"), oldIndex);
    writeFileBytes(dir.at("mess.ext"), oldTexts);
  }

  // The ordinal of the first call of `kind` on `file` after `skip` such calls.
  int ordinalOf(const std::string& kind, const std::string& file, int skip = 0) const {
    for (const FaultLogEntry& call : calls) {
      if (call.kind == kind && call.path.size() >= file.size() &&
          call.path.compare(call.path.size() - file.size(), file.size(), file) == 0 &&
          skip-- == 0) {
        return call.ordinal;
      }
    }
    ADD_FAILURE() << "no " << kind << " on " << file;
    return 0;
  }

  RunResult runWith(const FaultSpec& fault) const {
    return runTalmira({dir.path}, "",
                      faultEnvironment(TALMIRA_FAULTS_LIBRARY, dir.path, "", fault));
  }

  // The old messages are all there, and no new one is counted.
  void expectOldMessagesOnly() const {
    std::string index = readFileBytes(dir.at("messpnt.ext"));
    ASSERT_GE(index.size(), oldIndex.size());
    EXPECT_EQ(index.substr(0, oldIndex.size()), oldIndex);
    std::string texts = readFileBytes(dir.at("mess.ext"));
    ASSERT_GE(texts.size(), oldTexts.size());
    EXPECT_EQ(texts.substr(0, oldTexts.size()), oldTexts);
  }

  // A clean run appends its three messages right after the counted ones.
  void expectCleanRunRecovers() const {
    RunResult clean = runTalmira({dir.path});
    EXPECT_EQ(clean.exitStatus, 0);
    std::string index = readFileBytes(dir.at("messpnt.ext"));
    std::string texts = readFileBytes(dir.at("mess.ext"));
    ASSERT_EQ(index.size(), 2 + 8 * 9u);
    EXPECT_EQ(index.substr(0, 2), word(9));
    EXPECT_EQ(index.substr(2, oldIndex.size() - 2), oldIndex.substr(2));
    EXPECT_EQ(texts.size(), oldTexts.size() / 2 * 3);
    EXPECT_EQ(texts.substr(oldTexts.size()), oldTexts.substr(0, oldTexts.size() / 2));
    RunResult listing = runProgram(
        {{TALMIRA_MESSAGES_TOOL, {dir.path}, "", {}}, "", std::chrono::milliseconds(20000)});
    EXPECT_EQ(listing.exitStatus, 0) << listing.out;
  }
};

// Two runs one after the other (the program takes no lock) append in turn.
TEST(Faults, RunsOneAfterTheOtherAppendInTurn) {
  HostWithMessages host;
  const std::string& index = host.oldIndex;
  ASSERT_EQ(index.size(), 2 + 8 * 6u);
  EXPECT_EQ(index.substr(0, 2), word(6));
  size_t length = host.oldTexts.size() / 6;
  ASSERT_EQ(host.oldTexts.size(), 6 * length);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(index.substr(2 + 8 * k + 2, 6),
              longWord(static_cast<int32_t>(1 + k * length)) + word(static_cast<int32_t>(length)));
    EXPECT_EQ(host.oldTexts.substr(k * length, length), host.oldTexts.substr(0, length));
  }
}

TEST(Faults, EachFailsTheRunAndLosesNoMessage) {
  HostWithMessages host;
  struct Case {
    const char* what;
    std::string kind;
    std::string file;
    int skip;
    const char* error;
    const char* report;
  };
  const Case cases[] = {
      {"full disk writing the log", "pwrite", "talmira.log", 0, "ENOSPC",
       "Disk full in module TALMIRA  at address 0006:0001"},
      {"full disk writing a text", "pwrite", "mess.ext", 0, "ENOSPC",
       "Disk full in module TALMIRA  at address 0007:0002"},
      {"full disk writing the second text", "pwrite", "mess.ext", 7, "EDQUOT",
       "Disk full in module TALMIRA  at address 0007:0002"},
      {"full disk writing an entry", "pwrite", "messpnt.ext", 1, "ENOSPC",
       "Disk full in module TALMIRA  at address 0007:0002"},
      {"file size limit writing the count", "pwrite", "messpnt.ext", 3, "EFBIG",
       "Disk full in module TALMIRA  at address 0007:0002"},
      {"disk failing under a planet", "pread", "xyplan.dat", 17, "EIO",
       "Device I/O error in module TALMIRA  at address 0004:0001"},
      {"disk failing under the count", "pread", "messpnt.ext", 0, "EIO",
       "Device I/O error in module TALMIRA  at address 0007:0002"},
      {"texts not reaching the disk", "fdatasync", "mess.ext", 0, "EIO",
       "Device I/O error in module TALMIRA  at address 0007:0002"},
      {"entries not reaching the disk", "fdatasync", "messpnt.ext", 0, "ENOSPC",
       "Disk full in module TALMIRA  at address 0007:0002"},
      {"refused index", "open", "messpnt.ext", 0, "EACCES",
       "Path/File access error in module TALMIRA  at address 0007:0002"},
      {"no medium for the names", "open", "race.nm", 0, "ENOMEDIUM",
       "Disk not ready in module TALMIRA  at address 0003:0001"},
  };
  for (const Case& c : cases) {
    host.restoreMessages();
    FaultSpec fault{c.kind, host.ordinalOf(c.kind, c.file, c.skip), c.error,
                    std::string(c.kind == "open" ? "persistent" : "once")};
    RunResult result = host.runWith(fault);
    EXPECT_EQ(lastReport(result), c.report) << c.what;
    EXPECT_EQ(result.exitStatus, 1) << c.what;
    host.expectOldMessagesOnly();
    host.expectCleanRunRecovers();
  }
}

}  // namespace
}  // namespace talmira::test
