// The Windows file half: every error code of the system mapped through the
// Win32Calls table, and opens, creations and transfers on real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_calls.h"
#include "support/temp_dir.h"
#include "support/wide_text.h"

namespace talmira {
namespace {

// The failing functions below read this code at the time of the call, so a test can install them
// once and then change the code for each row it tries.
DWORD failingError = 0;

// CreateFileW reports failure by INVALID_HANDLE_VALUE, not by a null handle, and leaves its reason
// in GetLastError; the failure played here has to keep to both.
HANDLE WINAPI failingCreate(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  SetLastError(failingError);
  return INVALID_HANDLE_VALUE;
}

// A failed transfer moves no bytes, so the count is set to zero as well. The error is set last, so
// that nothing done here can come between it and the caller's GetLastError.
BOOL WINAPI failingRead(HANDLE, LPVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
  *done = 0;
  SetLastError(failingError);
  return FALSE;
}

BOOL WINAPI failingWrite(HANDLE, LPCVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
  *done = 0;
  SetLastError(failingError);
  return FALSE;
}

// Flushing and setting the end of a file both take one handle and return a BOOL, so this one
// function can fill either place in the table.
BOOL WINAPI failingHandleCall(HANDLE) {
  SetLastError(failingError);
  return FALSE;
}

BOOL WINAPI failingLock(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED) {
  SetLastError(failingError);
  return FALSE;
}

// Calls every name a directory, whatever is on the disk, so a test can play a directory without
// making one.
DWORD WINAPI directoryAttributes(LPCWSTR) { return FILE_ATTRIBUTE_DIRECTORY; }

class WindowsFiles : public testing::Test {
 protected:
  // The table is shared by the whole program. Putting it back here also covers a test that an
  // ASSERT ended early, which would otherwise leave its failing calls to the next test.
  void TearDown() override { win32Calls = realWin32Calls; }

