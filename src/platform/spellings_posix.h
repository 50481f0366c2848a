// Where a name is spelled otherwise on disk: the letter-case lookup of the
// POSIX file half, and what one run learns of its directories.
#pragma once

#include "platform/platform.h"

#include <sys/types.h>

#include <string>

namespace talmira {

// Opens `path` (from systemPath) with open(2)'s flags and mode. Where no
// entry has the exact spelling of a component, the name is matched ignoring
// ASCII letter case, since the host's DOS tools leave names in capitals. The
// spellings are tried in this order:
//   1. the directory as this run found it on disk before, or else as asked,
//      with the name as given;
//   2. when that directory is new to the run and the open finds no file or no
//      directory, the directory as it is spelled on disk, with the name as
//      given;
//   3. when an existing file is opened and none has that name, the entry of
//      the directory that matches the name in another letter case (of
//      several, the first in byte order).
// A file that is created keeps the spelling given for its last component,
// and a directory that led to an open is remembered for the rest of the run.
// Gives the descriptor, or -1 with `fault` set; `directory` is the directory
// as it is spelled on disk, in which the file was opened or created.
int openMatching(const std::string& path, int flags, mode_t mode, OsFault& fault,
                 std::string& directory);

}  // namespace talmira
