// What each errno gives at each step, through the real file layer with the
// fault put into the system call beneath it; and what only the POSIX half
// has: an interrupted call, a character device, a directory flush.
#include "file_fault_steps.h"
#include "files/whole_files.h"
#include "platform/posix_calls.h"
#include "support/lock_wait.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace talmira::test {
namespace {

// Opens of an existing file: the first open call asks for reading and
// writing; a refusal of access is retried for writing only, then reading only.
TEST_F(FileFaults, OpeningAnExistingFile) {
  const FaultCase cases[] = {
      {"refused every access", {CallKind::open, 1, EACCES, true}, "Path/File access error"},
      {"not permitted", {CallKind::open, 1, EPERM, true}, "Path/File access error"},
      {"busy every time", {CallKind::open, 1, ETXTBSY, true}, "Permission denied"},
      {"locked every time", {CallKind::open, 1, EAGAIN, true}, "Permission denied"},
      {"no handle", {CallKind::open, 1, EMFILE, false}, "Path/File access error"},
      {"no handle in the system", {CallKind::open, 1, ENFILE, false}, "Path/File access error"},
      {"device failed", {CallKind::open, 1, EIO, false}, "Device I/O error"},
      {"no medium", {CallKind::open, 1, ENOMEDIUM, false}, "Disk not ready"},
      {"unreadable medium", {CallKind::open, 1, EMEDIUMTYPE, false}, "Disk-media error"},
      {"no device", {CallKind::open, 1, ENXIO, false}, "Device unavailable"},
      {"name too long", {CallKind::open, 1, ENAMETOOLONG, false}, "Bad file name"},
      {"symlink loop", {CallKind::open, 1, ELOOP, false}, "Path not found"},
      {"no memory", {CallKind::open, 1, ENOMEM, false}, "Out of memory"},
      {"anything else", {CallKind::open, 1, EINVAL, false}, "Path/File access error"},
  };
  expectOpeningAnExistingFile(cases);
}

TEST_F(FileFaults, OpeningForOutput) {
  const FaultCase cases[] = {
      {"refused", {CallKind::open, 1, EACCES, false}, "Path/File access error"},
      {"busy", {CallKind::open, 1, ETXTBSY, false}, "Permission denied"},
      {"no handle", {CallKind::open, 1, EMFILE, false}, "Too many files"},
      {"anything else", {CallKind::open, 1, EINVAL, false}, "Too many files"},
      {"device failed", {CallKind::open, 1, EIO, false}, "Device I/O error"},
      {"no memory", {CallKind::open, 1, ENOMEM, false}, "Out of memory"},
  };
  expectOpeningForOutput(cases);
}

TEST_F(FileFaults, CreatingAMissingFile) {
  const CreationCase cases[] = {
      {false, ENOSPC, "Too many files"},         {true, EDQUOT, "Too many files"},
      {false, EACCES, "Path/File access error"}, {true, EROFS, "Path/File access error"},
      {false, ENOENT, "File not found"},         {false, EINVAL, "Path/File access error"},
      {true, EINVAL, "Too many files"},          {false, EIO, "Device I/O error"},
      {false, ENOMEM, "Out of memory"},          {true, ENOMEM, "Out of memory"},
  };
  expectCreatingAMissingFile(cases);
}

// The new entry is flushed with its directory; a failure there is the
// creation's failure, and the file stays.
TEST_F(FileFaults, CreatingFlushesTheDirectory) {
  openBinary(pathOf("new"), 1);
  EXPECT_EQ(callsMade(CallKind::fdatasync), 1);
  closeFiles(1);
  injectFault({CallKind::fdatasync, 1, EIO, false});
  EXPECT_EQ(failureOf([&] { openOutput(pathOf("log"), 1); }), "Device I/O error");
  EXPECT_TRUE(std::filesystem::exists(pathOf("log")));
  // An existing file is opened without touching its directory.
  injectFault({});
  openBinary(pathOf("new"), 1);
  EXPECT_EQ(callsMade(CallKind::fdatasync), 0);
}

int writableOpensRefusal = 0;
int refusingWritableOpens(const char* path, int flags, mode_t mode) {
  if ((flags & O_ACCMODE) == O_RDONLY) return realPosixCalls.open(path, flags, mode);
  errno = writableOpensRefusal;
  return -1;
}

// A file that another program holds (on Linux, one that is running) refuses
// the opens for writing as busy, and is opened for reading only: a write then
// fails as the file in use. A file that may only be read refuses it as a
// matter of permissions.
TEST_F(FileFaults, AWriteToAFileThatAnotherProgramHolds) {
  const std::pair<int, const char*> cases[] = {
      {ETXTBSY, "Permission denied"},
      {EBUSY, "Permission denied"},
      {EACCES, "Path/File access error"},
  };
  for (const auto& [error, message] : cases) {
    startCase();
    writeBytes("mess.ext", "abcd");
    writableOpensRefusal = error;
    posixCalls.open = refusingWritableOpens;
    openBinary(pathOf("mess.ext"), 1);
    uint8_t field[4];
    readField(1, field, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 4), "abcd") << error;
    EXPECT_EQ(failureOf([] { writeText(1, "zz"); }), message) << error;
    EXPECT_EQ(readBytes("mess.ext"), "abcd") << error;
  }
}