  test::TempDir scratch;
  // The prefix makes Windows take the path as it stands, without applying "." or ".." or turning
  // slashes round. The helpers in test:: are given the plain scratch.at() form of the same name
  // instead.
  std::string at(const std::string& name) const { return "\\\\?\\" + scratch.at(name); }
};

struct ErrorCase {
  DWORD error;
  OsFault fault;
};

// Every code that the program tells apart; any other is OsFault::other.
const ErrorCase errorCases[] = {
    {ERROR_FILE_NOT_FOUND, OsFault::fileNotFound},
    {ERROR_PATH_NOT_FOUND, OsFault::pathNotFound},
    {ERROR_CANT_RESOLVE_FILENAME, OsFault::pathNotFound},
    {ERROR_BAD_NETPATH, OsFault::pathNotFound},
    {ERROR_BAD_NET_NAME, OsFault::pathNotFound},
    {ERROR_ACCESS_DENIED, OsFault::accessRefused},
    {ERROR_SHARING_VIOLATION, OsFault::sharingViolation},
    {ERROR_LOCK_VIOLATION, OsFault::sharingViolation},
    {ERROR_WRITE_PROTECT, OsFault::sharingViolation},
    {ERROR_USER_MAPPED_FILE, OsFault::sharingViolation},
    {ERROR_INVALID_DRIVE, OsFault::deviceUnavailable},
    {ERROR_DEV_NOT_EXIST, OsFault::deviceUnavailable},
    {ERROR_NETNAME_DELETED, OsFault::deviceUnavailable},
    {ERROR_NOT_READY, OsFault::notReady},
    {ERROR_WRITE_FAULT, OsFault::writeFault},
    {ERROR_WRONG_DISK, OsFault::mediaUnreadable},
    {ERROR_UNRECOGNIZED_MEDIA, OsFault::mediaUnreadable},
    {ERROR_CRC, OsFault::deviceIo},
    {ERROR_READ_FAULT, OsFault::deviceIo},
    {ERROR_SECTOR_NOT_FOUND, OsFault::deviceIo},
    {ERROR_SEEK, OsFault::deviceIo},
    {ERROR_GEN_FAILURE, OsFault::deviceIo},
    {ERROR_UNEXP_NET_ERR, OsFault::deviceIo},
    {ERROR_DISK_FULL, OsFault::noRoom},
    {ERROR_HANDLE_DISK_FULL, OsFault::noRoom},
    {1295 /* ERROR_DISK_QUOTA_EXCEEDED */, OsFault::noRoom},
    {ERROR_FILE_TOO_LARGE, OsFault::fileTooLarge},
    {ERROR_TOO_MANY_OPEN_FILES, OsFault::noFreeHandle},
    {ERROR_NOT_ENOUGH_MEMORY, OsFault::outOfMemory},
    {ERROR_OUTOFMEMORY, OsFault::outOfMemory},
    {ERROR_NO_SYSTEM_RESOURCES, OsFault::outOfMemory},
    {ERROR_FILENAME_EXCED_RANGE, OsFault::nameTooLong},
    {ERROR_INVALID_NAME, OsFault::badName},
    {ERROR_INVALID_PARAMETER, OsFault::other},
    {ERROR_INVALID_FUNCTION, OsFault::other},
};

TEST_F(WindowsFiles, EveryErrorCodeOfAnOpenMapsToItsFault) {
  // Only the creation call is replaced. The attributes still come from the system, and race.nm is
  // never made in this test, so the ERROR_ACCESS_DENIED row gives accessRefused and not
  // isDirectory.
  win32Calls.createFile = failingCreate;
  for (const ErrorCase& c : errorCases) {
    SCOPED_TRACE("error " + std::to_string(c.error));
    failingError = c.error;
    OsFile file;
    EXPECT_EQ(openFile(at("race.nm"), FileAccess::readWrite, file), c.fault);
    // A failed open must leave the record without a handle, so that no later call takes it for an
    // open file.
    EXPECT_EQ(file.handle, -1);
    // The creation has to map the same rows as the open. The two codes for a file that already
    // exists are not in the rows, because a creation counts them as success.
    EXPECT_EQ(createEmptyFile(at("race.nm")), c.fault);
  }
}

TEST_F(WindowsFiles, TransfersFlushesAndClosesMapTheSameCodes) {
  OsFile file;
  ASSERT_EQ(createEmptyFile(at("race.nm")), OsFault::none);
  ASSERT_EQ(openFile(at("race.nm"), FileAccess::readWrite, file), OsFault::none);
  // The failing calls go in only after the real creation and open, since the transfers below need
  // a record that holds an open file.
  win32Calls.readFile = failingRead;
  win32Calls.writeFile = failingWrite;
  win32Calls.flushFileBuffers = failingHandleCall;
  win32Calls.setEndOfFile = failingHandleCall;
  win32Calls.lockFileEx = failingLock;
  uint8_t bytes[4] = {1, 2, 3, 4};
  for (const ErrorCase& c : errorCases) {
    SCOPED_TRACE("error " + std::to_string(c.error));
    failingError = c.error;
    EXPECT_EQ(readFileAt(file, bytes, 4, 0).fault, c.fault);
    EXPECT_EQ(writeFileAt(file, bytes, 4, 0).fault, c.fault);
    EXPECT_EQ(flushFileToDisk(file), c.fault);
    EXPECT_EQ(truncateFile(file), c.fault);
    EXPECT_EQ(lockFile(file, FileLock::exclusive), c.fault);
  }
  // A file system that keeps no locks.
  failingError = ERROR_NOT_SUPPORTED;
  // This code is tried on the lock alone, where it has a fault of its own: a caller can then tell
  // a file system without locks from a lock that another holds.
  EXPECT_EQ(lockFile(file, FileLock::shared), OsFault::locksUnsupported);
  EXPECT_FALSE(file.locked);
  // The real calls return before the close, so that it works on the real handle with none of the
  // failing calls in its way.
  win32Calls = realWin32Calls;
  EXPECT_EQ(closeFile(file), OsFault::none);
}

TEST_F(WindowsFiles, ARefusedNameThatIsADirectoryIsNoFile) {
  // Windows answers a plain open of a directory with ERROR_ACCESS_DENIED, the same code as for a
  // file it refuses. Only the attributes tell the two apart, so both calls are played here.
  win32Calls.createFile = failingCreate;
  win32Calls.getFileAttributes = directoryAttributes;
  failingError = ERROR_ACCESS_DENIED;
  OsFile file;
  EXPECT_EQ(openFile(at("race.nm"), FileAccess::readWrite, file), OsFault::isDirectory);
  // The real system on a real directory.
  win32Calls = realWin32Calls;
  test::makeDirectory(scratch.at("folder"));
  EXPECT_EQ(openFile(at("folder"), FileAccess::readOnly, file), OsFault::isDirectory);
}

TEST_F(WindowsFiles, ACreationThatMeetsAFileMadeMeanwhileSucceeds) {
  win32Calls.createFile = failingCreate;
  // Either code means that the file is there, which is all the creation was asked for.
  for (DWORD error : {DWORD{ERROR_FILE_EXISTS}, DWORD{ERROR_ALREADY_EXISTS}}) {
    failingError = error;
    EXPECT_EQ(createEmptyFile(at("race.nm")), OsFault::none);
  }
  win32Calls = realWin32Calls;
  // The same case on the real system: the contents must outlast the call, so a creation may not
  // empty a file that it finds.
  test::writeFileBytes(scratch.at("race.nm"), "kept");
  EXPECT_EQ(createEmptyFile(at("race.nm")), OsFault::none);
  EXPECT_EQ(test::readFileBytes(scratch.at("race.nm")), "kept");
}

TEST_F(WindowsFiles, TransfersGoToTheirOffsetAndReadingStopsAtTheEnd) {
  ASSERT_EQ(createEmptyFile(at("pdata.hst")), OsFault::none);
  EXPECT_EQ(test::fileSize(scratch.at("pdata.hst")), 0);
  OsFile file;
  ASSERT_EQ(openFile(at("pdata.hst"), FileAccess::readWrite, file), OsFault::none);
  EXPECT_FALSE(file.isDevice);
  EXPECT_EQ(file.length, 0);
  // A line feed and byte 26, the old end-of-text mark, would be changed or would stop the reading
  // in text mode; here they must pass untouched.
  const uint8_t text[] = {'A', '\n', 'B', 26};
  // Four bytes at offset 6 of an empty file make it 10 long. The next write fills 0 and 1, which
  // leaves 2 to 5 never written, and these read back as zeros.
  EXPECT_EQ(writeFileAt(file, text, 4, 6).done, 4u);
  EXPECT_EQ(writeFileAt(file, text, 2, 0).done, 2u);
  uint8_t back[12] = {};
  // Twelve bytes are asked for and ten are there: a short count without a fault is how the end of
  // the file shows. A read that starts past the end, at 100, gives zero bytes.
  const OsTransfer read = readFileAt(file, back, 12, 0);
  EXPECT_EQ(read.done, 10u);
  EXPECT_EQ(read.fault, OsFault::none);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 10), std::string("A\n\0\0\0\0A\nB\x1A", 10));
  EXPECT_EQ(readFileAt(file, back, 4, 100).done, 0u);
  EXPECT_EQ(flushFileToDisk(file), OsFault::none);
  EXPECT_EQ(closeFile(file), OsFault::none);

