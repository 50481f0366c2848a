// Files on POSIX systems: opens that find a name's spelling on disk,
// transfers at an offset, flushes, and what one run learns of its
// directories. Every call goes through the PosixCalls table.
#include "platform/directory_flush_posix.h"
#include "platform/names_posix.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <memory>

namespace talmira {

namespace {

const int openFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperCase(a[i]) != upperCase(b[i])) return false;
  }
  return true;
}

// A directory's entries, as one listing found them. A directory that may not
// be listed is remembered as refused.
struct Listing {
  std::string directory;
  bool refused = false;
  std::vector<std::string> names;
};

// A directory the run has opened files in: its path as the run asked for it,
// and as it is spelled on disk.
struct KnownDirectory {
  std::string asked;
  std::string onDisk;
};

// What the run has learnt of its directories. Names that are spelled exactly
// cost no listing, and a directory is listed at most once per run; a file
// that the run creates is opened by its own spelling, which no listing needs.
struct FileRun {
  std::vector<KnownDirectory> directories;
  std::vector<Listing> listings;
};
FileRun fileRun;

const KnownDirectory* knownDirectory(const std::string& asked) {
  for (const KnownDirectory& known : fileRun.directories) {
    if (known.asked == asked) return &known;
  }
  return nullptr;
}

void rememberDirectory(const std::string& asked, const std::string& onDisk) {
  if (knownDirectory(asked) == nullptr) fileRun.directories.push_back({asked, onDisk});
}

OsFault listDirectory(const std::string& directory, Listing& listing) {
  listing = {directory, false, {}};
  // Closed however the listing ends, a lack of memory for a name included.
  auto close = [](DIR* entries) { posixCalls.closedir(entries); };
  std::unique_ptr<DIR, decltype(close)> entries(posixCalls.opendir(directory.c_str()), close);
  if (entries == nullptr) {
    if (errno != EACCES && errno != EPERM) return faultOf(errno, PosixCall::listing);
    listing.refused = true;
    return OsFault::none;
  }
  errno = 0;
  while (const dirent* entry = posixCalls.readdir(entries.get())) {
    listing.names.emplace_back(entry->d_name);
  }
  return errno != 0 ? faultOf(errno, PosixCall::listing) : OsFault::none;
}

// The run's listing of a directory, made the first time it is asked for.
OsFault listingOf(const std::string& directory, Listing*& found) {
  for (Listing& listing : fileRun.listings) {
    if (listing.directory == directory) {
      found = &listing;
      return OsFault::none;
    }
  }
  Listing listing;
  OsFault fault = listDirectory(directory, listing);
  if (fault != OsFault::none) return fault;
  fileRun.listings.push_back(std::move(listing));
  found = &fileRun.listings.back();
  return OsFault::none;
}

std::string joined(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.size() > 1) path += '/';
  path += name;
  return path;
}

