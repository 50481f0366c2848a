// A shorter wait for a lock that another holds, for the tests that hold one
// for good: 30 seconds of real waiting would be the whole test's time. The
// only way a test changes the wait.
#pragma once

#include "files/file_locks.h"

#include <chrono>

namespace talmira::test {

// Sets the wait for as long as the guard lives, and puts back the one it
// found when it goes, also when a failed assertion leaves the test early.
struct ShorterLockWait {
  explicit ShorterLockWait(std::chrono::milliseconds limit) : found(lockWaitLimit) {
    lockWaitLimit = limit;
  }
  ~ShorterLockWait() { lockWaitLimit = found; }
  ShorterLockWait(const ShorterLockWait&) = delete;
  ShorterLockWait& operator=(const ShorterLockWait&) = delete;

  std::chrono::milliseconds found;
};

}  // namespace talmira::test
