// The file half of the platform in memory, answering as the POSIX half does.
#include "support/memory_files.h"

#include "base/ascii_case.h"
#include "platform/names_posix.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

namespace talmira {

namespace {

using test::JournalEntry;
using test::JournalKind;
using test::memoryFiles;
using test::MemoryFileSystem;

std::string lastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string joined(const std::string& directory, const std::string& name) {
  return (directory == "/" ? "" : directory) + "/" + name;
}

// The entry of `directory` that matches `name` ignoring ASCII case; of
// several, the first in byte order. A directory that cannot be listed is
// searched only for the all-capitals spelling, which DOS tools leave.
bool findIgnoringCase(const MemoryFileSystem& fs, const std::string& directory,
                      const std::string& name, std::string& found) {
  if (!fs.directories.at(directory).listable) {
    found = joined(directory, upperCased(name));
    return fs.files.count(found) != 0 || fs.directories.count(found) != 0;
  }
  bool matched = false;
  auto consider = [&](const std::string& path) {
    if (test::parentDirectory(path) != directory || path == "/") return;
    if (!sameIgnoringCase(lastComponent(path), name)) return;
    if (!matched || path < found) found = path;
    matched = true;
  };
  for (const auto& [path, file] : fs.files) consider(path);
  for (const auto& [path, entry] : fs.directories) consider(path);
  return matched;
}

struct Resolved {
  OsFault fault = OsFault::none;
  std::string path;  // as found; for fileNotFound, the last component as given
  bool isDirectory = false;
};

// Spells the path as it stands: each component keeps its own spelling where
// an entry has it, and takes the spelling of a matching entry otherwise.
Resolved resolve(const MemoryFileSystem& fs, const std::string& path) {
  Resolved resolved{OsFault::none, "/", true};
  size_t start = 1;
  while (start < path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string name = path.substr(start, end - start);
    bool last = end == path.size();
    start = end + 1;
    if (name.empty()) continue;
    if (!resolved.isDirectory) return {OsFault::pathNotFound, path, false};
    std::string candidate = joined(resolved.path, name);
    if (fs.files.count(candidate) == 0 && fs.directories.count(candidate) == 0 &&
        !findIgnoringCase(fs, resolved.path, name, candidate)) {
      return {last ? OsFault::fileNotFound : OsFault::pathNotFound, joined(resolved.path, name),
              false};
    }
    resolved.path = candidate;
    resolved.isDirectory = fs.directories.count(candidate) != 0;
  }
  return resolved;
}

void record(JournalKind kind, const std::string& path, int64_t offset, std::string bytes) {
  MemoryFileSystem& fs = memoryFiles();
  fs.journal.push_back({kind, path, offset, std::move(bytes), fs.calls, false});
}

void recordFlush(JournalKind kind, const std::string& path) {
  MemoryFileSystem& fs = memoryFiles();
  if (kind == JournalKind::flushDirectory) {
    for (JournalEntry& entry : fs.journal) {
      if (test::changesAName(entry) && test::directoryOfChange(entry) == path) entry.durable = true;
    }
  } else {
    // The file's writes and cuts under each name it has had, back to its creation.
    std::string name = path;
    for (auto entry = fs.journal.rbegin(); entry != fs.journal.rend(); ++entry) {
      if (entry->kind == JournalKind::rename && entry->newName == name) {
        name = entry->path;
      } else if (test::changesAName(*entry) && entry->path == name) {
        break;
      } else if ((entry->kind == JournalKind::write || entry->kind == JournalKind::cut) &&
                 entry->path == name) {
        entry->durable = true;
      }
    }
  }
  fs.journal.push_back({kind, path, 0, "", fs.calls, true});
}

// A name changes: the handles of the file it named reach a file without a name, whose writes
// reach no disk and are not journaled; with `to`, those of the file at `from` follow it there.
void renameHandles(const std::string& from, const std::string& to) {
  for (test::MemoryHandle& handle : memoryFiles().handles) {
    if (!handle.inUse) continue;
    if (handle.path == to || (to.empty() && handle.path == from)) {
      handle.path.clear();
    } else if (handle.path == from) {
      handle.path = to;
    }
  }
}

test::MemoryHandle* handleOf(const OsFile& file) {
  MemoryFileSystem& fs = memoryFiles();
  if (file.handle < 0 || static_cast<size_t>(file.handle) >= fs.handles.size()) return nullptr;
  test::MemoryHandle& handle = fs.handles[static_cast<size_t>(file.handle)];
  return handle.inUse ? &handle : nullptr;
}

// A path as the system names it: absolute, or under the working directory.
std::string plainPath(const MemoryFileSystem& fs, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : joined(fs.workingDirectory, path);
}

int64_t bytesHeld(const MemoryFileSystem& fs) {
  return std::accumulate(fs.files.begin(), fs.files.end(), int64_t{0},
                         [](int64_t sum, const auto& file) {
                           return sum + static_cast<int64_t>(file.second.bytes.size());
                         });
}

// getcwd over the table: the working directory, unless it is gone or longer
// than the buffer.
char* workingDirectoryOf(char* buffer, size_t size) {
  const MemoryFileSystem& fs = memoryFiles();
  if (fs.directories.count(fs.workingDirectory) == 0) {
    errno = ENOENT;
    return nullptr;
  }
  if (fs.workingDirectory.size() >= size) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, fs.workingDirectory.c_str(), fs.workingDirectory.size() + 1);
  return buffer;
}

}  // namespace