TEST_F(FileFaults, Transfers) {
  const FaultCase cases[] = {
      {"read failed", {CallKind::pread, 1, EIO, false}, "Device I/O error"},
      {"read refused", {CallKind::pread, 1, EACCES, false}, "Path/File access error"},
      {"read locked", {CallKind::pread, 1, EAGAIN, false}, "Permission denied"},
      {"read without medium", {CallKind::pread, 1, ENOMEDIUM, false}, "Disk not ready"},
      {"read of odd medium", {CallKind::pread, 1, EMEDIUMTYPE, false}, "Disk-media error"},
      {"read of a gone device", {CallKind::pread, 1, ENODEV, false}, "Device unavailable"},
      {"read without memory", {CallKind::pread, 1, ENOMEM, false}, "Out of memory"},
      {"write failed", {CallKind::pwrite, 1, EIO, false}, "Device I/O error"},
      {"write protected", {CallKind::pwrite, 1, EROFS, false}, "Permission denied"},
      {"write busy", {CallKind::pwrite, 1, EBUSY, false}, "Permission denied"},
      {"write on a read handle", {CallKind::pwrite, 1, EBADF, false}, "Path/File access error"},
      {"write without memory", {CallKind::pwrite, 1, ENOMEM, false}, "Out of memory"},
      {"anything else", {CallKind::pwrite, 1, EINVAL, false}, "Path/File access error"},
  };
  expectTransfers(cases);
}

TEST_F(FileFaults, AFullDiskClosesTheFile) {
  const int errors[] = {ENOSPC, EDQUOT, EFBIG};
  expectAFullDiskClosesTheFile(errors);
}

TEST_F(FileFaults, InterruptedTransfersGoOn) {
  writeBytes("f", "abcd");
  openBinary(pathOf("f"), 1);
  injectFault({CallKind::pwrite, 1, EINTR, false});
  writeText(1, "XY");
  injectFault({CallKind::pread, 3, EINTR, false});
  uint8_t field[4];
  readFieldAt(1, 1, field, 4);
  closeFiles(1);
  EXPECT_EQ(readBytes("f"), "XYcd");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 4), "XYcd");
}

TEST_F(FileFaults, OutputFlushAndClose) {
  const FaultCase cases[] = {
      {"cut failed", {CallKind::ftruncate, 1, EIO, false}, "Device I/O error"},
      {"cut refused", {CallKind::ftruncate, 1, EPERM, false}, "Path/File access error"},
      {"cut without memory", {CallKind::ftruncate, 1, ENOMEM, false}, "Out of memory"},
      {"write full", {CallKind::pwrite, 1, ENOSPC, false}, "Disk full"},
      {"write failed", {CallKind::pwrite, 1, EIO, false}, "Device I/O error"},
      {"release failed", {CallKind::close, 1, EIO, false}, "Device I/O error"},
      {"release full", {CallKind::close, 1, ENOSPC, false}, "Disk full"},
      {"release without memory", {CallKind::close, 1, ENOMEM, false}, "Out of memory"},
  };
  expectOutputFlushAndClose(cases);
}

TEST_F(FileFaults, FlushToDisk) {
  const FaultCase cases[] = {
      {"failed", {CallKind::fdatasync, 1, EIO, false}, "Device I/O error"},
      {"without memory", {CallKind::fdatasync, 1, ENOMEM, false}, "Out of memory"},
      {"full", {CallKind::fdatasync, 1, ENOSPC, false}, "Disk full"},
  };
  expectFlushToDisk(cases);
}

