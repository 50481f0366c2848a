// Files on POSIX systems: opens with letter-case matching, transfers at an
// offset, and the one mapping of errno onto OsFault.
#include "platform/platform.h"
#include "platform/posix_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

namespace talmira {

namespace {

int realOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

}  // namespace

const PosixCalls realPosixCalls = {realOpen, ::pread,     ::pwrite,    ::read,
                                   ::write,  ::ftruncate, ::fdatasync, ::close};
PosixCalls posixCalls = realPosixCalls;

namespace {

OsFault faultOf(int error) {
  switch (error) {
    case ENOENT: return OsFault::fileNotFound;
    case ENOTDIR:
    case ELOOP: return OsFault::pathNotFound;
    case EACCES:
    case EPERM: return OsFault::accessRefused;
    case EROFS: return OsFault::writeProtected;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY: return OsFault::sharingViolation;
    case EISDIR: return OsFault::isDirectory;
    case EMFILE:
    case ENFILE: return OsFault::noFreeHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return OsFault::noRoom;
    case ENAMETOOLONG: return OsFault::nameTooLong;
    case EBADF: return OsFault::wrongAccess;
    case EIO: return OsFault::deviceIo;
    case ENXIO:
    case ENODEV: return OsFault::deviceUnavailable;
    case ENOMEDIUM: return OsFault::notReady;
    case EMEDIUMTYPE: return OsFault::mediaUnreadable;
    default: return OsFault::other;
  }
}

bool sameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// Finds the entry of `directory` that matches `name` ignoring ASCII case;
// of several, the first in byte order, so that the choice is repeatable.
bool findEntryIgnoringCase(const std::string& directory, const std::string& name,
                           std::string& entry) {
  DIR* listing = ::opendir(directory.empty() ? "/" : directory.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (const dirent* item = ::readdir(listing)) {
    if (!sameIgnoringCase(item->d_name, name.c_str())) continue;
    if (!found || std::strcmp(item->d_name, entry.c_str()) < 0) entry = item->d_name;
    found = true;
  }
  ::closedir(listing);
  return found;
}

// Spells `path` as it stands on disk: each component keeps its own spelling
// where an entry of that name exists, and takes the spelling of a matching
// entry otherwise. Tells whether only the last component is missing.
OsFault matchPath(const std::string& path, std::string& matched) {
  matched.clear();
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    bool last = end == path.size();
    std::string candidate = matched;
    candidate += '/';
    candidate += component;
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) == 0) {
      matched = candidate;
    } else if (errno != ENOENT) {
      return faultOf(errno);
    } else {
      std::string entry;
      if (!findEntryIgnoringCase(matched, component, entry)) {
        struct stat parent {};
        bool inDirectory = ::stat(matched.empty() ? "/" : matched.c_str(), &parent) == 0 &&
                           S_ISDIR(parent.st_mode);
        matched = candidate;
        return last && inDirectory ? OsFault::fileNotFound : OsFault::pathNotFound;
      }
      matched += "/" + entry;
    }
    start = end + 1;
  }
  return OsFault::none;
}

// Opens `path`, falling back to a letter-case match only when the exact
// spelling is not there, so the common case costs no directory listing.
// `opened` is the path as found.
int openMatching(const std::string& path, int flags, mode_t mode, OsFault& fault,
                 std::string& opened) {
  opened = path;
  int fd = posixCalls.open(path.c_str(), flags, mode);
  if (fd >= 0) return fd;
  int error = errno;
  if (error != ENOENT && error != ENOTDIR) {
    fault = faultOf(error);
    return -1;
  }
  std::string matched;
  OsFault missing = matchPath(path, matched);
  bool creating = (flags & O_CREAT) != 0;
  if (missing == OsFault::none || (creating && missing == OsFault::fileNotFound)) {
    if (matched != path) {
      fd = posixCalls.open(matched.c_str(), flags, mode);
      opened = matched;
      if (fd >= 0) return fd;
      error = errno;
    }
    fault = error == ENOENT && !creating          ? OsFault::fileNotFound
            : error == ENOENT || error == ENOTDIR ? OsFault::pathNotFound
                                                  : faultOf(error);
    return -1;
  }
  fault = missing;
  return -1;
}

