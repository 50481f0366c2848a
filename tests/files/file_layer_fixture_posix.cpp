// The file layer's fixture on the POSIX half: a temporary directory, with
// faults put into the system calls beneath the file layer.
#include "file_layer_fixture.h"
#include "injected_faults.h"
#include "platform/posix_calls.h"
#include "support/job_runner.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace talmira::test {

namespace {

InjectedFault armed;
int counts[7];
std::string refusedSuffix;
std::unique_ptr<TempDir> testDirectory;
std::filesystem::path savedWorkingDirectory;

bool failsNow(CallKind kind) {
  int made = ++counts[static_cast<int>(kind)];
  if (armed.nth == 0 || armed.kind != kind) return false;
  if (made == armed.nth || (armed.persistent && made > armed.nth)) {
    errno = armed.error;
    return true;
  }
  return false;
}

bool endsWith(const char* path, const std::string& suffix) {
  std::string text = path;
  return !suffix.empty() && text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int faultyOpen(const char* path, int flags, mode_t mode) {
  if (failsNow(CallKind::open)) return -1;
  if ((flags & O_ACCMODE) != O_RDONLY && endsWith(path, refusedSuffix)) {
    errno = EACCES;
    return -1;
  }
  return realPosixCalls.open(path, flags, mode);
}
ssize_t faultyPread(int fd, void* bytes, size_t count, off_t offset) {
  return failsNow(CallKind::pread) ? -1 : realPosixCalls.pread(fd, bytes, count, offset);
}
ssize_t faultyPwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return failsNow(CallKind::pwrite) ? -1 : realPosixCalls.pwrite(fd, bytes, count, offset);
}
ssize_t faultyRead(int fd, void* bytes, size_t count) {
  return failsNow(CallKind::pread) ? -1 : realPosixCalls.read(fd, bytes, count);
}
ssize_t faultyWrite(int fd, const void* bytes, size_t count) {
  return failsNow(CallKind::pwrite) ? -1 : realPosixCalls.write(fd, bytes, count);
}
int faultyFtruncate(int fd, off_t length) {
  return failsNow(CallKind::ftruncate) ? -1 : realPosixCalls.ftruncate(fd, length);
}
int faultyFdatasync(int fd) {
  return failsNow(CallKind::fdatasync) ? -1 : realPosixCalls.fdatasync(fd);
}
int faultyFcntl(int fd, int command, struct flock* lock) {
  return failsNow(CallKind::lock) ? -1 : realPosixCalls.fcntl(fd, command, lock);
}
int faultyClose(int fd) {
  if (failsNow(CallKind::close)) {
    // The descriptor is released all the same, as Linux does.
    realPosixCalls.close(fd);
    return -1;
  }
  return realPosixCalls.close(fd);
}

}  // namespace

const char* linkedFileHalf() { return "posix"; }

std::string nameOfHalf(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

void injectFault(const InjectedFault& fault) {
  armed = fault;
  for (int& count : counts) count = 0;
}
int callsMade(CallKind kind) { return counts[static_cast<int>(kind)]; }

void FileLayerTest::SetUp() {
  testDirectory = std::make_unique<TempDir>();
  armed = {};
  refusedSuffix.clear();
  for (int& count : counts) count = 0;
  posixCalls = realPosixCalls;
  posixCalls.open = faultyOpen;
  posixCalls.close = faultyClose;
  posixCalls.pread = faultyPread;
  posixCalls.pwrite = faultyPwrite;
  posixCalls.read = faultyRead;
  posixCalls.write = faultyWrite;
  posixCalls.ftruncate = faultyFtruncate;
  posixCalls.fdatasync = faultyFdatasync;
  posixCalls.fcntl = faultyFcntl;
  startFileRun();
}

void FileLayerTest::startCase() {
  closeAllFiles();
  startFileRun();
  injectFault({});
  refusedSuffix.clear();
  for (const auto& entry : std::filesystem::directory_iterator(testDirectory->path)) {
    std::filesystem::remove_all(entry.path());
  }
}

void FileLayerTest::TearDown() {
  armed = {};
  closeAllFiles();
  posixCalls = realPosixCalls;
  testDirectory.reset();
}

const std::string& FileLayerTest::directory() const { return testDirectory->path; }

std::string FileLayerTest::pathOf(const std::string& name) const { return testDirectory->at(name); }

void FileLayerTest::writeBytes(const std::string& name, const std::string& bytes) const {
  std::ofstream(pathOf(name), std::ios::binary) << bytes;
}

std::string FileLayerTest::readBytes(const std::string& name) const {
  std::ifstream in(pathOf(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileLayerTest::exists(const std::string& name) const {
  return std::filesystem::exists(pathOf(name));
}

void FileLayerTest::makeDirectory(const std::string& name) const {
  std::filesystem::create_directory(pathOf(name));
}

// Permissions do not stop root, who runs CI: the open is refused instead.
void FileLayerTest::makeReadOnly(const std::string& name) const { refusedSuffix = "/" + name; }

void FileLayerTest::fillDisk() const { injectFault({CallKind::pwrite, 1, ENOSPC, true}); }

int FileLayerTest::writesMade() const { return callsMade(CallKind::pwrite); }

void FileLayerTest::enterDirectory(const std::string& name) const {
  savedWorkingDirectory = std::filesystem::current_path();
  std::filesystem::current_path(name.empty() ? directory() : pathOf(name));
}

void FileLayerTest::leaveDirectory() const { std::filesystem::current_path(savedWorkingDirectory); }

// The console is a file for the run's length: the run then never waits for a key.
int FileHalfTest::runJob(const std::string& argument, std::string& console) const {
  std::FILE* caught = std::tmpfile();
  EXPECT_NE(caught, nullptr);
  if (caught == nullptr) return -1;
  std::fflush(stdout);
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(::fileno(caught), STDOUT_FILENO);
  int status = runJobInProcess(argument);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::rewind(caught);
  console.clear();
  for (int c = std::fgetc(caught); c != EOF; c = std::fgetc(caught)) {
    console += static_cast<char>(c);
  }
  std::fclose(caught);
  return status;
}

}  // namespace talmira::test
