// The files that one run of talmira-standings writes or locks, and the checks that keep them
// apart from one another and from the game's files before anything is written: two of them that
// are one file would let one write destroy the other (a page written over the history, the
// history's new file removed as the page's leftover), and a game file written over would lose
// the game's data or its undelivered messages.
#pragma once

#include "hostdata/data_directory.h"
#include "hostdata/host_readers.h"

#include <cstddef>
#include <string>

namespace talmira::tools {

// The files of a run, by role; a role that the run does not use has no path.
enum class RunFile : std::size_t { history, historyNew, lock, page, pageNew, feed, feedNew, count };

struct RunFiles {
  std::string paths[static_cast<std::size_t>(RunFile::count)];
};

// The role's path, "" for none.
std::string& pathOf(RunFiles& files, RunFile role);
const std::string& pathOf(const RunFiles& files, RunFile role);

// When two of the files are one by their names, how the command line is wrong; "" when none is.
std::string sameNamedFiles(const RunFiles& files);

// What makes one of the files unsafe to write, "" when none is: a history, a page or a feed that
// is not a regular file nor a link that leads to one or to nothing, a lock file that is not a
// regular file, two of the files that are one file by a link or a hard link, and a history, a
// page or a feed that is one of the game's files in `directory`: the five host files that were read
// (`read`), talmira's log and the two message files, by identity where they are there and by name
// in any letter case where they are not. A file call that fails on the way raises its RunFailure.
std::string unsafeFile(const RunFiles& files, const DataDirectory& directory,
                       const HostFiles& read);

}  // namespace talmira::tools
