// A disk as the tests see it: the files and directories that a run starts
// from, and the journal of what a run did to them, with what of it has
// reached the disk. The in-memory file system keeps both; the power-cut
// image builder reads them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace talmira::test {

// Absolute '/'-separated paths; "/" is always a directory.
struct DiskImage {
  std::set<std::string> directories{"/"};
  std::map<std::string, std::string> files;  // path -> bytes
};

enum class JournalKind : uint8_t {
  create,          // a new, empty file got its name
  write,           // bytes written at an offset
  cut,             // the file cut to a length
  flushData,       // the file's bytes and length forced to the disk (not its name)
  flushDirectory,  // the directory's name changes (creations, renames, removals) forced to the disk
  rename,          // the file `path` given the name `newName` in one step, over any file there
  remove,          // the name `path` removed
};

struct JournalEntry {
  JournalKind kind = JournalKind::write;
  std::string path;    // the file by its name then; for flushDirectory, the directory
  int64_t offset = 0;  // write: where the bytes go; cut: the length the file is cut to
  std::string bytes;   // write: the bytes written
  uint32_t call = 0;   // the ordinal of the file call that made the entry, from 1
  // On the disk already: a later flush has covered it. A flush is on the
  // disk when it returns.
  bool durable = false;
  std::string newName{};  // rename: the name the file takes
};

// The directory that holds a path ("/" for "/name").
inline std::string parentDirectory(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Whether the entry creates, renames or removes a name.
inline bool changesAName(const JournalEntry& entry) {
  return entry.kind == JournalKind::create || entry.kind == JournalKind::rename ||
         entry.kind == JournalKind::remove;
}

// The directory whose flush makes a name change durable: a rename's is that of the new name,
// which the POSIX replace flushes.
inline std::string directoryOfChange(const JournalEntry& entry) {
  return parentDirectory(entry.kind == JournalKind::rename ? entry.newName : entry.path);
}

}  // namespace talmira::test
