// The fuzzed job's data directory on real files: made at start-up in
// /dev/shm when there is one, so that fdatasync costs nothing, with
// standard output on /dev/null.
#include "fuzz_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace talmira::fuzz {

namespace {

std::string directory;

std::string pathOf(const char* name) { return directory + "/" + name; }

}  // namespace

std::string makeDataDirectory() {
  std::string base = "/tmp";
  struct stat shm {};
  if (::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0) {
    base = "/dev/shm";
  } else if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
    base = tmp;
  }
  std::string pattern = base + "/talmira-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return "";
  directory = pattern;
  int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  bool quiet = devNull >= 0 && ::dup2(devNull, STDOUT_FILENO) == STDOUT_FILENO;
  if (devNull >= 0) ::close(devNull);
  return quiet ? directory : "";
}

bool emptyDataDirectory() {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return false;
  bool removed = true;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    removed = ::unlinkat(::dirfd(listing), entry->d_name, 0) == 0 && removed;
  }
  ::closedir(listing);
  return removed;
}

void discardDataDirectory() {
  if (directory.empty()) return;
  emptyDataDirectory();
  ::rmdir(directory.c_str());
}

bool putDataFile(const char* name, const Bytes& bytes) {
  int fd = ::open(pathOf(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

// In blocks, never the whole limit at once: a damaged index may have sent a
// write far out into a sparse file.
bool getDataFile(const char* name, uint64_t offset, size_t limit, Bytes& bytes) {
  bytes.clear();
  int fd = ::open(pathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  uint8_t block[65536];
  bool read = true;
  while (bytes.size() < limit) {
    ssize_t got = ::pread(fd, block, std::min(sizeof block, limit - bytes.size()),
                          static_cast<off_t>(offset + bytes.size()));
    if (got <= 0) {
      read = got == 0;
      break;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  ::close(fd);
  return read;
}

}  // namespace talmira::fuzz
