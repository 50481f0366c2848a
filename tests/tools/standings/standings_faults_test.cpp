// talmira-standings when the files fail it: every file call of a recording failed in turn with
// the fault interposer, a kill in the middle of the write, links and directories where the
// history should be, a lock held by another, and standard output closed or full. After each,
// the history is the old one whole (or, where the rename was made, the new one whole), no new
// file is left behind, and the failure names the file and the system's reason.
#include "standings_fixture.h"
#include "support/fault_env.h"
#include "support/held_lock.h"
#include "support/small_game.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace talmira::test {
namespace {

// A history of version 1, and what a recording of turn 2 makes of it.
const std::string oldHistory = std::string(historyHeader1) + "1,1,5,Old Guard,12.5,4\r\n";
const std::string newHistory =
    historyHeader2 + std::string("1,1,5,Old Guard,12.5,4,,\r\n") +
    recordedRows("2,1,7,Corvane,9.0,3\r\n2,2,4,Brennic Two,6.0,2\r\n2,3,1,Ashvari,3.0,1\r\n",
                 recordedTime, smallGameMap);

// The game of turn 2 beside a folder that holds only the history, whose calls are watched.
struct Recording {
  Recording() {
    writeGame(game, smallGame(2));
    makeDirectory(folder);
    writeFileBytes(history, oldHistory);
  }

  RunResult run(const std::optional<FaultSpec>& fault = std::nullopt,
                const std::string& log = "") const {
    return runStandings({"--no-page", "--history", history, game},
                        faultEnvironment(TALMIRA_FAULTS_LIBRARY, folder, log, fault));
  }

