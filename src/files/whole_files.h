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
// by another at the end fails as the file in use. A file system that keeps
// no locks fails it with `noLocksReason`: there the lock would keep no run
// out. The close gives it up.
OsFile takeLockFile(const std::string& path, const char* noLocksReason);

// A file to be put whole in the place of `path`.
struct WholeFileWrite {
  std::string path;
  std::string_view bytes;
};

// Writes each file's bytes whole to its `path`.new, forced to the disk, and only when every one
// of them is written renames them over their places, in the order given, flushing each one's
// directory: a reader, and a power cut, find each file old or new, whole, and a failure before
// the first rename leaves every file as it was. A leftover `path`.new of a run that was stopped
// is removed first. Each new file is given what a replace keeps of the old one (keepAccessOf:
// on POSIX its permission bits, its group and, where the run may, its owner) before its first
// byte; a file made for the first time has the mode that the umask leaves. On a failure every new
// file not yet renamed is removed again, and the failure names the file it arose on; files renamed
// before it stay, whole.
void replaceWholeFiles(std::span<const WholeFileWrite> files);

}  // namespace talmira
