// The file layer's fixture on the POSIX half: the faults put into the POSIX
// calls beneath the file layer, and the whole job run with its console
// caught in a file.
#include "file_layer_fixture.h"
#include "injected_faults.h"
#include "platform/posix_calls.h"
#include "support/job_runner.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace talmira::test {

namespace {

bool failsNow(CallKind kind) {
  const int error = errorOfNextCall(kind);
  if (error != 0) errno = error;
  return error != 0;
}

int faultyOpen(const char* path, int flags, mode_t mode) {
  if (failsNow(CallKind::open)) return -1;
  if ((flags & O_ACCMODE) != O_RDONLY && writesRefused(path)) {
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

void putFaultyCalls() {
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
}

void putRealCalls() { posixCalls = realPosixCalls; }

void FileLayerTest::fillDisk() const { injectFault({CallKind::pwrite, 1, ENOSPC, true}); }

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