  TempDir scratch;
  std::string game = scratch.at("game");
  std::string folder = scratch.at("h");
  std::string history = folder + "/history.csv";
};

struct CallFault {
  const char* name;
  const char* kind;
  const char* file;  // after the history's path: "", ".lock", ".new", "/.." for its folder
  const char* error;
  const char* said;  // "VERB FILE: REASON", FILE as above
  bool replaced;     // the history is the new one
};

void PrintTo(const CallFault& fault, std::ostream* out) { *out << fault.name; }

class StandingsCallFaults : public ::testing::TestWithParam<CallFault> {};

TEST_P(StandingsCallFaults, LeaveTheHistoryWholeAndSayWhy) {
  const CallFault& fault = GetParam();
  std::string path = Recording().history + fault.file;
  // The ordinal of the call among those of its kind, from a run without faults.
  int nth = 0;
  {
    const Recording clean;
    const std::string log = clean.scratch.at("calls.log");
    ASSERT_EQ(clean.run(std::nullopt, log).exitStatus, 0);
    const std::string wanted =
        std::string(fault.file) == "/.." ? clean.folder : clean.history + fault.file;
    for (const FaultLogEntry& entry : readFaultLog(log)) {
      if (entry.kind == fault.kind && entry.path == wanted) {
        nth = entry.ordinal;
        break;
      }
    }
    ASSERT_NE(nth, 0) << "no " << fault.kind << " of " << wanted;
  }
  const Recording recording;
  const RunResult result = recording.run(FaultSpec{fault.kind, nth, fault.error, "once"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  std::string said = fault.said;
  said.replace(
      said.find("FILE"), 4,
      std::string(fault.file) == "/.." ? recording.history : recording.history + fault.file);
  EXPECT_EQ(result.err, "talmira-standings: cannot " + said + "\n");
  EXPECT_EQ(readFileBytes(recording.history), fault.replaced ? newHistory : oldHistory);
  EXPECT_FALSE(fileExists(recording.history + ".new"));
}

INSTANTIATE_TEST_SUITE_P(
    , StandingsCallFaults,
    ::testing::Values(
        CallFault{"LockFileOpen", "open", ".lock", "EACCES", "lock FILE: Permission denied", false},
        CallFault{"LockTaken", "lock", ".lock", "EIO", "lock FILE: Input/output error", false},
        CallFault{"HistoryOpen", "open", "", "EACCES", "read FILE: Permission denied", false},
        CallFault{"HistoryRead", "pread", "", "EIO", "read FILE: Input/output error", false},
        CallFault{"NewFileCreated", "open", ".new", "ENOSPC", "write FILE: No space left on device",
                  false},
        CallFault{"NewFileWritten", "pwrite", ".new", "ENOSPC",
                  "write FILE: No space left on device", false},
        // A file size limit is no full disk.
        CallFault{"NewFileTooLarge", "pwrite", ".new", "EFBIG", "write FILE: File too large",
                  false},
        CallFault{"NewFileFlushed", "fdatasync", ".new", "EIO", "write FILE: Input/output error",
                  false},
        CallFault{"NewFileClosed", "close", ".new", "EIO", "write FILE: Input/output error", false},
        CallFault{"Renamed", "rename", "", "EACCES", "write FILE: Permission denied", false},
        CallFault{"RenamedToAFullDisk", "rename", "", "ENOSPC",
                  "write FILE: No space left on device", false},
        // Renamed, but its directory not flushed: the new history may not survive a power cut.
        CallFault{"DirectoryFlushed", "fdatasync", "/..", "EIO", "write FILE: Input/output error",
                  true}),
    caseName<::testing::TestParamInfo<CallFault>>);

TEST(StandingsFaults, AHostFileThatCannotBeReadIsNamedAndNothingIsWritten) {
  const Recording recording;
  const RunResult result =
      runStandings({"--history", recording.history, recording.game},
                   faultEnvironment(TALMIRA_FAULTS_LIBRARY, recording.game, "", std::nullopt,
                                    {recording.game + "/pdata.hst"}));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "talmira-standings: cannot read " + recording.game + "/pdata.hst: Permission denied\n");
  EXPECT_EQ(readFileBytes(recording.history), oldHistory);
  EXPECT_FALSE(fileExists(recording.history + ".lock"));
  EXPECT_FALSE(fileExists(recording.game + "/talmira-standings.html"));
}

// Killed after its first write to the new file: the history stays whole, and the next run
// removes what was left and records.
TEST(StandingsFaults, AKillInTheWriteLeavesTheOldHistoryAndTheNextRunRecords) {
  const Recording recording;
  const RunResult killed = recording.run(FaultSpec{"pwrite", 1, "EIO", "kill"});
  EXPECT_EQ(killed.signal, SIGKILL);
  EXPECT_EQ(readFileBytes(recording.history), oldHistory);
  EXPECT_TRUE(fileExists(recording.history + ".new"));
  const RunResult next = recording.run();
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_EQ(readFileBytes(recording.history), newHistory);
  EXPECT_FALSE(fileExists(recording.history + ".new"));
}

TEST(StandingsFaults, AHistoryThatIsADirectoryIsRefused) {
  const Recording recording;
  removeTree(recording.history);
  makeDirectory(recording.history);
  const RunResult result = recording.run();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "talmira-standings: cannot write " + recording.history + ": Not a regular file\n");
  EXPECT_TRUE(std::filesystem::is_directory(recording.history));
}

// A history reached by a link is read through it and replaced by a file of its own; the file
// the link led to keeps its bytes. A new file or a lock file that a link stands for leads
// nowhere either.
TEST(StandingsFaults, LinksAreNeverWrittenThrough) {
  const Recording recording;
  const std::string elsewhere = recording.scratch.at("elsewhere.csv");
  writeFileBytes(elsewhere, oldHistory);
  removeTree(recording.history);
  ASSERT_EQ(::symlink(elsewhere.c_str(), recording.history.c_str()), 0);
  const std::string victim = recording.scratch.at("victim");
  writeFileBytes(victim, "keep");
  ASSERT_EQ(::symlink(victim.c_str(), (recording.history + ".new").c_str()), 0);
  const RunResult result = recording.run();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_FALSE(std::filesystem::is_symlink(recording.history));
  EXPECT_EQ(readFileBytes(recording.history), newHistory);
  EXPECT_EQ(readFileBytes(elsewhere), oldHistory);
  EXPECT_EQ(readFileBytes(victim), "keep");

  removeTree(recording.history + ".lock");
  const std::string absent = recording.scratch.at("absent");
  ASSERT_EQ(::symlink(absent.c_str(), (recording.history + ".lock").c_str()), 0);
  const RunResult refused = recording.run();
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err.rfind("talmira-standings: cannot lock " + recording.history + ".lock: ", 0),
            0u)
      << refused.err;
  EXPECT_FALSE(fileExists(absent));
  EXPECT_EQ(readFileBytes(recording.history), newHistory);
}

