// A file system in memory: the sibling of the platform's file half that a
// test links in place of the real one, so that a whole run touches no disk.
// It answers as the POSIX half does in the same situations (a missing file or
// directory, a directory in place of a file, a read-only file, a full disk,
// a lock that another handle holds), gives each file an identity of its own,
// matches names ignoring ASCII letter case where no entry has the exact
// spelling (the names themselves are made by the POSIX half's own code, over
// the working directory of this record), and keeps a journal of every write,
// cut, creation, rename, removal and flush with whether it has reached the
// disk: a data flush makes a file's bytes and length durable, never a name;
// only its directory's flush does, which a rename makes at once as the POSIX
// half does. Files named as the system names them (openPlainFile) are
// spelled exactly, with no links. A write through a handle whose file has
// lost its name reaches no disk and is not journaled.
//
// Its state is one plain record that tests set up and inspect directly.
#pragma once

#include "support/disk_image.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace talmira::test {

struct MemoryDirectory {
  bool listable = true;  // false: entries can be opened by name but not listed (mode 0300)
  bool writable = true;  // false: no file can be created in it
};

struct MemoryFile {
  std::string bytes;
  bool readOnly = false;
};

struct MemoryHandle {
  bool inUse = false;
  std::string path;
  MemoryFile* file = nullptr;  // the entry of `files`, which stays in place while it is open
  bool canRead = false;
  bool canWrite = false;
  // A lock this handle holds: its own, as an open file description's is on
  // POSIX, so another handle of the same file is another holder.
  bool locked = false;
  bool lockedExclusively = false;
};

struct MemoryFileSystem {
  std::map<std::string, MemoryDirectory> directories{{"/", {}}};
  std::map<std::string, MemoryFile> files;
  std::string workingDirectory = "/";
  int64_t capacity = -1;  // the bytes that all files may hold together; -1: no limit
  size_t handleLimit = 64;
  // Test switch: data flushes of files whose last component has this
  // spelling are answered as done but reach nothing and are not journaled.
  std::string flushesIgnoredFor;

  std::vector<MemoryHandle> handles;  // a handle is an index into this table
  // Files renamed over or removed while a handle held them: as on POSIX, the
  // handle still reaches its file.
  std::vector<std::map<std::string, MemoryFile>::node_type> unlinked;
  std::vector<JournalEntry> journal;
  uint32_t calls = 0;  // the file calls made since the disk was loaded
};

MemoryFileSystem& memoryFiles();

// Puts a disk in place, every file on it durable and writable: nothing
// open, the journal empty, the working directory "/", no limits or switches.
// A disk given as a temporary is moved in rather than copied.
void loadMemoryDisk(DiskImage disk);
// The files and directories as reads see them (durable or not).
DiskImage memoryDisk();

}  // namespace talmira::test
