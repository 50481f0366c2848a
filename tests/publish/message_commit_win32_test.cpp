// The commit of an append on Windows, in-process through the Win32Calls
// table: the texts and the entries are written, both files are flushed with
// FlushFileBuffers, and only then is the count written and flushed. A
// failure at any call before the count leaves the old count, so the append
// announces nothing of itself.
#include "files/file_layer_fixture.h"
#include "files/injected_faults.h"

#include "hostdata/data_directory.h"
#include "platform/win32_calls.h"
#include "publish/host_messages.h"
#include "scoring/report_lines.h"
#include "support/lock_wait.h"
#include "support/wide_text.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace talmira::test {
namespace {

struct Call {
  CallKind kind;
  std::string file;  // the last component of the name it was opened by
  int64_t offset = 0;
  DWORD count = 0;

  bool operator==(const Call&) const = default;
};

std::vector<Call> calls;
std::map<HANDLE, std::string> fileNames;
// The fixture's faulty calls, which the recording ones hand on to.
Win32Calls beneath;

std::string lastComponent(LPCWSTR path) {
  std::string name;
  for (const wchar_t* c = path; *c != 0; ++c) {
    if (*c == L'\\') {
      name.clear();
    } else {
      name += static_cast<char>(*c);
    }
  }
  return name;
}

HANDLE WINAPI recordedCreate(LPCWSTR path, DWORD access, DWORD sharing,
                             LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD attributes,
                             HANDLE model) {
  HANDLE file = beneath.createFile(path, access, sharing, security, disposition, attributes, model);
  if (file != INVALID_HANDLE_VALUE) fileNames[file] = lastComponent(path);
  return file;
}
BOOL WINAPI recordedWrite(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED at) {
  const int64_t offset =
      at == nullptr ? -1 : static_cast<int64_t>(uint64_t{at->OffsetHigh} << 32 | at->Offset);
  calls.push_back({CallKind::pwrite, fileNames[file], offset, count});
  return beneath.writeFile(file, bytes, count, done, at);
}
BOOL WINAPI recordedFlush(HANDLE file) {
  calls.push_back({CallKind::fdatasync, fileNames[file]});
  return beneath.flushFileBuffers(file);
}
BOOL WINAPI recordedClose(HANDLE file) {
  calls.push_back({CallKind::close, fileNames[file]});
  fileNames.erase(file);
  return beneath.closeHandle(file);
}

// One old message to race 3, "ABCDE"; races 2 and 5 take part.
class MessageCommit : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    beneath = win32Calls;
    win32Calls.createFile = recordedCreate;
    win32Calls.writeFile = recordedWrite;
    win32Calls.flushFileBuffers = recordedFlush;
    win32Calls.closeHandle = recordedClose;
    for (int i = 1; i <= raceCount; ++i) {
      RaceEntry& row = standings.rows[i];
      row.raceNumber = static_cast<int16_t>(i);
      std::memset(row.name, ' ', raceNameLength);
      row.name[0] = static_cast<uint8_t>('A' + i);
      row.active = i == 2 || i == 5 ? 1 : 0;
    }
  }

  void writeOldMessage() const {
    writeBytes("messpnt.ext", std::string("\x01\x00\x03\x00\x01\x00\x00\x00\x05\x00", 10));
    writeBytes("mess.ext", "ABCDE");
  }

  void append() {
    calls.clear();
    ReportLines report = buildReportLines(standings, 9);
    const int16_t totalLength = encodeReportLines(report);
    const DataDirectory data = resolveDataDirectory(readCommandArgument({directory() + "\\"}));
    appendHostMessages(data, standings, report, totalLength, HostFiles{});
  }

  int16_t count() const {
    const std::string index = readBytes("messpnt.ext");
    return static_cast<int16_t>(static_cast<uint8_t>(index[0]) | static_cast<uint8_t>(index[1])
                                                                     << 8);
  }

  Standings standings;
};

