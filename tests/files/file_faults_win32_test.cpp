// What each error code of Windows gives at each step, through the real file
// layer with the code put into the Win32Calls table beneath it.
#include "file_fault_steps.h"
#include "platform/win32_calls.h"
#include "support/wide_text.h"

#include <windows.h>

#include <string>

namespace talmira::test {
namespace {

using WindowsFileFaults = FileFaults;

// Not in mingw-w64's headers.
constexpr int errorDiskQuotaExceeded = 1295;

// The open of an existing file, one code for each reason (the codes that
// give each reason are in tests/platform/files_win32_test.cpp): its first
// call asks for reading and writing; a refused access (a sharing violation
// too) is retried for writing only, then for reading only, so those fail
// every time here.
TEST_F(WindowsFileFaults, OpeningAnExistingFile) {
  const FaultCase cases[] = {
      {"access denied", {CallKind::open, 1, ERROR_ACCESS_DENIED, true}, "Path/File access error"},
      {"sharing", {CallKind::open, 1, ERROR_SHARING_VIOLATION, true}, "Permission denied"},
      {"write protected", {CallKind::open, 1, ERROR_WRITE_PROTECT, true}, "Permission denied"},
      {"path", {CallKind::open, 1, ERROR_PATH_NOT_FOUND, false}, "Path not found"},
      {"drive", {CallKind::open, 1, ERROR_INVALID_DRIVE, false}, "Device unavailable"},
      {"not ready", {CallKind::open, 1, ERROR_NOT_READY, false}, "Disk not ready"},
      {"write fault", {CallKind::open, 1, ERROR_WRITE_FAULT, false}, "Device fault"},
      {"wrong disk", {CallKind::open, 1, ERROR_WRONG_DISK, false}, "Disk-media error"},
      {"crc", {CallKind::open, 1, ERROR_CRC, false}, "Device I/O error"},
      {"handles", {CallKind::open, 1, ERROR_TOO_MANY_OPEN_FILES, false}, "Path/File access error"},
      {"memory", {CallKind::open, 1, ERROR_NOT_ENOUGH_MEMORY, false}, "Out of memory"},
      {"too long", {CallKind::open, 1, ERROR_FILENAME_EXCED_RANGE, false}, "Bad file name"},
      {"anything else",
       {CallKind::open, 1, ERROR_INVALID_PARAMETER, false},
       "Path/File access error"},
      // Refused once, granted on the retry for writing only.
      {"sharing once", {CallKind::open, 1, ERROR_SHARING_VIOLATION, false}, ""},
      {"write protected once", {CallKind::open, 1, ERROR_WRITE_PROTECT, false}, ""},
  };
  expectOpeningAnExistingFile(cases);
}

// Output is opened for writing only, with no retry.
TEST_F(WindowsFileFaults, OpeningForOutput) {
  const FaultCase cases[] = {
      {"access denied", {CallKind::open, 1, ERROR_ACCESS_DENIED, false}, "Path/File access error"},
      {"sharing", {CallKind::open, 1, ERROR_SHARING_VIOLATION, false}, "Permission denied"},
      {"handles", {CallKind::open, 1, ERROR_TOO_MANY_OPEN_FILES, false}, "Too many files"},
      {"anything else", {CallKind::open, 1, ERROR_INVALID_PARAMETER, false}, "Too many files"},
      {"not ready", {CallKind::open, 1, ERROR_NOT_READY, false}, "Disk not ready"},
      {"memory", {CallKind::open, 1, ERROR_OUTOFMEMORY, false}, "Out of memory"},
  };
  expectOpeningForOutput(cases);
}

// A missing file: the first open finds nothing, the second call creates it.
TEST_F(WindowsFileFaults, CreatingAMissingFile) {
  const CreationCase cases[] = {
      {false, ERROR_DISK_FULL, "Too many files"},
      {true, ERROR_HANDLE_DISK_FULL, "Too many files"},
      {false, errorDiskQuotaExceeded, "Too many files"},
      {false, ERROR_ACCESS_DENIED, "Path/File access error"},
      {false, ERROR_FILE_NOT_FOUND, "File not found"},
      {true, ERROR_PATH_NOT_FOUND, "File not found"},
      {false, ERROR_WRITE_PROTECT, "Permission denied"},
      {false, ERROR_INVALID_PARAMETER, "Path/File access error"},
      {true, ERROR_INVALID_PARAMETER, "Too many files"},
      {false, ERROR_GEN_FAILURE, "Device I/O error"},
      {true, ERROR_NOT_ENOUGH_MEMORY, "Out of memory"},
  };
  expectCreatingAMissingFile(cases);
}

// Another process that makes the file between the open and the creation
// leaves a file to be opened: it is opened, with what that process wrote.
HANDLE WINAPI createdMeanwhile(LPCWSTR path, DWORD access, DWORD sharing,
                               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD attributes,
                               HANDLE model) {
  if (disposition == CREATE_NEW) {
    HANDLE other = realWin32Calls.createFile(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(other, "theirs", 6, &written, nullptr);
    CloseHandle(other);
  }
  return realWin32Calls.createFile(path, access, sharing, security, disposition, attributes, model);
}

TEST_F(WindowsFileFaults, AFileMadeMeanwhileIsOpened) {
  win32Calls.createFile = createdMeanwhile;
  openBinary(pathOf("race.nm"), 1);
  uint8_t field[6] = {};
  readField(1, field, 6);
  closeFiles(1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 6), "theirs");
}

// A file that another program holds open sharing it for reading alone: the
// opens for writing meet a sharing violation, the one for reading only is
// granted, and a write then fails as the file in use. A file that may only be
// read refuses the write as a matter of permissions.
TEST_F(WindowsFileFaults, AWriteToAFileThatAnotherProgramHolds) {
  for (bool held : {true, false}) {
    startCase();
    writeBytes("mess.ext", "abcd");
    HANDLE other = INVALID_HANDLE_VALUE;
    if (held) {
      other = CreateFileW(wideText(pathOf("mess.ext")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(other, INVALID_HANDLE_VALUE);
    } else {
      makeReadOnly("mess.ext");
    }
    openBinary(pathOf("mess.ext"), 1);
    uint8_t field[4];
    readField(1, field, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 4), "abcd") << held;
    EXPECT_EQ(failureOf([] { writeText(1, "zz"); }),
              held ? "Permission denied" : "Path/File access error");
    closeFiles(1);
    if (held) CloseHandle(other);
    EXPECT_EQ(readBytes("mess.ext"), "abcd") << held;
  }
}

TEST_F(WindowsFileFaults, Transfers) {
  const FaultCase cases[] = {
      {"read crc", {CallKind::pread, 1, ERROR_CRC, false}, "Device I/O error"},
      {"read refused", {CallKind::pread, 1, ERROR_ACCESS_DENIED, false}, "Path/File access error"},
      {"read locked", {CallKind::pread, 1, ERROR_LOCK_VIOLATION, false}, "Permission denied"},
      {"read not ready", {CallKind::pread, 1, ERROR_NOT_READY, false}, "Disk not ready"},
      {"read share gone", {CallKind::pread, 1, ERROR_NETNAME_DELETED, false}, "Device unavailable"},
      {"read memory", {CallKind::pread, 1, ERROR_NOT_ENOUGH_MEMORY, false}, "Out of memory"},
      {"write fault", {CallKind::pwrite, 1, ERROR_WRITE_FAULT, false}, "Device fault"},
      {"write protected", {CallKind::pwrite, 1, ERROR_WRITE_PROTECT, false}, "Permission denied"},
      {"write locked", {CallKind::pwrite, 1, ERROR_LOCK_VIOLATION, false}, "Permission denied"},
      {"write refused",
       {CallKind::pwrite, 1, ERROR_ACCESS_DENIED, false},
       "Path/File access error"},
      {"write wrong disk", {CallKind::pwrite, 1, ERROR_WRONG_DISK, false}, "Disk-media error"},
      {"write general", {CallKind::pwrite, 1, ERROR_GEN_FAILURE, false}, "Device I/O error"},
      {"anything else",
       {CallKind::pwrite, 1, ERROR_INVALID_PARAMETER, false},
       "Path/File access error"},
  };
  expectTransfers(cases);
}

// The end of the file, which a read at an offset reports as an error, is no
// failure: the rest of the field reads as zeros.
TEST_F(WindowsFileFaults, TheEndOfTheFileReadsAsZeros) {
  writeBytes("f", "ab");
  openBinary(pathOf("f"), 1);
  injectFault({CallKind::pread, 1, ERROR_HANDLE_EOF, false});
  uint8_t field[3] = {7, 7, 7};
  EXPECT_EQ(failureOf([&] { readField(1, field, 3); }), "");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 3), std::string(3, '\0'));
  // The real system at the real end.
  injectFault({});
  field[0] = field[1] = field[2] = 7;
  readFieldAt(1, 2, field, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 3), std::string("b\0\0", 3));
  closeFiles(1);
}

