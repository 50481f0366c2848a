// What the POSIX files share with the other POSIX halves of the platform.
#pragma once

#include "platform/platform.h"

namespace talmira {

// The OsFile of a descriptor just opened: its kind, its length and its identity, and nothing of
// what `file` held before. A directory is no file (isDirectory), and a descriptor whose status
// cannot be had gives that fault; on a fault the descriptor is closed.
OsFault fileOfDescriptor(int fd, OsFile& file);

}  // namespace talmira