// The lock of the append: a lock that another holds is waited for, then
// refused as "Permission denied"; a file system without locks leaves the file
// unlocked and the run goes on; any other refusal is the errno's failure.
TEST_F(FileFaults, LockingTheIndex) {
  struct LockCase {
    const char* what;
    InjectedFault fault;
    const char* message;
    int calls;  // lock calls made; 0: tried again and again until the wait ran out
  };
  const LockCase cases[] = {
      {"held for good", {CallKind::lock, 1, EAGAIN, true}, "Permission denied", 0},
      {"held for good, as some systems say it",
       {CallKind::lock, 1, EACCES, true},
       "Permission denied",
       0},
      {"held a moment", {CallKind::lock, 1, EAGAIN, false}, "", 2},
      {"held a moment, as some systems say it", {CallKind::lock, 1, EACCES, false}, "", 2},
      {"interrupted", {CallKind::lock, 1, EINTR, false}, "", 2},
      {"no locks on this file system", {CallKind::lock, 1, ENOLCK, true}, "", 1},
      {"no open-file-description locks", {CallKind::lock, 1, EINVAL, true}, "", 1},
      {"locks not supported", {CallKind::lock, 1, EOPNOTSUPP, true}, "", 1},
      {"device failed", {CallKind::lock, 1, EIO, true}, "Device I/O error", 1},
      {"no memory", {CallKind::lock, 1, ENOMEM, true}, "Out of memory", 1},
      {"not a descriptor for it", {CallKind::lock, 1, EBADF, true}, "Path/File access error", 1},
  };
  const ShorterLockWait shorter(std::chrono::milliseconds(50));
  for (const LockCase& c : cases) {
    startCase();
    writeBytes("messpnt.ext", "ab");
    openBinary(pathOf("messpnt.ext"), 1);
    injectFault(c.fault);
    EXPECT_EQ(failureOf([] { lockExclusively(1); }), c.message) << c.what;
    if (c.calls == 0) {
      EXPECT_GT(callsMade(CallKind::lock), 2) << c.what;
    } else {
      EXPECT_EQ(callsMade(CallKind::lock), c.calls) << c.what;
    }
    // The file stays open, locked or not.
    EXPECT_EQ(failureOf([] { writeText(1, "x"); }), "") << c.what;
  }
}

// Character devices open like files; they have no positions, and every
// failed or short transfer on them is a device failure, unless the system
// had no memory for it.
TEST_F(FileFaults, CharacterDevices) {
  openBinary("/dev/null", 1);
  seekTo(1, 100);
  uint8_t field[3] = {7, 7, 7};
  readField(1, field, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 3), std::string(3, '\0'));
  writeText(1, "gone");
  closeFiles(1);

  openBinary("/dev/full", 1);
  EXPECT_EQ(failureOf([] { writeText(1, "x"); }), "Device I/O error");
  // Not closed: only a disk file that filled up is.
  EXPECT_EQ(failureOf([] { seekTo(1, 1); }), "");

  injectFault({CallKind::pread, 1, ENOMEM, false});
  EXPECT_EQ(failureOf([&] { readField(1, field, 3); }), "Out of memory");
  injectFault({CallKind::pwrite, 1, ENOMEM, false});
  EXPECT_EQ(failureOf([] { writeText(1, "x"); }), "Out of memory");
}

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

std::string octalMode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? octal(info.st_mode & 07777) : "missing";
}

int accessRefusal = 0;
int refusingFchown(int, uid_t, gid_t) {
  errno = accessRefusal;
  return -1;
}
int refusingFchmod(int, mode_t) {
  errno = accessRefusal;
  return -1;
}

// A replace gives the new file the old one's mode and group where it may. A group that the run
// may not give gets no rights; a mode that the file system keeps fixed stays as it was made; any
// other failure is the write's, on the new file, and leaves the old file as it was.
TEST_F(FileFaults, AReplaceKeepsTheOldFilesAccessWhereItMay) {
  const mode_t umask = ::umask(0);
  ::umask(umask);
  struct Case {
    const char* what;
    bool ofTheMode;  // the fchmod fails, else the fchown
    int error;       // 0: none fails
    mode_t mode;     // of the new file
    const char* failure;
  };
  const Case cases[] = {
      {"kept", false, 0, 0664, ""},
      {"a group that may not be given", false, EPERM, 0604, ""},
      {"an id that cannot be stored", false, EINVAL, 0604, ""},
      {"modes fixed at the mount", true, EPERM, 0666 & ~umask, ""},
      {"the owner's change failed", false, EIO, 0664, "h.csv.new: Input/output error"},
      {"the mode's change failed", true, EIO, 0664, "h.csv.new: Input/output error"},
  };
  for (const Case& c : cases) {
    startCase();
    putFaultyCalls();
    writeBytes("h.csv", "old");
    ASSERT_EQ(::chmod(pathOf("h.csv").c_str(), 0664), 0);
    accessRefusal = c.error;
    if (c.error != 0 && c.ofTheMode) posixCalls.fchmod = refusingFchmod;
    if (c.error != 0 && !c.ofTheMode) posixCalls.fchown = refusingFchown;
    const WholeFileWrite write[] = {{pathOf("h.csv"), "new"}};
    std::string failure;
    try {
      replaceWholeFiles(write);
    } catch (const RunFailure& raised) {
      failure = raised.path.substr(raised.path.rfind('/') + 1) + ": " + raised.reason;
    }
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_EQ(readBytes("h.csv"), failure.empty() ? "new" : "old") << c.what;
    EXPECT_EQ(octalMode(pathOf("h.csv")), octal(c.mode)) << c.what;
    EXPECT_FALSE(exists("h.csv.new")) << c.what;
  }
}

}  // namespace
}  // namespace talmira::test