// A run starts: the real naming half (names_posix.cpp) forgets the working
// directory and asks it again of this table, whose getcwd alone it calls;
// every other call of the table is left empty, as no call may reach a disk.
void startFileRun() {
  posixCalls = {};
  posixCalls.getcwd = workingDirectoryOf;
  forgetWorkingDirectory();
}

OsFault openFile(const std::string& path, FileAccess access, OsFile& file) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  Resolved found = resolve(fs, path);
  if (found.fault != OsFault::none) return found.fault;
  if (found.isDirectory) return OsFault::isDirectory;
  test::MemoryFile& stored = fs.files.at(found.path);
  if (stored.readOnly && access != FileAccess::readOnly) return OsFault::accessRefused;
  auto free = std::find_if(fs.handles.begin(), fs.handles.end(),
                           [](const test::MemoryHandle& h) { return !h.inUse; });
  if (free == fs.handles.end()) {
    if (fs.handles.size() >= fs.handleLimit) return OsFault::noFreeHandle;
    free = fs.handles.insert(fs.handles.end(), test::MemoryHandle{});
  }
  *free = {true, found.path, &stored, access != FileAccess::writeOnly,
           access != FileAccess::readOnly};
  // A fresh record, as the systems give: nothing of a file this one held before stays.
  file = OsFile{};
  file.handle = static_cast<OsHandle>(free - fs.handles.begin());
  file.length = static_cast<int64_t>(stored.bytes.size());
  // A file's entry stays in place for as long as the file exists, so its
  // address names it as an inode number does; hard links are not modelled.
  file.identity = {0, reinterpret_cast<uintptr_t>(&stored), 0};
  return OsFault::none;
}

OsFault spellDirectoryOnDisk(const std::string& path, std::string& spelled) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  Resolved directory = resolve(fs, test::parentDirectory(path));
  if (directory.fault != OsFault::none) return OsFault::pathNotFound;
  spelled = joined(directory.path, lastComponent(path));
  return OsFault::none;
}

OsFault createEmptyFile(const std::string& path) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  Resolved found = resolve(fs, path);
  if (found.fault == OsFault::none) {
    if (found.isDirectory) return OsFault::isDirectory;
    if (fs.files.at(found.path).readOnly) return OsFault::accessRefused;
  } else if (found.fault != OsFault::fileNotFound) {
    return found.fault;
  } else {
    if (!fs.directories.at(test::parentDirectory(found.path)).writable) {
      return OsFault::accessRefused;
    }
    fs.files[found.path] = {};
    record(JournalKind::create, found.path, 0, "");
  }
  // As on POSIX: the directory is flushed so that the name survives a power
  // cut, except where it cannot even be opened (one that cannot be listed).
  std::string directory = test::parentDirectory(found.path);
  if (fs.directories.at(directory).listable) recordFlush(JournalKind::flushDirectory, directory);
  return OsFault::none;
}

