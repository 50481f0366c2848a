#include "files/file_locks.h"

namespace talmira {

namespace {

// Short beside the limit, and long beside the few milliseconds that an
// append holds the lock, so that a waiting run costs the holder little.
constexpr std::chrono::milliseconds retryInterval{10};

}  // namespace

std::chrono::milliseconds lockWaitLimit = defaultLockWaitLimit;

OsFault waitForKeptLock(OsFile& file, FileLock lock) {
  OsFault fault = lockFile(file, lock);
  // The clock is read only when there is something to wait for.
  if (fault == OsFault::sharingViolation) {
    const int64_t deadline = monotonicMilliseconds() + lockWaitLimit.count();
    while (fault == OsFault::sharingViolation && monotonicMilliseconds() < deadline) {
      pauseFor(static_cast<uint32_t>(retryInterval.count()));
      fault = lockFile(file, lock);
    }
  }
  return fault;
}

OsFault waitForLock(OsFile& file, FileLock lock) {
  const OsFault fault = waitForKeptLock(file, lock);
  return fault == OsFault::locksUnsupported ? OsFault::none : fault;
}

}  // namespace talmira