TEST_F(WindowsFileFaults, AFullDiskClosesTheFile) {
  const int errors[] = {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, errorDiskQuotaExceeded,
                        ERROR_FILE_TOO_LARGE};
  expectAFullDiskClosesTheFile(errors);
}

// The system may move fewer bytes than asked for; the rest follows at once.
BOOL WINAPI oneByteAtATime(HANDLE file, LPCVOID bytes, DWORD, LPDWORD done, LPOVERLAPPED at) {
  return realWin32Calls.writeFile(file, bytes, 1, done, at);
}
BOOL WINAPI oneByteRead(HANDLE file, LPVOID bytes, DWORD, LPDWORD done, LPOVERLAPPED at) {
  return realWin32Calls.readFile(file, bytes, 1, done, at);
}

TEST_F(WindowsFileFaults, PartialTransfersGoOn) {
  writeBytes("f", "abcdef");
  openBinary(pathOf("f"), 1);
  win32Calls.writeFile = oneByteAtATime;
  win32Calls.readFile = oneByteRead;
  writeFieldAt(1, 2, reinterpret_cast<const uint8_t*>("XYZ"), 3);
  uint8_t field[8] = {};
  readFieldAt(1, 1, field, 8);
  closeFiles(1);
  EXPECT_EQ(readBytes("f"), "aXYZef");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 8), std::string("aXYZef\0\0", 8));
}

