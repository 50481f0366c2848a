// Files on POSIX systems, by descriptor: opens (their names found on disk by
// spellings_posix.cpp), the OsFile of a descriptor, transfers at an offset,
// truncation, flushes, locks and closes. Every call goes through the
// PosixCalls table.
#include "platform/files_posix.h"
#include "platform/directory_flush_posix.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/spellings_posix.h"

#include <fcntl.h>
#include <cerrno>
#include <string>

namespace talmira {

namespace {

const int openFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

OsFault syncDescriptor(int fd) {
  while (posixCalls.fdatasync(fd) != 0) {
    if (errno != EINTR) return faultOf(errno, PosixCall::transfer);
  }
  return OsFault::none;
}

}  // namespace

OsFault openFile(const std::string& path, FileAccess access, OsFile& file) {
  int mode = access == FileAccess::readWrite   ? O_RDWR
             : access == FileAccess::writeOnly ? O_WRONLY
                                               : O_RDONLY;
  OsFault fault = OsFault::none;
  std::string directory;
  int fd = openMatching(path, mode | openFlags, 0, fault, directory);
  if (fd < 0) return fault;
  return fileOfDescriptor(fd, file);
}

OsFault fileOfDescriptor(int fd, OsFile& file) {
  struct stat info {};
  if (posixCalls.fstat(fd, &info) != 0) {
    const OsFault fault = faultOf(errno, PosixCall::status);
    posixCalls.close(fd);
    return fault;
  }
  if (S_ISDIR(info.st_mode)) {
    posixCalls.close(fd);
    return OsFault::isDirectory;
  }
  OsFile opened;
  opened.handle = fd;
  opened.isDevice = !S_ISREG(info.st_mode);
  if (!opened.isDevice) {
    opened.length = static_cast<int64_t>(info.st_size);
    opened.identity.volume = static_cast<uint64_t>(info.st_dev);
    opened.identity.idLow = static_cast<uint64_t>(info.st_ino);
  }
  file = opened;
  return OsFault::none;
}

OsFault createEmptyFile(const std::string& path) {
  OsFault fault = OsFault::none;
  std::string directory;
  int fd = openMatching(path, O_WRONLY | O_CREAT | openFlags, 0666, fault, directory);
  if (fd < 0) return fault;
  posixCalls.close(fd);
  // A new directory entry reaches the disk only with its directory: without
  // this, a power cut could lose a message file that the index counts on.
  return flushDirectory(directory);
}

OsTransfer readFileAt(const OsFile& file, uint8_t* bytes, uint32_t count, int64_t offset) {
  auto fd = static_cast<int>(file.handle);
  OsTransfer transfer;
  while (transfer.done < count) {
    size_t wanted = count - transfer.done;
    ssize_t got = file.isDevice ? posixCalls.read(fd, bytes + transfer.done, wanted)
                                : posixCalls.pread(fd, bytes + transfer.done, wanted,
                                                   static_cast<off_t>(offset + transfer.done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      transfer.fault = faultOf(errno, PosixCall::transfer);
      break;
    }
    if (got == 0) break;
    transfer.done += static_cast<uint32_t>(got);
  }
  return transfer;
}

OsTransfer writeFileAt(const OsFile& file, const uint8_t* bytes, uint32_t count, int64_t offset) {
  auto fd = static_cast<int>(file.handle);
  OsTransfer transfer;
  while (transfer.done < count) {
    size_t wanted = count - transfer.done;
    ssize_t put = file.isDevice ? posixCalls.write(fd, bytes + transfer.done, wanted)
                                : posixCalls.pwrite(fd, bytes + transfer.done, wanted,
                                                    static_cast<off_t>(offset + transfer.done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      transfer.fault = put < 0 ? faultOf(errno, PosixCall::transfer) : OsFault::noRoom;
      break;
    }
    transfer.done += static_cast<uint32_t>(put);
  }
  return transfer;
}

OsFault truncateFile(const OsFile& file) {
  if (file.isDevice) return OsFault::none;
  while (posixCalls.ftruncate(static_cast<int>(file.handle), 0) != 0) {
    if (errno != EINTR) return faultOf(errno, PosixCall::transfer);
  }
  return OsFault::none;
}

OsFault flushFileToDisk(const OsFile& file) {
  return file.isDevice ? OsFault::none : syncDescriptor(static_cast<int>(file.handle));
}

// The lock of an open file description, not of the process: a second open
// of the file, in this process too, is another holder, and the lock goes
// with this open's close alone, not with the close of any other descriptor
// of the file.
OsFault lockFile(OsFile& file, FileLock lock) {
  struct flock whole {};
  whole.l_type = lock == FileLock::exclusive ? F_WRLCK : F_RDLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;  // to the end, however far the file grows
  auto fd = static_cast<int>(file.handle);
  while (posixCalls.fcntl(fd, F_OFD_SETLK, &whole) != 0) {
    if (errno != EINTR) return faultOf(errno, PosixCall::lock);
  }
  file.locked = true;
  if (file.isDevice) return OsFault::none;
  // Another locker may have changed the file between the open and the lock.
  struct stat info {};
  if (posixCalls.fstat(fd, &info) != 0) return faultOf(errno, PosixCall::status);
  file.length = static_cast<int64_t>(info.st_size);
  return OsFault::none;
}

OsFault closeFile(const OsFile& file) {
  // An interrupted close has released the descriptor all the same on Linux,
  // so it is never repeated.
  if (posixCalls.close(static_cast<int>(file.handle)) != 0 && errno != EINTR) {
    return faultOf(errno, PosixCall::transfer);
  }
  return OsFault::none;
}

}  // namespace talmira
