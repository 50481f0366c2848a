// Where a name is spelled otherwise on disk: the letter-case lookup of the
// POSIX file half, and what one run learns of its directories.
#pragma once

#include "platform/platform.h"

#include <sys/types.h>

#include <string>

namespace talmira {

// Opens `path` (from systemPath) with open(2)'s flags and mode, trying its
// spellings in the order of the rule atop spellings_posix.cpp. Gives the
// descriptor, or -1 with `fault` set; `directory` is the directory as it is
// spelled on disk, in which the file was opened or created.
int openMatching(const std::string& path, int flags, mode_t mode, OsFault& fault,
                 std::string& directory);

}  // namespace talmira
