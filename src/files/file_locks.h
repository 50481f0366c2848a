// Waiting for a lock that another program holds for a moment: talmira holds
// the message index's while it appends, a few milliseconds.
#pragma once

#include "platform/platform.h"

#include <cstdint>

namespace talmira {

// The longest wait, in milliseconds: a lock held longer than any append
// takes is held by something that will not let go soon. Tests set it shorter.
extern uint32_t lockWaitLimit;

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