bool exists(const std::string& path) {
  struct stat info {};
  return posixCalls.lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that stands for `name` in another letter case: of
// several, the first in byte order, so that the choice is repeatable. In a
// directory that may not be listed, only the all-capitals spelling (the one
// DOS tools leave) can be tried.
OsFault otherSpelling(const std::string& directory, std::string_view name, std::string& entry,
                      bool& found) {
  found = false;
  Listing* listing = nullptr;
  OsFault fault = listingOf(directory, listing);
  if (fault != OsFault::none) return fault;
  if (listing->refused) {
    std::string capitals(name);
    for (char& c : capitals) c = upperCase(c);
    found = capitals != name && exists(joined(directory, capitals));
    if (found) entry = capitals;
    return OsFault::none;
  }
  for (const std::string& candidate : listing->names) {
    if (!sameIgnoringCase(candidate, name)) continue;
    if (!found || candidate < entry) entry = candidate;
    found = true;
  }
  return OsFault::none;
}

// Spells the directory `asked` as it stands on disk: each component keeps its
// own spelling where an entry of that name exists, and takes the spelling of
// a matching entry otherwise.
OsFault findDirectory(const std::string& asked, std::string& onDisk) {
  if (const KnownDirectory* known = knownDirectory(asked)) {
    onDisk = known->onDisk;
    return OsFault::none;
  }
  onDisk.assign(1, '/');
  size_t start = 1;
  while (start < asked.size()) {
    size_t end = asked.find('/', start);
    if (end == std::string::npos) end = asked.size();
    std::string_view component = std::string_view(asked).substr(start, end - start);
    std::string candidate = joined(onDisk, component);
    struct stat info {};
    if (posixCalls.lstat(candidate.c_str(), &info) == 0) {
      onDisk = candidate;
    } else if (errno != ENOENT) {
      return faultOf(errno, PosixCall::status);
    } else {
      std::string entry;
      bool found = false;
      OsFault fault = otherSpelling(onDisk, component, entry, found);
      if (fault != OsFault::none) return fault;
      if (!found) return OsFault::pathNotFound;
      onDisk = joined(onDisk, entry);
    }
    start = end + 1;
  }
  rememberDirectory(asked, onDisk);
  return OsFault::none;
}

void splitPath(const std::string& path, std::string& directory, std::string& name) {
  size_t slash = path.rfind('/');
  directory = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

// Opens `path` as it is spelled, or else as a matching entry is spelled; a
// file that is created gets the spelling given.
int openMatching(const std::string& path, int flags, mode_t mode, OsFault& fault,
                 std::string& opened) {
  bool creating = (flags & O_CREAT) != 0;
  PosixCall call = creating ? PosixCall::create : PosixCall::open;
  std::string asked, name;
  splitPath(path, asked, name);
  const KnownDirectory* known = knownDirectory(asked);
  std::string directory = known != nullptr ? known->onDisk : asked;
  opened = joined(directory, name);
  // The memory for remembering the directory is taken before the open, so
  // that no allocation can fail while a descriptor is held by nothing.
  KnownDirectory exact;
  if (known == nullptr) {
    exact = {asked, asked};
    fileRun.directories.reserve(fileRun.directories.size() + 1);
  }
  int fd = posixCalls.open(opened.c_str(), flags, mode);
  int error = errno;
  if (fd < 0 && (error == ENOENT || error == ENOTDIR) && known == nullptr) {
    // The directory may be spelled otherwise on disk.
    fault = findDirectory(asked, directory);
    if (fault != OsFault::none) return -1;
    if (directory != asked) {
      opened = joined(directory, name);
      fd = posixCalls.open(opened.c_str(), flags, mode);
      error = errno;
    }
  }
  // A directory found by another spelling was remembered when it was found.
  if (fd >= 0) {
    if (known == nullptr && directory == asked && knownDirectory(asked) == nullptr) {
      fileRun.directories.push_back(std::move(exact));
    }
    return fd;
  }
  if (error != ENOENT || creating) {
    fault = faultOf(error, call);
    return -1;
  }

  std::string entry;
  bool found = false;
  fault = otherSpelling(directory, name, entry, found);
  if (fault != OsFault::none) return -1;
  if (!found) {
    fault = OsFault::fileNotFound;
    return -1;
  }
  opened = joined(directory, entry);
  fd = posixCalls.open(opened.c_str(), flags, mode);
  if (fd < 0) fault = faultOf(errno, call);
  return fd;
}

OsFault syncDescriptor(int fd) {
  while (posixCalls.fdatasync(fd) != 0) {
    if (errno != EINTR) return faultOf(errno, PosixCall::transfer);
  }
  return OsFault::none;
}

// A new directory entry reaches the disk only with its directory: without
// this, a power cut could lose a message file that the index counts on.
OsFault syncDirectoryOf(const std::string& path) {
  std::string directory, name;
  splitPath(path, directory, name);
  return flushDirectory(directory);
}

}  // namespace

void startFileRun() {
  fileRun = {};
  forgetWorkingDirectory();
}

OsFault openFile(const std::string& path, FileAccess access, OsFile& file) {
  int mode = access == FileAccess::readWrite   ? O_RDWR
             : access == FileAccess::writeOnly ? O_WRONLY
                                               : O_RDONLY;
  OsFault fault = OsFault::none;
  std::string opened;
  int fd = openMatching(path, mode | openFlags, 0, fault, opened);
  if (fd < 0) return fault;
  struct stat info {};
  if (posixCalls.fstat(fd, &info) != 0) {
    fault = faultOf(errno, PosixCall::status);
    posixCalls.close(fd);
    return fault;
  }
  if (S_ISDIR(info.st_mode)) {
    posixCalls.close(fd);
    return OsFault::isDirectory;
  }
  file.handle = fd;
  file.isDevice = !S_ISREG(info.st_mode);
  file.length = file.isDevice ? 0 : static_cast<int64_t>(info.st_size);
  file.identity = {};
  if (!file.isDevice) {
    file.identity.volume = static_cast<uint64_t>(info.st_dev);
    file.identity.idLow = static_cast<uint64_t>(info.st_ino);
  }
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
