// Files that a tool reads and replaces whole, named as the system names them
// (platform.h's plain files): a history or a page that others read at any
// moment (a web server, a spreadsheet, the next run) and must never find
// half-written. Every failure raises a RunFailure that names the file and
// gives the system's reason; a device or a pipe in the place of such a file
// is refused ("Not a regular file").
#pragma once

#include "platform/platform.h"

#include <span>
#include <string>
#include <string_view>

namespace talmira {

// The file's bytes; false, and no bytes, when there is no such file.
bool readWholeFile(const std::string& path, std::string& bytes);

// Takes the lock file at `path` exclusively for this process, against every
// program that takes it the same way, creating it empty when it is missing;
// it is never removed, as a lock file that is removed while another waits on
// it would let two holders in. Waits as waitForLock waits; a lock still held
// by another at the end fails as the file in use. The close gives it up.
OsFile takeLockFile(const std::string& path);

// Writes the bytes whole to `path`.new, forces them to the disk, and renames
// that over `path`, whose directory is then flushed: a reader, and a power
// cut, find the old file or the new one, whole. A leftover `path`.new of a
// run that was stopped is removed first; on a failure the new file is
// removed again and `path` is left as it was. A `path` that is one of
// `excluded` (by a link or a hard link, say) is refused before anything is
// written.
void replaceWholeFile(const std::string& path, std::string_view bytes,
                      std::span<const FileIdentity> excluded = {});

}  // namespace talmira