OsTransfer readFileAt(const OsFile& file, uint8_t* bytes, uint32_t count, int64_t offset) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  test::MemoryHandle* handle = handleOf(file);
  if (handle == nullptr || !handle->canRead) return {0, OsFault::wrongAccess};
  if (offset < 0) return {0, OsFault::other};
  const std::string& stored = handle->file->bytes;
  auto at = static_cast<size_t>(offset);
  size_t done = at < stored.size() ? std::min<size_t>(count, stored.size() - at) : 0;
  if (done > 0) std::memcpy(bytes, stored.data() + at, done);
  return {static_cast<uint32_t>(done), OsFault::none};
}

OsTransfer writeFileAt(const OsFile& file, const uint8_t* bytes, uint32_t count, int64_t offset) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  test::MemoryHandle* handle = handleOf(file);
  if (handle == nullptr || !handle->canWrite) return {0, OsFault::wrongAccess};
  if (offset < 0) return {0, OsFault::other};
  std::string& stored = handle->file->bytes;
  // A full disk takes what fits of the write, then refuses the rest.
  int64_t done = count;
  if (fs.capacity >= 0) {
    auto size = static_cast<int64_t>(stored.size());
    int64_t largest = std::max(size, fs.capacity - bytesHeld(fs) + size);
    done = std::clamp<int64_t>(largest - offset, 0, count);
  }
  if (done > 0) {
    std::string written(reinterpret_cast<const char*>(bytes), static_cast<size_t>(done));
    auto at = static_cast<size_t>(offset);
    if (stored.size() < at + written.size()) stored.resize(at + written.size(), '\0');
    stored.replace(at, written.size(), written);
    if (!handle->path.empty()) record(JournalKind::write, handle->path, offset, std::move(written));
  }
  return {static_cast<uint32_t>(done), done < count ? OsFault::noRoom : OsFault::none};
}

OsFault truncateFile(const OsFile& file) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  test::MemoryHandle* handle = handleOf(file);
  if (handle == nullptr) return OsFault::wrongAccess;
  // Linux refuses to cut a file that the descriptor may not write (EINVAL).
  if (!handle->canWrite) return OsFault::other;
  handle->file->bytes.clear();
  if (!handle->path.empty()) record(JournalKind::cut, handle->path, 0, "");
  return OsFault::none;
}

OsFault flushFileToDisk(const OsFile& file) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  test::MemoryHandle* handle = handleOf(file);
  if (handle == nullptr) return OsFault::wrongAccess;
  if (handle->path.empty()) return OsFault::none;
  if (!fs.flushesIgnoredFor.empty() && lastComponent(handle->path) == fs.flushesIgnoredFor) {
    return OsFault::none;
  }
  recordFlush(JournalKind::flushData, handle->path);
  return OsFault::none;
}

OsFault lockFile(OsFile& file, FileLock lock) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  test::MemoryHandle* handle = handleOf(file);
  bool exclusive = lock == FileLock::exclusive;
  // Linux locks for writing only what the descriptor may write, and for
  // reading only what it may read (EBADF).
  if (handle == nullptr || !(exclusive ? handle->canWrite : handle->canRead)) {
    return OsFault::wrongAccess;
  }
  for (const test::MemoryHandle& other : fs.handles) {
    if (&other == handle || !other.inUse || !other.locked || other.file != handle->file) continue;
    if (exclusive || other.lockedExclusively) return OsFault::sharingViolation;
  }
  handle->locked = true;
  handle->lockedExclusively = exclusive;
  file.locked = true;
  file.length = static_cast<int64_t>(handle->file->bytes.size());
  return OsFault::none;
}

OsFault closeFile(const OsFile& file) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  test::MemoryHandle* handle = handleOf(file);
  if (handle == nullptr) return OsFault::wrongAccess;
  *handle = {};
  return OsFault::none;
}

