// The file layer's fixture on the Windows half: a temporary folder, with
// faults put into the Win32Calls table: the open is CreateFileW, the
// transfers ReadFile and WriteFile, the cut SetEndOfFile, the flush
// FlushFileBuffers, the release CloseHandle and the lock LockFileEx.
#include "file_layer_fixture.h"
#include "injected_faults.h"
#include "platform/win32_calls.h"
#include "support/temp_dir.h"
#include "support/wide_text.h"

#include <windows.h>

#include <filesystem>
#include <memory>

namespace talmira::test {

namespace {

InjectedFault armed;
int counts[7];
std::wstring refusedSuffix;
std::unique_ptr<TempDir> testDirectory;
std::filesystem::path savedWorkingDirectory;

bool failsNow(CallKind kind) {
  int made = ++counts[static_cast<int>(kind)];
  if (armed.nth == 0 || armed.kind != kind) return false;
  if (made == armed.nth || (armed.persistent && made > armed.nth)) {
    SetLastError(static_cast<DWORD>(armed.error));
    return true;
  }
  return false;
}

bool endsWith(const wchar_t* path, const std::wstring& suffix) {
  const std::wstring text = path;
  return !suffix.empty() && text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

HANDLE WINAPI faultyCreate(LPCWSTR path, DWORD access, DWORD sharing,
                           LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD attributes,
                           HANDLE model) {
  if (failsNow(CallKind::open)) return INVALID_HANDLE_VALUE;
  if ((access & GENERIC_WRITE) != 0 && endsWith(path, refusedSuffix)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return realWin32Calls.createFile(path, access, sharing, security, disposition, attributes, model);
}
BOOL WINAPI faultyRead(HANDLE file, LPVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED at) {
  if (!failsNow(CallKind::pread)) return realWin32Calls.readFile(file, bytes, count, done, at);
  *done = 0;
  return FALSE;
}
BOOL WINAPI faultyWrite(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED at) {
  if (!failsNow(CallKind::pwrite)) return realWin32Calls.writeFile(file, bytes, count, done, at);
  *done = 0;
  return FALSE;
}
BOOL WINAPI faultySetEndOfFile(HANDLE file) {
  return failsNow(CallKind::ftruncate) ? FALSE : realWin32Calls.setEndOfFile(file);
}
BOOL WINAPI faultyFlushFileBuffers(HANDLE file) {
  return failsNow(CallKind::fdatasync) ? FALSE : realWin32Calls.flushFileBuffers(file);
}
BOOL WINAPI faultyCloseHandle(HANDLE file) {
  if (!failsNow(CallKind::close)) return realWin32Calls.closeHandle(file);
  // The handle is released all the same, or the test's folder would stay.
  const DWORD error = GetLastError();
  realWin32Calls.closeHandle(file);
  SetLastError(error);
  return FALSE;
}

BOOL WINAPI faultyLockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD countLow,
                             DWORD countHigh, LPOVERLAPPED at) {
  if (failsNow(CallKind::lock)) return FALSE;
  return realWin32Calls.lockFileEx(file, flags, reserved, countLow, countHigh, at);
}

}  // namespace

const char* linkedFileHalf() { return "win32"; }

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
  win32Calls = realWin32Calls;
  win32Calls.createFile = faultyCreate;
  win32Calls.readFile = faultyRead;
  win32Calls.writeFile = faultyWrite;
  win32Calls.setEndOfFile = faultySetEndOfFile;
  win32Calls.flushFileBuffers = faultyFlushFileBuffers;
  win32Calls.closeHandle = faultyCloseHandle;
  win32Calls.lockFileEx = faultyLockFileEx;
  startFileRun();
}

void FileLayerTest::startCase() {
  closeAllFiles();
  startFileRun();
  injectFault({});
  refusedSuffix.clear();
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::u8path(directory()))) {
    std::filesystem::remove_all(entry.path());
  }
}

void FileLayerTest::TearDown() {
  armed = {};
  closeAllFiles();
  win32Calls = realWin32Calls;
  testDirectory.reset();
}

const std::string& FileLayerTest::directory() const { return testDirectory->path; }

std::string FileLayerTest::pathOf(const std::string& name) const { return testDirectory->at(name); }

void FileLayerTest::writeBytes(const std::string& name, const std::string& bytes) const {
  writeFileBytes(pathOf(name), bytes);
}

std::string FileLayerTest::readBytes(const std::string& name) const {
  return fileExists(pathOf(name)) ? readFileBytes(pathOf(name)) : "";
}

bool FileLayerTest::exists(const std::string& name) const { return fileExists(pathOf(name)); }

void FileLayerTest::makeDirectory(const std::string& name) const {
  talmira::test::makeDirectory(pathOf(name));
}

// The administrator who may run the tests is refused nothing: the open is refused instead.
void FileLayerTest::makeReadOnly(const std::string& name) const {
  refusedSuffix = wideText("\\" + name);
}

void FileLayerTest::fillDisk() const {
  injectFault({CallKind::pwrite, 1, static_cast<int>(ERROR_DISK_FULL), true});
}

int FileLayerTest::writesMade() const { return callsMade(CallKind::pwrite); }

void FileLayerTest::enterDirectory(const std::string& name) const {
  savedWorkingDirectory = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::u8path(name.empty() ? directory() : pathOf(name)));
}

void FileLayerTest::leaveDirectory() const { std::filesystem::current_path(savedWorkingDirectory); }

}  // namespace talmira::test
