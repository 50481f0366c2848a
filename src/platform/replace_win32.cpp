// Files named as the system names them, on Windows: the name as given, made
// UTF-16, and the replacement of a file by MoveFileExW. Every call goes
// through the Win32Calls table.
#include "platform/files_win32.h"
#include "platform/platform.h"
#include "platform/win32_calls.h"
#include "platform/wtf8_win32.h"

#include <windows.h>

namespace talmira {

namespace {

// Others may read, write, rename or delete the file while it is open here; the open itself keeps
// nobody out.
constexpr DWORD shareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Disposition {
  DWORD access;
  DWORD creation;
};

// Only lockKeeping takes a file that is there and makes one that is not; creating fails when the
// name is taken, reading when it is missing.
Disposition dispositionFor(PlainOpen how) {
  switch (how) {
    case PlainOpen::reading: return {GENERIC_READ, OPEN_EXISTING};
    case PlainOpen::lockKeeping: return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS};
    case PlainOpen::creating: return {GENERIC_WRITE, CREATE_NEW};
  }
  // Reached only by a value that no case names; it falls back to the opening that creates nothing
  // and cannot write.
  return {GENERIC_READ, OPEN_EXISTING};
}

}  // namespace

OsFault openPlainFile(const std::string& path, PlainOpen how, OsFile& file) {
  std::wstring wide;
  if (!wideFromWtf8(path, wide)) return OsFault::badName;
  const Disposition disposition = dispositionFor(how);
  HANDLE handle = win32Calls.createFile(wide.c_str(), disposition.access, shareEverything, nullptr,
                                        disposition.creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Read only once the handle has proved invalid: OPEN_ALWAYS leaves ERROR_ALREADY_EXISTS behind
    // even when it succeeds on an existing file.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      return OsFault::sharingViolation;
    }
    return openFault(error, wide);
  }
  return fileOfHandle(handle, file);
}

OsFault replaceFile(const std::string& from, const std::string& to) {
  std::wstring wideFrom;
  std::wstring wideTo;
  if (!wideFromWtf8(from, wideFrom) || !wideFromWtf8(to, wideTo)) return OsFault::badName;
  // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of turning into a copy.
  if (win32Calls.moveFileEx(wideFrom.c_str(), wideTo.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
    return OsFault::none;
  }
  return openFault(GetLastError(), wideTo);
}

OsFault removePlainFile(const std::string& path) {
  std::wstring wide;
  if (!wideFromWtf8(path, wide)) return OsFault::badName;
  if (win32Calls.deleteFile(wide.c_str()) != FALSE) return OsFault::none;
  const DWORD error = GetLastError();
  // A file already gone counts as removed, but a missing directory on the way to it
  // (ERROR_PATH_NOT_FOUND) is still a fault.
  return error == ERROR_FILE_NOT_FOUND ? OsFault::none : openFault(error, wide);
}

}  // namespace talmira
