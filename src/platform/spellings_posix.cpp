// The letter-case lookup of names on POSIX, and what one run learns of its
// directories: how each one it opened a file in is spelled on disk, and the
// listing of each one it had to search, made at most once per run.
#include "platform/spellings_posix.h"
#include "base/ascii_case.h"
#include "platform/names_posix.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"

#include <fcntl.h>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

namespace talmira {

namespace {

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
    std::string capitals = upperCased(name);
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

}  // namespace

void startFileRun() {
  fileRun = {};
  forgetWorkingDirectory();
}

OsFault spellDirectoryOnDisk(const std::string& path, std::string& spelled) {
  std::string asked, name, directory;
  splitPath(path, asked, name);
  const OsFault fault = findDirectory(asked, directory);
  if (fault == OsFault::none) spelled = joined(directory, name);
  return fault;
}

int openMatching(const std::string& path, int flags, mode_t mode, OsFault& fault,
                 std::string& directory) {
  const bool creating = (flags & O_CREAT) != 0;
  const PosixCall call = creating ? PosixCall::create : PosixCall::open;
  std::string asked, name;
  splitPath(path, asked, name);

  // 1. The directory as the run knows it, or as asked.
  const KnownDirectory* known = knownDirectory(asked);
  directory = known != nullptr ? known->onDisk : asked;
  std::string opened = joined(directory, name);
  // The memory for remembering the directory is taken before the open, so
  // that no allocation can fail while a descriptor is held by nothing.
  KnownDirectory exact;
  if (known == nullptr) {
    exact = {asked, asked};
    fileRun.directories.reserve(fileRun.directories.size() + 1);
  }
  int fd = posixCalls.open(opened.c_str(), flags, mode);
  int error = errno;
  if (fd >= 0) {
    if (known == nullptr) fileRun.directories.push_back(std::move(exact));
    return fd;
  }

  // 2. A new directory as it is spelled on disk, which findDirectory remembers.
  if (known == nullptr && (error == ENOENT || error == ENOTDIR)) {
    fault = findDirectory(asked, directory);
    if (fault != OsFault::none) return -1;
    if (directory != asked) {
      opened = joined(directory, name);
      fd = posixCalls.open(opened.c_str(), flags, mode);
      if (fd >= 0) return fd;
      error = errno;
    }
  }
  if (error != ENOENT || creating) {
    fault = faultOf(error, call);
    return -1;
  }

  // 3. The name in another letter case.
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

}  // namespace talmira
