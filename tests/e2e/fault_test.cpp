// Faults of the file system met by a whole run, put into the real program's
// system calls by the fault interposer: each gives its failure, and the
// message index counts the old messages only, with every old byte intact.
#include "host_with_messages.h"

#include <gtest/gtest.h>

namespace talmira::test {
namespace {

// Two runs one after the other (the program takes no lock) append in turn.
TEST(Faults, RunsOneAfterTheOtherAppendInTurn) {
  HostWithMessages host;
  const std::string& index = host.oldIndex();
  const size_t messages = 2 * HostWithMessages::races;
  ASSERT_EQ(index.size(), 2 + 8 * messages);
  EXPECT_EQ(index.substr(0, 2), word(static_cast<int32_t>(messages)));
  size_t length = host.oldTexts().size() / messages;
  ASSERT_EQ(host.oldTexts().size(), messages * length);
  for (size_t k = 0; k < messages; ++k) {
    EXPECT_EQ(index.substr(2 + 8 * k + 2, 6),
              longWord(static_cast<int32_t>(1 + k * length)) + word(static_cast<int32_t>(length)));
    EXPECT_EQ(host.oldTexts().substr(k * length, length), host.oldTexts().substr(0, length));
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
      {"full disk writing the second text", "pwrite", "mess.ext", 15, "EDQUOT",
       "Disk full in module TALMIRA  at address 0007:0002"},
      {"full disk writing an entry", "pwrite", "messpnt.ext", 1, "ENOSPC",
       "Disk full in module TALMIRA  at address 0007:0002"},
      {"file size limit writing the count", "pwrite", "messpnt.ext", 11, "EFBIG",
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
      {"no memory to open the index", "open", "messpnt.ext", 0, "ENOMEM",
       "Out of memory in module TALMIRA  at address 0007:0002"},
      {"no memory to read a planet", "pread", "pdata.hst", 40, "ENOMEM",
       "Out of memory in module TALMIRA  at address 0004:0001"},
      {"no memory to write the log", "pwrite", "talmira.log", 0, "ENOMEM",
       "Out of memory in module TALMIRA  at address 0006:0001"},
      {"no memory to flush the texts", "fdatasync", "mess.ext", 0, "ENOMEM",
       "Out of memory in module TALMIRA  at address 0007:0002"},
  };
  for (const Case& c : cases) {
    host.restore();
    FaultSpec fault{c.kind, host.ordinalOf(c.kind, c.file, c.skip), c.error,
                    std::string(c.kind == "open" ? "persistent" : "once")};
    RunResult result = host.runWith(fault);
    EXPECT_EQ(lastReport(result), c.report) << c.what;
    EXPECT_EQ(result.exitStatus, 1) << c.what;
    EXPECT_EQ(host.expectCountedAsBefore(c.what), host.oldCount()) << c.what;
    host.expectCleanRunRecovers(host.oldCount(), c.what);
    RunResult listing = runProgram({{TALMIRA_MESSAGES_TOOL, {host.dir.path}, "", {}}});
    EXPECT_EQ(listing.exitStatus, 0) << c.what << "\n" << listing.out;
  }
}

// Each file that a run creates is flushed with its directory. A directory
// that may not be opened, or that its file system cannot flush, is passed
// over; any other failure of that open or flush fails the creation, and the
// file stays.
TEST(Faults, ANewFilesDirectoryIsFlushedWhereItCan) {
  struct Case {
    const char* kind;  // the call on the directory itself
    int creation;      // of the log (1), the index (2) or the texts (3)
    const char* error;
    const char* report;  // "": the run ends normally
  };
  const Case cases[] = {
      {"open", 1, "EACCES", ""},
      {"open", 3, "EPERM", ""},
      {"fdatasync", 1, "EINVAL", ""},
      {"fdatasync", 2, "EOPNOTSUPP", ""},
      {"open", 1, "EIO", "Device I/O error in module TALMIRA  at address 0006:0001"},
      {"open", 3, "EMFILE", "Path/File access error in module TALMIRA  at address 0007:0002"},
      {"fdatasync", 2, "EIO", "Device I/O error in module TALMIRA  at address 0007:0002"},
  };
  Game game;
  game.names[2] = "Ossk Houses";
  game.active[2] = 1;
  game.turn = 5;
  game.planets = {{3, 2500, 2000}};
  // A clean run, recorded: its files are what every run that ends normally
  // leaves, and its log tells which calls are the directory's.
  TempDir clean;
  writeGame(clean.path, game);
  std::string log = clean.path + ".calls";
  RunResult reference =
      runTalmira({clean.path}, "", faultEnvironment(TALMIRA_FAULTS_LIBRARY, clean.path, log));
  ASSERT_EQ(reference.exitStatus, 0);
  std::vector<FaultLogEntry> calls = readFaultLog(log);
  removeTree(log);
  const char* created[] = {"talmira.log", "messpnt.ext", "mess.ext"};
  for (const Case& c : cases) {
    std::string what = std::string(c.kind) + " " + c.error + " creating " + created[c.creation - 1];
    int ordinal = 0;
    for (int seen = 0; const FaultLogEntry& call : calls) {
      if (call.kind == c.kind && call.path == clean.path && ++seen == c.creation) {
        ordinal = call.ordinal;
      }
    }
    ASSERT_GT(ordinal, 0) << what;
    TempDir dir;
    writeGame(dir.path, game);
    RunResult result = runTalmira({dir.path}, "",
                                  faultEnvironment(TALMIRA_FAULTS_LIBRARY, dir.path, "",
                                                   FaultSpec{c.kind, ordinal, c.error, "once"}));
    EXPECT_TRUE(fileExists(dir.at(created[c.creation - 1]))) << what;
    if (*c.report != 0) {
      EXPECT_EQ(lastReport(result), c.report) << what;
      EXPECT_EQ(result.exitStatus, 1) << what;
      continue;
    }
    EXPECT_EQ(result.exitStatus, 0) << what << "\n" << result.out;
    if (result.exitStatus != 0) continue;
    for (const char* name : created) {
      EXPECT_EQ(readFileBytes(dir.at(name)), readFileBytes(clean.at(name))) << what << ": " << name;
    }
  }
}

}  // namespace
}  // namespace talmira::test
