// The lock's wait over the in-memory platform, whose clock a pause moves on
// at once: the 30 seconds that a run waits for an index another holds, taken
// without waiting them, and the tests' shorter wait, which ends with its scope.
#include "support/lock_wait.h"
#include "files/file_layer_fixture.h"
#include "platform/platform.h"
#include "support/failure_report.h"
#include "support/ring_game.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace talmira::test {
namespace {

class LockWait : public FileHalfTest {};

// Still locked by another after 30 seconds, the index is given up on with
// "Permission denied", and neither message file changes.
TEST_P(LockWait, AnIndexHeldForGoodIsWaitedForThirtySeconds) {
  makeDirectory("G");
  for (const auto& [name, bytes] : ringGameFiles(77)) writeBytes("G/" + name, bytes);
  std::string console;
  ASSERT_EQ(runJob(pathOf("G"), console), 0) << console;
  const std::string index = readBytes("G/messpnt.ext");
  const std::string texts = readBytes("G/mess.ext");
  OsFile holder;
  ASSERT_EQ(openFile(pathOf("G/messpnt.ext"), FileAccess::readWrite, holder), OsFault::none);
  ASSERT_EQ(lockFile(holder, FileLock::exclusive), OsFault::none);
  const int64_t start = monotonicMilliseconds();
  EXPECT_EQ(runJob(pathOf("G"), console), 1);
  const int64_t waited = monotonicMilliseconds() - start;
  // 30 seconds, give or take the last try.
  EXPECT_GE(waited, 30000);
  EXPECT_LE(waited, 30050);
  EXPECT_TRUE(console.ends_with(failureReport("Permission denied", "0007:0002"))) << console;
  EXPECT_EQ(readBytes("G/messpnt.ext"), index);
  EXPECT_EQ(readBytes("G/mess.ext"), texts);
  EXPECT_EQ(closeFile(holder), OsFault::none);
}

// A test that fails while it has the wait shortened leaves the rest of its
// program the whole wait.
TEST_P(LockWait, AShorterWaitEndsWithItsScopeAlsoWhenTheTestFails) {
  const std::chrono::milliseconds whole = lockWaitLimit;
  EXPECT_FATAL_FAILURE(
      {
        const ShorterLockWait shorter(std::chrono::milliseconds(50));
        FAIL() << "an assertion failed";
      },
      "an assertion failed");
  EXPECT_EQ(lockWaitLimit, whole);
}

INSTANTIATE_TEST_SUITE_P(FileHalves, LockWait, ::testing::Values(std::string(linkedFileHalf())),
                         nameOfHalf);

}  // namespace
}  // namespace talmira::test