TEST_F(MessageCommit, TheCountIsWrittenLastAfterBothFilesReachTheDisk) {
  writeOldMessage();
  append();
  EXPECT_EQ(count(), 3);
  // Texts and entries first, each at its offset beyond the old ones.
  size_t i = 0;
  for (; i < calls.size() && calls[i].kind == CallKind::pwrite; ++i) {
    EXPECT_GE(calls[i].offset, calls[i].file == "messpnt.ext" ? 10 : 5) << i;
  }
  EXPECT_EQ(i, 2u * 7u) << "two texts of six lines and two entries";
  const std::vector<Call> commit = {
      {CallKind::fdatasync, "mess.ext"},       {CallKind::fdatasync, "messpnt.ext"},
      {CallKind::pwrite, "messpnt.ext", 0, 2}, {CallKind::fdatasync, "messpnt.ext"},
      {CallKind::close, "mess.ext"},           {CallKind::close, "messpnt.ext"},
  };
  ASSERT_EQ(calls.size(), i + commit.size());
  for (size_t k = 0; k < commit.size(); ++k) EXPECT_EQ(calls[i + k], commit[k]) << k;
}

// Each call of a clean append fails in turn: up to the write of the count
// the old count stands, after it the new one; the old message is kept either
// way.
TEST_F(MessageCommit, AFailureAtAnyCallBeforeTheCountAnnouncesNothing) {
  writeOldMessage();
  append();
  const std::vector<Call> clean = calls;
  size_t countWrite = 0;
  while (countWrite < clean.size() &&
         (clean[countWrite].kind != CallKind::pwrite || clean[countWrite].offset != 0)) {
    ++countWrite;
  }
  ASSERT_LT(countWrite, clean.size());
  struct Error {
    int code;
    const char* message;
  };
  for (const Error& error :
       {Error{ERROR_WRITE_FAULT, "Device fault"}, Error{ERROR_DISK_FULL, "Disk full"}}) {
    for (size_t k = 0; k < clean.size(); ++k) {
      startCase();
      writeOldMessage();
      int nth = 0;
      for (size_t j = 0; j <= k; ++j) nth += clean[j].kind == clean[k].kind ? 1 : 0;
      injectFault({clean[k].kind, nth, error.code, false});
      const std::string what = std::to_string(k) + " " + clean[k].file + " " + error.message;
      EXPECT_EQ(failureOf([&] { append(); }), error.message) << what;
      closeAllFiles();
      EXPECT_EQ(count(), k <= countWrite ? 1 : 3) << what;
      EXPECT_EQ(readBytes("messpnt.ext").substr(2, 8),
                std::string("\x03\x00\x01\x00\x00\x00\x05\x00", 8))
          << what;
      EXPECT_EQ(readBytes("mess.ext").substr(0, 5), "ABCDE") << what;
    }
  }
}

// Another program that holds the index's lock, the range far past the data
// that every talmira locks: the append waits for it and then fails with
// "Permission denied", both files as they were; once the lock is given up,
// the next append goes through.
TEST_F(MessageCommit, AnIndexLockedByAnotherHandleIsWaitedForThenRefused) {
  writeOldMessage();
  HANDLE holder = CreateFileW(wideText(pathOf("messpnt.ext")).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The last 64 KiB below 2^63.
  OVERLAPPED range{};
  range.Offset = 0xFFFF0000u;
  range.OffsetHigh = 0x7FFFFFFFu;
  ASSERT_TRUE(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0x10000, 0,
                         &range));
  {
    const ShorterLockWait shorter(std::chrono::milliseconds(200));
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(failureOf([&] { append(); }), "Permission denied");
    EXPECT_GE(GetTickCount64() - start, 200u);
  }
  closeAllFiles();
  EXPECT_EQ(readBytes("messpnt.ext"), std::string("\x01\x00\x03\x00\x01\x00\x00\x00\x05\x00", 10));
  EXPECT_EQ(readBytes("mess.ext"), "ABCDE");
  UnlockFileEx(holder, 0, 0x10000, 0, &range);
  CloseHandle(holder);
  append();
  EXPECT_EQ(count(), 3);
}

}  // namespace
}  // namespace talmira::test