TEST_F(WindowsFileFaults, OutputFlushAndClose) {
  const FaultCase cases[] = {
      {"cut refused",
       {CallKind::ftruncate, 1, ERROR_ACCESS_DENIED, false},
       "Path/File access error"},
      {"cut fault", {CallKind::ftruncate, 1, ERROR_WRITE_FAULT, false}, "Device fault"},
      {"cut locked", {CallKind::ftruncate, 1, ERROR_LOCK_VIOLATION, false}, "Permission denied"},
      {"write full", {CallKind::pwrite, 1, ERROR_DISK_FULL, false}, "Disk full"},
      {"write failed", {CallKind::pwrite, 1, ERROR_GEN_FAILURE, false}, "Device I/O error"},
      {"release failed", {CallKind::close, 1, ERROR_GEN_FAILURE, false}, "Device I/O error"},
      {"release full", {CallKind::close, 1, ERROR_DISK_FULL, false}, "Disk full"},
      {"release fault", {CallKind::close, 1, ERROR_WRITE_FAULT, false}, "Device fault"},
  };
  expectOutputFlushAndClose(cases);
}

TEST_F(WindowsFileFaults, FlushToDisk) {
  const FaultCase cases[] = {
      {"fault", {CallKind::fdatasync, 1, ERROR_WRITE_FAULT, false}, "Device fault"},
      {"general", {CallKind::fdatasync, 1, ERROR_GEN_FAILURE, false}, "Device I/O error"},
      {"memory", {CallKind::fdatasync, 1, ERROR_NO_SYSTEM_RESOURCES, false}, "Out of memory"},
      {"full", {CallKind::fdatasync, 1, ERROR_DISK_FULL, false}, "Disk full"},
  };
  expectFlushToDisk(cases);
}

}  // namespace
}  // namespace talmira::test