OsFault openPlainFile(const std::string& path, PlainOpen how, OsFile& file) {
  MemoryFileSystem& fs = memoryFiles();
  const std::string exact = plainPath(fs, path);
  if (fs.directories.count(exact) != 0) {
    ++fs.calls;
    return how == PlainOpen::creating ? OsFault::sharingViolation : OsFault::isDirectory;
  }
  const bool present = fs.files.count(exact) != 0;
  if (how == PlainOpen::creating && present) {
    ++fs.calls;
    return OsFault::sharingViolation;
  }
  if (!present) {
    ++fs.calls;
    const auto parent = fs.directories.find(test::parentDirectory(exact));
    if (parent == fs.directories.end()) return OsFault::pathNotFound;
    if (how == PlainOpen::reading) return OsFault::fileNotFound;
    if (!parent->second.writable) return OsFault::accessRefused;
    fs.files[exact] = {};
    record(JournalKind::create, exact, 0, "");
  }
  return openFile(exact,
                  how == PlainOpen::reading    ? FileAccess::readOnly
                  : how == PlainOpen::creating ? FileAccess::writeOnly
                                               : FileAccess::readWrite,
                  file);
}

OsFault replaceFile(const std::string& from, const std::string& to) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  const std::string source = plainPath(fs, from);
  const std::string target = plainPath(fs, to);
  if (fs.files.count(source) == 0) return OsFault::pathNotFound;
  if (fs.directories.count(target) != 0) return OsFault::isDirectory;
  const auto parent = fs.directories.find(test::parentDirectory(target));
  if (parent == fs.directories.end()) return OsFault::pathNotFound;
  if (!parent->second.writable) return OsFault::accessRefused;
  if (source == target) return OsFault::none;
  if (fs.files.count(target) != 0) fs.unlinked.push_back(fs.files.extract(target));
  auto moved = fs.files.extract(source);
  moved.key() = target;
  fs.files.insert(std::move(moved));
  renameHandles(source, target);
  fs.journal.push_back({JournalKind::rename, source, 0, "", fs.calls, false, target});
  // As on POSIX: the directory is flushed, except where it cannot even be opened.
  if (parent->second.listable) recordFlush(JournalKind::flushDirectory, parent->first);
  return OsFault::none;
}

// A read-only file is all the access that this disk models.
OsFault keepAccessOf(const std::string& old, const OsFile& fresh) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  const auto found = fs.files.find(plainPath(fs, old));
  test::MemoryHandle* handle = handleOf(fresh);
  if (handle == nullptr) return OsFault::wrongAccess;
  // As fchmod does, this leaves the handle's own access as it was opened.
  if (found != fs.files.end()) handle->file->readOnly = found->second.readOnly;
  return OsFault::none;
}

OsFault removePlainFile(const std::string& path) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  const std::string exact = plainPath(fs, path);
  if (fs.directories.count(exact) != 0) return OsFault::isDirectory;
  if (fs.files.count(exact) == 0) return OsFault::none;
  if (!fs.directories.at(test::parentDirectory(exact)).writable) return OsFault::accessRefused;
  fs.unlinked.push_back(fs.files.extract(exact));
  renameHandles(exact, "");
  record(JournalKind::remove, exact, 0, "");
  return OsFault::none;
}

OsFault examinePlainFile(const std::string& path, PlainFacts& facts) {
  MemoryFileSystem& fs = memoryFiles();
  ++fs.calls;
  const std::string exact = plainPath(fs, path);
  facts = {};
  if (fs.directories.count(exact) != 0) {
    facts.kind = PlainKind::other;
  } else if (const auto found = fs.files.find(exact); found != fs.files.end()) {
    facts.kind = PlainKind::regular;
    facts.identity = {0, reinterpret_cast<uintptr_t>(&found->second), 0};
  }
  return OsFault::none;
}

}  // namespace talmira

namespace talmira::test {

MemoryFileSystem& memoryFiles() {
  static MemoryFileSystem fs;
  return fs;
}

void loadMemoryDisk(DiskImage disk) {
  MemoryFileSystem& fs = memoryFiles();
  fs = MemoryFileSystem{};
  // A whole job journals some two hundred entries: made room for at once.
  fs.journal.reserve(512);
  for (const std::string& directory : disk.directories) fs.directories[directory] = {};
  for (auto& [path, bytes] : disk.files) fs.files[path] = {std::move(bytes), false};
}

DiskImage memoryDisk() {
  const MemoryFileSystem& fs = memoryFiles();
  DiskImage disk;
  for (const auto& [path, directory] : fs.directories) disk.directories.insert(path);
  for (const auto& [path, file] : fs.files) disk.files[path] = file.bytes;
  return disk;
}

}  // namespace talmira::test
