// The file layer's fixture on the Windows half: the faults put into the
// Win32Calls table beneath the file layer: the open is CreateFileW, the
// transfers ReadFile and WriteFile, the cut SetEndOfFile, the flush
// FlushFileBuffers, the release CloseHandle and the lock LockFileEx.
#include "file_layer_fixture.h"
#include "injected_faults.h"
#include "platform/win32_calls.h"
#include "support/wide_text.h"

#include <windows.h>

namespace talmira::test {

namespace {

bool failsNow(CallKind kind) {
  const int error = errorOfNextCall(kind);
  if (error != 0) SetLastError(static_cast<DWORD>(error));
  return error != 0;
}

HANDLE WINAPI faultyCreate(LPCWSTR path, DWORD access, DWORD sharing,
                           LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD attributes,
                           HANDLE model) {
  if (failsNow(CallKind::open)) return INVALID_HANDLE_VALUE;
  if ((access & GENERIC_WRITE) != 0 && writesRefused(narrowText(path))) {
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

void putFaultyCalls() {
  win32Calls = realWin32Calls;
  win32Calls.createFile = faultyCreate;
  win32Calls.readFile = faultyRead;
  win32Calls.writeFile = faultyWrite;
  win32Calls.setEndOfFile = faultySetEndOfFile;
  win32Calls.flushFileBuffers = faultyFlushFileBuffers;
  win32Calls.closeHandle = faultyCloseHandle;
  win32Calls.lockFileEx = faultyLockFileEx;
}

void putRealCalls() { win32Calls = realWin32Calls; }

void FileLayerTest::fillDisk() const {
  injectFault({CallKind::pwrite, 1, static_cast<int>(ERROR_DISK_FULL), true});
}

}  // namespace talmira::test
