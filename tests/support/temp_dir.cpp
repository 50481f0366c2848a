/*
 * Gives tests a private directory and simple file operations over POSIX calls. A TempDir creates
 * its directory when constructed and hands it to removeTree when destroyed. Most failures go
 * through failOn, which turns errno into an exception, so code that cleans up before calling it
 * has to preserve errno.
 */
#include "support/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace talmira::test {

namespace {

[[noreturn]] void failOn(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// The whole list is read and the stream closed before returning, so removeTree holds no directory
// open while it recurses and deletes.
std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) failOn("cannot list", directory);
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(stream);
  return names;
}

}  // namespace

TempDir::TempDir() {
  const char* variable = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR falls back to /tmp, which keeps the path absolute.
  std::string base = variable != nullptr && variable[0] == '/' ? variable : "/tmp";
  // Paths are compared as text in the tests: no "//" in them.
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string pattern = base + "/talmira-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) failOn("cannot create", pattern);
  path = pattern;
}

TempDir::~TempDir() {
  try {
    removeTree(path);
  } catch (const std::exception&) {
    // A destructor must not throw; a leftover directory in /tmp is harmless.
  }
}

std::string TempDir::at(const std::string& name) const { return path + "/" + name; }

void writeFileBytes(const std::string& path, const std::string& bytes) {
  // The mode counts only for a new file and is reduced by the umask; an existing file keeps its
  // own.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) failOn("cannot create", path);
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t done = write(fd, bytes.data() + written, bytes.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // close may overwrite errno, and failOn has to report the write's error.
      const int error = errno;
      close(fd);
      errno = error;
      failOn("cannot write", path);
    }
    written += static_cast<size_t>(done);
  }
  // Some write errors show up only at close.
  if (close(fd) < 0) failOn("cannot close", path);
}

std::string readFileBytes(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) failOn("cannot open", path);
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      failOn("cannot read", path);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return bytes;
}

bool fileExists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a dangling symbolic link exists here, while fileSize gives -1
  // for it.
  return lstat(path.c_str(), &status) == 0;
}

int64_t fileSize(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) < 0) return -1;
  return static_cast<int64_t>(status.st_size);
}

void makeDirectory(const std::string& path, mode_t mode) {
  if (mkdir(path.c_str(), mode) < 0) failOn("cannot create directory", path);
}

void changeMode(const std::string& path, mode_t mode) {
  // Unlike mkdir, chmod ignores the umask, so the mode is set exactly.
  if (chmod(path.c_str(), mode) < 0) failOn("cannot change the mode of", path);
}

void removeTree(const std::string& path) {
  struct stat status {};
  // With lstat a symbolic link is unlinked itself and the tree it points to stays untouched.
  if (lstat(path.c_str(), &status) < 0) {
    if (errno == ENOENT) return;
    failOn("cannot look at", path);
  }
  if (S_ISDIR(status.st_mode)) {
    // Listing and unlinking need read, write and search on the directory;
    // the files' own modes do not matter for unlinking them.
    if ((status.st_mode & S_IRWXU) != S_IRWXU) changeMode(path, (status.st_mode & 07777) | S_IRWXU);
    // rmdir takes only an empty directory, so the contents go first.
    for (const std::string& name : entriesOf(path)) removeTree(path + "/" + name);
    if (rmdir(path.c_str()) < 0) failOn("cannot remove", path);
  } else if (unlink(path.c_str()) < 0) {
    failOn("cannot remove", path);
  }
}

}  // namespace talmira::test