  ASSERT_EQ(openFile(at("pdata.hst"), FileAccess::writeOnly, file), OsFault::none);
  EXPECT_EQ(file.length, 10);
  EXPECT_EQ(truncateFile(file), OsFault::none);
  EXPECT_EQ(closeFile(file), OsFault::none);
  EXPECT_EQ(test::fileSize(scratch.at("pdata.hst")), 0);
}

TEST_F(WindowsFiles, AFileHeldWithoutSharingIsASharingViolation) {
  test::writeFileBytes(scratch.at("mess.ext"), "x");
  // A sharing mode of 0 lets no other open in until this handle is closed, not even one that only
  // reads.
  HANDLE held = CreateFileW(test::wideText(at("mess.ext")).c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  OsFile file;
  for (FileAccess access : {FileAccess::readWrite, FileAccess::writeOnly, FileAccess::readOnly}) {
    EXPECT_EQ(openFile(at("mess.ext"), access, file), OsFault::sharingViolation);
  }
  CloseHandle(held);
  EXPECT_EQ(openFile(at("mess.ext"), FileAccess::readOnly, file), OsFault::none);
  EXPECT_EQ(closeFile(file), OsFault::none);
}

// A lock belongs to the open that took it, so a second open of the file in
// the same process is another holder; it lies far past the data, so a
// program that takes no lock reads and writes as before; and it is given up
// at the close, at once, so that a run that follows finds it free.
TEST_F(WindowsFiles, ALockHoldsOffOtherLockersAlone) {
  // Two bytes to begin with, so that the length of 5 seen after the host's write can't be one left
  // from the open.
  test::writeFileBytes(scratch.at("messpnt.ext"), "ab");
  OsFile run;
  OsFile other;
  ASSERT_EQ(openFile(at("messpnt.ext"), FileAccess::readWrite, run), OsFault::none);
  ASSERT_EQ(openFile(at("messpnt.ext"), FileAccess::readWrite, other), OsFault::none);
  ASSERT_EQ(lockFile(run, FileLock::exclusive), OsFault::none);
  // The refusal has to come at once: the lock is held by this same thread, so a call that waited
  // for it would never return.
  EXPECT_EQ(lockFile(other, FileLock::shared), OsFault::sharingViolation);
  EXPECT_EQ(lockFile(other, FileLock::exclusive), OsFault::sharingViolation);
  // The host stands for a program that knows nothing of the lock. It must share reading and
  // writing, because the two opens above already hold both.
  HANDLE host = CreateFileW(test::wideText(at("messpnt.ext")).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(host, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  // Windows enforces locks on byte ranges against reads and writes through other handles, so this
  // would fail if the exclusive lock covered any of the first five bytes.
  EXPECT_TRUE(WriteFile(host, "abcde", 5, &done, nullptr));
  EXPECT_EQ(done, 5u);
  char back[5] = {};
  // The write left the file pointer at 5, so without this the read would start at the end.
  SetFilePointer(host, 0, nullptr, FILE_BEGIN);
  EXPECT_TRUE(ReadFile(host, back, 5, &done, nullptr));
  EXPECT_EQ(std::string(back, 5), "abcde");
  CloseHandle(host);
  EXPECT_EQ(closeFile(run), OsFault::none);
  // The lock taken reads the length that the host left.
  ASSERT_EQ(lockFile(other, FileLock::exclusive), OsFault::none);
  EXPECT_EQ(other.length, 5);
  EXPECT_EQ(closeFile(other), OsFault::none);

  // Shared locks let each other be.
  ASSERT_EQ(openFile(at("messpnt.ext"), FileAccess::readOnly, run), OsFault::none);
  ASSERT_EQ(openFile(at("messpnt.ext"), FileAccess::readOnly, other), OsFault::none);
  EXPECT_EQ(lockFile(run, FileLock::shared), OsFault::none);
  EXPECT_EQ(lockFile(other, FileLock::shared), OsFault::none);
  EXPECT_EQ(closeFile(run), OsFault::none);
  EXPECT_EQ(closeFile(other), OsFault::none);
}

// Wine run as root writes to a read-only file all the same, so the refusal
// comes from the table; the file is real, and no directory.
HANDLE WINAPI refusingWrites(LPCWSTR path, DWORD access, DWORD sharing,
                             LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD attributes,
                             HANDLE model) {
  // Both readWrite and writeOnly ask for GENERIC_WRITE and are refused; readOnly goes on to the
  // system.
  if ((access & GENERIC_WRITE) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(path, access, sharing, security, disposition, attributes, model);
}

TEST_F(WindowsFiles, AFileRefusedForWritingOpensForReading) {
  test::writeFileBytes(scratch.at("race.nm"), "names");
  win32Calls.createFile = refusingWrites;
  OsFile file;
  EXPECT_EQ(openFile(at("race.nm"), FileAccess::readWrite, file), OsFault::accessRefused);
  EXPECT_EQ(openFile(at("race.nm"), FileAccess::writeOnly, file), OsFault::accessRefused);
  ASSERT_EQ(openFile(at("race.nm"), FileAccess::readOnly, file), OsFault::none);
  EXPECT_EQ(file.length, 5);
  uint8_t byte = 'x';
  EXPECT_EQ(writeFileAt(file, &byte, 1, 0).fault, OsFault::accessRefused);
  // Offset 4 is the last byte of "names", so the 'x' put in before must become 's'.
  EXPECT_EQ(readFileAt(file, &byte, 1, 4).done, 1u);
  EXPECT_EQ(byte, 's');
  EXPECT_EQ(closeFile(file), OsFault::none);
}

BOOL WINAPI refusingInformation(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// A file is known by its volume and file id, whatever name reaches it; a
// file system that cannot say leaves it without an identity, and usable.
TEST_F(WindowsFiles, AnOpenFileKnowsWhichFileItIs) {
  test::writeFileBytes(scratch.at("pdata.hst"), "planets");
  test::writeFileBytes(scratch.at("mess.ext"), "texts");
  // A hard link is a second name of the same file, so the two opens must agree although their
  // names and their access differ.
  ASSERT_NE(CreateHardLinkW(test::wideText(at("talmira.log")).c_str(),
                            test::wideText(at("pdata.hst")).c_str(), nullptr),
            FALSE);
  OsFile planets, log, texts;
  ASSERT_EQ(openFile(at("pdata.hst"), FileAccess::readOnly, planets), OsFault::none);
  ASSERT_EQ(openFile(at("talmira.log"), FileAccess::writeOnly, log), OsFault::none);
  ASSERT_EQ(openFile(at("mess.ext"), FileAccess::readWrite, texts), OsFault::none);
  EXPECT_TRUE(sameFile(planets.identity, log.identity));
  EXPECT_FALSE(sameFile(planets.identity, texts.identity));
  for (OsFile* file : {&planets, &log, &texts}) EXPECT_EQ(closeFile(*file), OsFault::none);

  win32Calls.getFileInformationByHandleEx = refusingInformation;
  ASSERT_EQ(openFile(at("pdata.hst"), FileAccess::readOnly, planets), OsFault::none);
  // A missing identity equals nothing, not even itself, so two files that the system can't
  // identify are never taken for one.
  EXPECT_FALSE(sameFile(planets.identity, planets.identity));
  uint8_t byte = 0;
  EXPECT_EQ(readFileAt(planets, &byte, 1, 0).done, 1u);
  EXPECT_EQ(closeFile(planets), OsFault::none);
}

TEST_F(WindowsFiles, TheNullDeviceIsADevice) {
  OsFile file;
  ASSERT_EQ(openFile("\\\\.\\NUL", FileAccess::readWrite, file), OsFault::none);
  EXPECT_TRUE(file.isDevice);
  EXPECT_FALSE(sameFile(file.identity, file.identity));
  uint8_t byte = 1;
  // The null device takes a write at any offset in full and has nothing to read, so the count is 1
  // and then 0.
  EXPECT_EQ(writeFileAt(file, &byte, 1, 12345).done, 1u);
  EXPECT_EQ(readFileAt(file, &byte, 1, 12345).done, 0u);
  // Cutting and flushing must report no fault on a device either, so a caller can run the same
  // steps on it as on a file.
  EXPECT_EQ(truncateFile(file), OsFault::none);
  EXPECT_EQ(flushFileToDisk(file), OsFault::none);
  EXPECT_EQ(closeFile(file), OsFault::none);
}

}  // namespace
}  // namespace talmira
