/*
 * Holds the table through which system calls are made and turns the error codes they leave into
 * the program's own faults. A failed call's code goes through faultOf, which looks at nothing but
 * the number; openFault adds a second look at the path for opens, creations and renames. That look
 * also goes through the replaceable table, so a wrapper put there decides its outcome too.
 */
#include "platform/win32_calls.h"
#include "platform/platform.h"

#include <windows.h>

namespace talmira {

// Designated initialisers must follow the order of the members in Win32Calls. A member left out
// here would be a null pointer, failing only when called.
const Win32Calls realWin32Calls = {
    .createFile = CreateFileW,
    .readFile = ReadFile,
    .writeFile = WriteFile,
    .setFilePointerEx = SetFilePointerEx,
    .setEndOfFile = SetEndOfFile,
    .flushFileBuffers = FlushFileBuffers,
    .closeHandle = CloseHandle,
    .lockFileEx = LockFileEx,
    .unlockFileEx = UnlockFileEx,
    .getFileType = GetFileType,
    .getFileSizeEx = GetFileSizeEx,
    .getFileInformationByHandleEx = GetFileInformationByHandleEx,
    .setFileInformationByHandle = SetFileInformationByHandle,
    .getKernelObjectSecurity = GetKernelObjectSecurity,
    .setKernelObjectSecurity = SetKernelObjectSecurity,
    .getVolumeInformationByHandle = GetVolumeInformationByHandleW,
    .lcMapStringEx = LCMapStringEx,
    .getFileAttributes = GetFileAttributesW,
    .getDriveType = GetDriveTypeW,
    .getCurrentDirectory = GetCurrentDirectoryW,
    .getFullPathName = GetFullPathNameW,
    .moveFileEx = MoveFileExW,
    .deleteFile = DeleteFileW,
};
// A copy, so replacing an entry leaves realWin32Calls intact to restore from. It must stay below
// that table, because objects in one file are initialised in order of definition.
Win32Calls win32Calls = realWin32Calls;

namespace {

// Not in mingw-w64's headers.
constexpr DWORD errorDiskQuotaExceeded = 1295;

bool isDirectory(const std::wstring& path) {
  const DWORD attributes = win32Calls.getFileAttributes(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a failed query would pass
  // for a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

OsFault faultOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return OsFault::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return OsFault::pathNotFound;
    case ERROR_ACCESS_DENIED: return OsFault::accessRefused;
    // A write-protected medium or a mapped section refuses like a lock held by
    // someone else: "Permission denied" wherever it happens.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_USER_MAPPED_FILE:
    // A creation that must make the file anew (CREATE_NEW) meets an entry there.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return OsFault::sharingViolation;
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED: return OsFault::deviceUnavailable;
    case ERROR_NOT_READY: return OsFault::notReady;
    case ERROR_WRITE_FAULT: return OsFault::writeFault;
    case ERROR_WRONG_DISK:
    case ERROR_UNRECOGNIZED_MEDIA: return OsFault::mediaUnreadable;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_SEEK:
    case ERROR_GEN_FAILURE:
    case ERROR_UNEXP_NET_ERR: return OsFault::deviceIo;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case errorDiskQuotaExceeded: return OsFault::noRoom;
    case ERROR_FILE_TOO_LARGE: return OsFault::fileTooLarge;
    case ERROR_TOO_MANY_OPEN_FILES: return OsFault::noFreeHandle;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES: return OsFault::outOfMemory;
    case ERROR_FILENAME_EXCED_RANGE: return OsFault::nameTooLong;
    case ERROR_INVALID_NAME: return OsFault::badName;
    // Only a lock meets it: a file system that keeps no locks.
    case ERROR_NOT_SUPPORTED: return OsFault::locksUnsupported;
    // Unlisted codes, 0 included, end here.
    default: return OsFault::other;
  }
}

// The error is passed in by value because the attribute query may replace the thread's last error.
OsFault openFault(DWORD error, const std::wstring& path) {
  const OsFault fault = faultOf(error);
  // ERROR_ACCESS_DENIED on a directory gives isDirectory; on a file, or where the query fails, it
  // stays accessRefused. Other faults skip the query.
  return fault == OsFault::accessRefused && isDirectory(path) ? OsFault::isDirectory : fault;
}

}  // namespace talmira
