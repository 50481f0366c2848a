// The five host files are only read, so they are never open for writing:
// tools that watch, sync or back up files take a file closed after writing
// as changed. Counted by the fault interposer, which logs the access each
// open asks for.
#include "game_fixture.h"
#include "support/fault_env.h"
#include "support/host_files.h"

#include <gtest/gtest.h>

namespace talmira::test {
namespace {

// The opens of the host file `name`, in order, and whether a read follows
// the last of them.
struct HostFileOpens {
  std::vector<std::string> accesses;
  bool readAfterTheLast = false;
};

HostFileOpens opensOf(const std::vector<FaultLogEntry>& calls, const std::string& path) {
  HostFileOpens opens;
  for (const FaultLogEntry& call : calls) {
    if (call.path != path) continue;
    if (call.kind == "open") {
      opens.accesses.push_back(call.access);
      opens.readAfterTheLast = false;
    }
    if (call.kind == "pread") opens.readAfterTheLast = true;
  }
  return opens;
}

// A missing host file is created, which is a write-only open, then opened for
// reading only and read; it stays there, empty. FIFOs, devices and
// directories in place of a host file: see hostile_surroundings_test.cpp and
// bad_input_test.cpp.
TEST(HostFileOpens, EachHostFileIsOpenedForReadingOnly) {
  const char* const missingCases[] = {nullptr,      hostFiles[0], hostFiles[1],
                                      hostFiles[2], hostFiles[3], hostFiles[4]};
  for (const char* missing : missingCases) {
    const std::string what =
        missing == nullptr ? "none missing" : std::string(missing) + " missing";
    TempDir dir;
    writeGame(dir.path, threeRaceGame());
    if (missing != nullptr) removeTree(dir.at(missing));
    const std::string log = dir.path + ".calls";
    RunResult result =
        runTalmira({dir.path}, "", faultEnvironment(TALMIRA_FAULTS_LIBRARY, dir.path, log));
    EXPECT_EQ(result.exitStatus, 0) << what << "\n" << result.out;
    const std::vector<FaultLogEntry> calls = readFaultLog(log);
    removeTree(log);
    for (const char* name : hostFiles) {
      const bool created = missing != nullptr && std::string(name) == missing;
      const std::vector<std::string> expected =
          created ? std::vector<std::string>{"rdonly", "wronly", "rdonly"}
                  : std::vector<std::string>{"rdonly"};
      HostFileOpens opens = opensOf(calls, dir.at(name));
      EXPECT_EQ(opens.accesses, expected) << what << ": " << name;
      EXPECT_TRUE(opens.readAfterTheLast) << what << ": " << name;
      if (created) {
        EXPECT_EQ(fileSize(dir.at(name)), 0) << what;
      }
    }
  }
}

}  // namespace
}  // namespace talmira::test