OsFault syncDescriptor(int fd) {
  while (posixCalls.fdatasync(fd) != 0) {
    if (errno != EINTR) return faultOf(errno);
  }
  return OsFault::none;
}

// A new directory entry reaches the disk only with its directory: without
// this, a power cut could lose a message file that the index counts on.
OsFault syncDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  int fd = posixCalls.open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return faultOf(errno);
  OsFault fault = syncDescriptor(fd);
  posixCalls.close(fd);
  return fault;
}

const int openFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

OsFault openFile(const std::string& path, FileAccess access, OsFile& file) {
  int mode = access == FileAccess::readWrite   ? O_RDWR
             : access == FileAccess::writeOnly ? O_WRONLY
                                               : O_RDONLY;
  OsFault fault = OsFault::none;
  std::string opened;
  int fd = openMatching(path, mode | openFlags, 0, fault, opened);
  if (fd < 0) return fault;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    posixCalls.close(fd);
    return OsFault::isDirectory;
  }
  file.handle = fd;
  file.isDevice = !S_ISREG(info.st_mode);
  file.length = file.isDevice ? 0 : int64_t{info.st_size};
  return OsFault::none;
}

OsFault createEmptyFile(const std::string& path) {
  OsFault fault = OsFault::none;
  std::string created;
  int fd = openMatching(path, O_WRONLY | O_CREAT | openFlags, 0666, fault, created);
  if (fd < 0) return fault;
  posixCalls.close(fd);
  return syncDirectoryOf(created);
}

OsTransfer readFileAt(const OsFile& file, uint8_t* bytes, uint32_t count, int64_t offset) {
  OsTransfer transfer;
  while (transfer.done < count) {
    size_t wanted = count - transfer.done;
    ssize_t got = file.isDevice ? posixCalls.read(file.handle, bytes + transfer.done, wanted)
                                : posixCalls.pread(file.handle, bytes + transfer.done, wanted,
                                                   static_cast<off_t>(offset + transfer.done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      transfer.fault = faultOf(errno);
      break;
    }
    if (got == 0) break;
    transfer.done += static_cast<uint32_t>(got);
  }
  return transfer;
}

OsTransfer writeFileAt(const OsFile& file, const uint8_t* bytes, uint32_t count, int64_t offset) {
  OsTransfer transfer;
  while (transfer.done < count) {
    size_t wanted = count - transfer.done;
    ssize_t put = file.isDevice ? posixCalls.write(file.handle, bytes + transfer.done, wanted)
                                : posixCalls.pwrite(file.handle, bytes + transfer.done, wanted,
                                                    static_cast<off_t>(offset + transfer.done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      transfer.fault = put < 0 ? faultOf(errno) : OsFault::noRoom;
      break;
    }
    transfer.done += static_cast<uint32_t>(put);
  }
  return transfer;
}

OsFault truncateFile(const OsFile& file) {
  if (file.isDevice) return OsFault::none;
  while (posixCalls.ftruncate(file.handle, 0) != 0) {
    if (errno != EINTR) return faultOf(errno);
  }
  return OsFault::none;
}

OsFault flushFileToDisk(const OsFile& file) {
  return file.isDevice ? OsFault::none : syncDescriptor(file.handle);
}

OsFault closeFile(const OsFile& file) {
  // An interrupted close has released the descriptor all the same on Linux,
  // so it is never repeated.
  if (posixCalls.close(file.handle) != 0 && errno != EINTR) return faultOf(errno);
  return OsFault::none;
}

OsFault workingDirectory(std::string& path) {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) {
    return errno == ERANGE ? OsFault::nameTooLong : OsFault::pathNotFound;
  }
  path = buffer;
  return OsFault::none;
}

}  // namespace talmira
