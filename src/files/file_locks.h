// Waiting for a lock that another program holds for a moment: talmira holds
// the message index's while it appends, a few milliseconds.
#pragma once

#include "platform/platform.h"

#include <chrono>

namespace talmira {

// The longest wait: a lock held longer than any append takes is held by
// something that will not let go soon.
inline constexpr std::chrono::milliseconds defaultLockWaitLimit = std::chrono::seconds(30);
// The wait in force: the default, which only the tests shorten, through the
// scoped ShorterLockWait of their support (tests/support/lock_wait.h).
extern std::chrono::milliseconds lockWaitLimit;

// Takes the lock, trying again at short intervals while another holds it,
// for at most lockWaitLimit. Gives none once it is taken, and also where the
// file system keeps no locks, since there the file can only go on unlocked;
// sharingViolation when another still holds it at the end of the wait; any
// other refusal as the system gave it.
OsFault waitForLock(OsFile& file, FileLock lock);
// The same wait for a lock that must be kept: where the file system keeps
// none it gives locksUnsupported.
OsFault waitForKeptLock(OsFile& file, FileLock lock);

}  // namespace talmira