// A page named as a host file, through a hard link too, is refused before the history is
// written. (A pipe or a device as the history: standings_files_test.cpp.)
TEST(StandingsFaults, AHostFileIsNeverWritten) {
  const Recording recording;
  const std::string races = recording.game + "/race.nm";
  const std::string link = recording.scratch.at("race-link");
  ASSERT_EQ(::link(races.c_str(), link.c_str()), 0);
  const std::string bytes = readFileBytes(races);
  for (const std::string& page : {races, link}) {
    const RunResult result =
        runStandings({"--html", page, "--history", recording.history, recording.game});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err,
              "talmira-standings: cannot write " + page + ": One of the game's files\n");
    EXPECT_EQ(readFileBytes(races), bytes);
    EXPECT_EQ(readFileBytes(recording.history), oldHistory);
  }
}

// A recording that finds the lock taken waits for it, then records.
TEST(StandingsFaults, ALockHeldByAnotherIsWaitedFor) {
  const Recording recording;
  const std::string lockPath = recording.history + ".lock";
  const int held = holdWholeFileLock(lockPath, true);
  ASSERT_GE(held, 0);
  WaitingRun run = startWaitingRun({TALMIRA_STANDINGS_BINARY,
                                    {"--no-page", "--history", recording.history, recording.game},
                                    "",
                                    {fixedClock}});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(childHasEnded(run.child));
  EXPECT_EQ(readFileBytes(recording.history), oldHistory);
  ::close(held);
  const WaitingEnd finished = finishWaitingRun(run);
  EXPECT_EQ(finished.end.exitStatus, 0) << finished.output;
  EXPECT_EQ(readFileBytes(recording.history), newHistory);
}

// A closed standard output is held by the null device, so no file takes its place; a full one
// fails the run, after the history is recorded.
TEST(StandingsFaults, StandardOutputClosedOrFull) {
  const Recording recording;
  const RunResult closed =
      runProgram({{"/bin/sh",
                   {"-c", "exec 1>&-; exec \"$0\" \"$@\"", TALMIRA_STANDINGS_BINARY, "--json",
                    "--no-page", "--history", recording.history, recording.game},
                   "",
                   {fixedClock}}});
  EXPECT_EQ(closed.exitStatus, 0) << closed.err;
  EXPECT_EQ(readFileBytes(recording.history), newHistory);
  EXPECT_EQ(readFileBytes(recording.history + ".lock"), "");
  const RunResult full =
      runProgram({{"/bin/sh",
                   {"-c", "exec \"$0\" \"$@\" > /dev/full", TALMIRA_STANDINGS_BINARY, "--json",
                    "--no-page", "--history", recording.history, recording.game},
                   "",
                   {fixedClock}}});
  EXPECT_EQ(full.exitStatus, 1);
  EXPECT_EQ(full.err, "talmira-standings: cannot write standard output\n");
}

// A lock file that is a link, to a regular file too, is not followed, and the run says so.
TEST(StandingsFaults, ALockFileThatIsALinkIsNamedAsOne) {
  const Recording recording;
  const std::string target = recording.scratch.at("target");
  writeFileBytes(target, "");
  ASSERT_EQ(::symlink(target.c_str(), (recording.history + ".lock").c_str()), 0);
  const RunResult result = recording.run();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "talmira-standings: cannot lock " + recording.history + ".lock: Is a symbolic link\n");
  EXPECT_EQ(readFileBytes(recording.history), oldHistory);
  EXPECT_EQ(readFileBytes(target), "");
}

}  // namespace
}  // namespace talmira::test
