#include "files/whole_files.h"

#include "base/run_failure.h"
#include "files/file_faults.h"
#include "files/file_locks.h"

#include <algorithm>
#include <cstdint>

namespace talmira {

namespace {

// Large enough that a transfer's system call costs nothing beside its bytes.
constexpr uint32_t chunkSize = 1u << 20;

// A device or a pipe in the place of a file kept whole is no such file: the null device named
// as a history must not be read as an empty one and then replaced by a file.
void refuseDevice(const std::string& path, const OsFile& file) {
  if (!file.isDevice) return;
  closeFile(file);
  raiseFailure(failureMessage(FileStep::transfer, OsFault::other), path, notRegularFile);
}

OsFault writeWhole(const OsFile& file, std::string_view bytes) {
  int64_t offset = 0;
  while (static_cast<size_t>(offset) < bytes.size()) {
    const auto count = static_cast<uint32_t>(
        std::min<size_t>(chunkSize, bytes.size() - static_cast<size_t>(offset)));
    const OsTransfer transfer =
        writeFileAt(file, reinterpret_cast<const uint8_t*>(bytes.data()) + offset, count, offset);
    if (transfer.fault != OsFault::none) return transfer.fault;
    offset += transfer.done;
  }
  return OsFault::none;
}

// Writes the file whole to its `path`.new, forced to the disk. `begun` counts the file once its
// new file is there, whatever the end, so that a failure removes it.
OsFault writeNewFile(const WholeFileWrite& write, size_t& begun) {
  const std::string next = write.path + ".new";
  OsFault fault = removePlainFile(next);
  if (fault != OsFault::none) return fault;
  OsFile file;
  fault = openPlainFile(next, PlainOpen::creating, file);
  if (fault != OsFault::none) return fault;
  ++begun;
  // Before any byte is written, so that no reader that the old file kept out may read the new.
  fault = keepAccessOf(write.path, file);
  if (fault == OsFault::none) fault = writeWhole(file, write.bytes);
  if (fault == OsFault::none) fault = flushFileToDisk(file);
  const OsFault closed = closeFile(file);
  return fault != OsFault::none ? fault : closed;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  OsFile file;
  OsFault fault = openPlainFile(path, PlainOpen::reading, file);
  if (fault == OsFault::fileNotFound) return false;
  if (fault != OsFault::none) raiseFileCallFailure(path, fault);
  refuseDevice(path, file);
  // Read to the end, whatever the length said at the open: another writer that takes no lock
  // may have made it longer. The first transfer asks for one byte past that length, straight
  // into the bytes.
  uint32_t wanted = static_cast<uint32_t>(std::clamp<int64_t>(file.length + 1, 1, chunkSize));
  for (;;) {
    const size_t had = bytes.size();
    bytes.resize(had + wanted);
    const OsTransfer transfer = readFileAt(file, reinterpret_cast<uint8_t*>(bytes.data()) + had,
                                           wanted, static_cast<int64_t>(had));
    if (transfer.fault != OsFault::none) {
      closeFile(file);
      raiseFileCallFailure(path, transfer.fault);
    }
    bytes.resize(had + transfer.done);
    if (transfer.done < wanted) break;
    wanted = chunkSize;
  }
  fault = closeFile(file);
  if (fault != OsFault::none) raiseFileCallFailure(path, fault);
  return true;
}

OsFile takeLockFile(const std::string& path, const char* noLocksReason) {
  OsFile lock;
  OsFault fault = openPlainFile(path, PlainOpen::lockKeeping, lock);
  if (fault != OsFault::none) raiseFileCallFailure(path, fault);
  fault = waitForKeptLock(lock, FileLock::exclusive);
  if (fault != OsFault::none) {
    closeFile(lock);
    if (fault == OsFault::locksUnsupported) {
      raiseFailure(failureMessage(FileStep::transfer, fault), path, noLocksReason);
    }
    raiseFileCallFailure(path, fault);
  }
  return lock;
}

void replaceWholeFiles(std::span<const WholeFileWrite> files) {
  size_t begun = 0;  // the new files that stand beside their places, whole or not
  size_t at = 0;
  OsFault fault = OsFault::none;
  for (; at < files.size(); ++at) {
    fault = writeNewFile(files[at], begun);
    if (fault != OsFault::none) break;
  }
  const bool renaming = fault == OsFault::none;
  if (renaming) {
    for (at = 0; at < files.size(); ++at) {
      fault = replaceFile(files[at].path + ".new", files[at].path);
      if (fault != OsFault::none) break;
    }
  }
  if (fault == OsFault::none) return;
  // Where the rename was made and only its directory's flush failed, the new file stands and its
  // new name is gone: removing that name again is no failure.
  for (size_t i = renaming ? at : 0; i < begun; ++i) removePlainFile(files[i].path + ".new");
  raiseFileCallFailure(renaming ? files[at].path : files[at].path + ".new", fault);
}

}  // namespace talmira
