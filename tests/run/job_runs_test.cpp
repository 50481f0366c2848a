// A process that runs the job again and again, as the fuzzers do, starts
// each run afresh: a run on a second directory gives exactly what the same
// game gave in the first, on either half of the platform's files.
#include "base/ascii_case.h"
#include "files/file_layer_fixture.h"
#include "platform/platform.h"
#include "support/failure_report.h"
#include "support/lock_wait.h"
#include "support/ring_game.h"
#include "support/stored_bytes.h"

#include <chrono>
#include <string>

namespace talmira::test {
namespace {

class JobRuns : public FileHalfTest {
 protected:
  // The game's files spelled in capitals, as DOS tools leave them.
  void writeGameIn(const std::string& directory) const {
    for (const auto& [name, bytes] : ringGameFiles(77)) {
      writeBytes(directory + "/" + upperCased(name), bytes);
    }
  }
};

// The first run finds ONE under the working directory, which it lists; the
// second runs from another working directory on TWO, made after that listing.
TEST_P(JobRuns, ASecondRunInTheProcessStartsAfresh) {
  makeDirectory("ONE");
  writeGameIn("ONE");
  std::string first;
  enterDirectory();
  int firstStatus = runJob("one", first);
  leaveDirectory();
  ASSERT_EQ(firstStatus, 0) << first;

  makeDirectory("TWO");
  writeGameIn("TWO");
  makeDirectory("elsewhere");
  std::string second;
  enterDirectory("elsewhere");
  int secondStatus = runJob("../two", second);
  leaveDirectory();
  ASSERT_EQ(secondStatus, 0) << second;

  const std::string named = "Processing data in ONE\\";
  size_t at = first.find(named);
  ASSERT_NE(at, std::string::npos) << first;
  EXPECT_EQ(second, first.replace(at, named.size(), "Processing data in ../TWO\\"));
  for (const char* name : {"messpnt.ext", "mess.ext", "talmira.log"}) {
    EXPECT_EQ(readBytes(std::string("TWO/") + name), readBytes(std::string("ONE/") + name)) << name;
  }
  std::string texts;
  for (int race = 0; race < ringGameRaces; ++race) texts += ringGameMessage(77);
  EXPECT_EQ(readBytes("TWO/mess.ext"), texts);
}

// Another program's lock on the index, shared as a listing takes it or
// exclusive as a run does: the job waits for it, then stops with "Permission
// denied" at the append, and neither message file changes. Once the lock is
// given up, the next run appends.
TEST_P(JobRuns, AnIndexLockedByAnotherIsWaitedForThenRefused) {
  makeDirectory("G");
  writeGameIn("G");
  std::string console;
  ASSERT_EQ(runJob(pathOf("G"), console), 0) << console;
  const std::string index = readBytes("G/messpnt.ext");
  const std::string texts = readBytes("G/mess.ext");
  for (FileLock held : {FileLock::shared, FileLock::exclusive}) {
    SCOPED_TRACE(held == FileLock::shared ? "shared" : "exclusive");
    const ShorterLockWait shorter(std::chrono::milliseconds(200));
    OsFile holder;
    ASSERT_EQ(openFile(pathOf("G/messpnt.ext"), FileAccess::readWrite, holder), OsFault::none);
    ASSERT_EQ(lockFile(holder, held), OsFault::none);
    const int64_t start = monotonicMilliseconds();
    EXPECT_EQ(runJob(pathOf("G"), console), 1);
    EXPECT_GE(monotonicMilliseconds() - start, 200);
    EXPECT_TRUE(console.ends_with(failureReport("Permission denied", "0007:0002"))) << console;
    EXPECT_EQ(readBytes("G/messpnt.ext"), index);
    EXPECT_EQ(readBytes("G/mess.ext"), texts);
    EXPECT_EQ(closeFile(holder), OsFault::none);
  }
  ASSERT_EQ(runJob(pathOf("G"), console), 0) << console;
  EXPECT_EQ(wordAt(readBytes("G/messpnt.ext"), 1), 2 * ringGameRaces);
}

// An index that may only be read is left unlocked, so a lock that another
// holds does not hold it up: it fails as it always has, here at its negative
// count before anything is written.
TEST_P(JobRuns, AnIndexThatMayOnlyBeReadTakesNoLock) {
  makeDirectory("G");
  writeGameIn("G");
  writeBytes("G/messpnt.ext", word(-1));
  makeReadOnly("G/messpnt.ext");
  OsFile holder;
  ASSERT_EQ(openFile(pathOf("G/messpnt.ext"), FileAccess::readOnly, holder), OsFault::none);
  ASSERT_EQ(lockFile(holder, FileLock::shared), OsFault::none);
  std::string console;
  {
    const ShorterLockWait shorter(std::chrono::milliseconds(200));
    EXPECT_EQ(runJob(pathOf("G"), console), 1);
  }
  EXPECT_TRUE(console.ends_with(failureReport("Bad record number", "0007:0002"))) << console;
  EXPECT_EQ(readBytes("G/messpnt.ext"), word(-1));
  EXPECT_EQ(closeFile(holder), OsFault::none);
}

INSTANTIATE_TEST_SUITE_P(FileHalves, JobRuns, ::testing::Values(std::string(linkedFileHalf())),
                         nameOfHalf);

}  // namespace
}  // namespace talmira::test
