// Files on Windows: opens that ask for no sharing restriction, transfers at
// an offset, truncation, flushes, locks and closes, every call through the
// Win32Calls table. Paths come from systemPath() in the \\?\ form and reach
// the system as UTF-16; the file system ignores letter case itself.
#include "platform/files_win32.h"
#include "platform/platform.h"
#include "platform/win32_calls.h"
#include "platform/wtf8_win32.h"

#include <windows.h>

#include <cstring>

namespace talmira {

namespace {

constexpr DWORD shareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD rightsFor(FileAccess access) {
  switch (access) {
    case FileAccess::readWrite: return GENERIC_READ | GENERIC_WRITE;
    case FileAccess::writeOnly: return GENERIC_WRITE;
    case FileAccess::readOnly: return GENERIC_READ;
  }
  return GENERIC_READ;
}

// A file system that cannot name its files (the call refused) leaves the
// file without an identity, as an id of 0 does: the file is still usable.
FileIdentity identityOf(HANDLE handle) {
  FILE_ID_INFO info{};
  FileIdentity identity;
  if (win32Calls.getFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info) == FALSE) {
    return identity;
  }
  static_assert(sizeof info.FileId.Identifier == sizeof identity.idLow + sizeof identity.idHigh);
  identity.volume = info.VolumeSerialNumber;
  std::memcpy(&identity.idLow, info.FileId.Identifier, sizeof identity.idLow);
  std::memcpy(&identity.idHigh, info.FileId.Identifier + sizeof identity.idLow,
              sizeof identity.idHigh);
  return identity;
}

OVERLAPPED at(int64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  place.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return place;
}

// The locked range: the last 64 KiB below 2^63, far past any data, since a
// lock on Windows bars the reads and writes of other handles in its range, and
// a host that takes no lock must read and write as before.
constexpr int64_t lockedRangeStart = INT64_MAX - 0xFFFF;
constexpr DWORD lockedRangeLength = 0x10000;

}  // namespace

// Nothing is cached between runs on Windows: the current directory is asked
// for by each name that needs it, and letter case is the file system's.
void startFileRun() {}

OsFault spellDirectoryOnDisk(const std::string& path, std::string& spelled) {
  spelled = path;
  return OsFault::none;
}

OsFault openFile(const std::string& path, FileAccess access, OsFile& file) {
  std::wstring wide;
  if (!wideFromWtf8(path, wide)) return OsFault::badName;
  HANDLE handle = win32Calls.createFile(wide.c_str(), rightsFor(access), shareEverything, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return openFault(GetLastError(), wide);
  return fileOfHandle(handle, file);
}

OsFault fileOfHandle(HANDLE handle, OsFile& file) {
  OsFile opened;
  opened.handle = reinterpret_cast<OsHandle>(handle);
  opened.isDevice = win32Calls.getFileType(handle) != FILE_TYPE_DISK;
  if (!opened.isDevice) {
    LARGE_INTEGER size{};
    if (win32Calls.getFileSizeEx(handle, &size) == FALSE) {
      const OsFault fault = faultOf(GetLastError());
      win32Calls.closeHandle(handle);
      return fault;
    }
    opened.length = size.QuadPart;
    opened.identity = identityOf(handle);
  }
  file = opened;
  return OsFault::none;
}

OsFault createEmptyFile(const std::string& path) {
  std::wstring wide;
  if (!wideFromWtf8(path, wide)) return OsFault::badName;
  HANDLE handle = win32Calls.createFile(wide.c_str(), GENERIC_WRITE, shareEverything, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Another process made it in between: it is there to be opened.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return OsFault::none;
    return openFault(error, wide);
  }
  // NTFS journals the new entry itself: no directory to flush.
  win32Calls.closeHandle(handle);
  return OsFault::none;
}

OsTransfer readFileAt(const OsFile& file, uint8_t* bytes, uint32_t count, int64_t offset) {
  OsTransfer transfer;
  while (transfer.done < count) {
    OVERLAPPED place = at(offset + transfer.done);
    DWORD got = 0;
    if (win32Calls.readFile(handleOf(file), bytes + transfer.done, count - transfer.done, &got,
                            file.isDevice ? nullptr : &place) == FALSE) {
      const DWORD error = GetLastError();
      // The end of the file, or of a pipe whose writer has gone: the rest
      // reads as zeros.
      if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE) transfer.fault = faultOf(error);
      break;
    }
    if (got == 0) break;
    transfer.done += got;
  }
  return transfer;
}

OsTransfer writeFileAt(const OsFile& file, const uint8_t* bytes, uint32_t count, int64_t offset) {
  OsTransfer transfer;
  while (transfer.done < count) {
    OVERLAPPED place = at(offset + transfer.done);
    DWORD put = 0;
    if (win32Calls.writeFile(handleOf(file), bytes + transfer.done, count - transfer.done, &put,
                             file.isDevice ? nullptr : &place) == FALSE) {
      transfer.fault = faultOf(GetLastError());
      break;
    }
    if (put == 0) {
      transfer.fault = OsFault::noRoom;
      break;
    }
    transfer.done += put;
  }
  return transfer;
}

OsFault truncateFile(const OsFile& file) {
  if (file.isDevice) return OsFault::none;
  LARGE_INTEGER start{};
  if (win32Calls.setFilePointerEx(handleOf(file), start, nullptr, FILE_BEGIN) == FALSE ||
      win32Calls.setEndOfFile(handleOf(file)) == FALSE) {
    return faultOf(GetLastError());
  }
  return OsFault::none;
}

OsFault flushFileToDisk(const OsFile& file) {
  if (file.isDevice || win32Calls.flushFileBuffers(handleOf(file)) != FALSE) return OsFault::none;
  return faultOf(GetLastError());
}

OsFault lockFile(OsFile& file, FileLock lock) {
  OVERLAPPED place = at(lockedRangeStart);
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (lock == FileLock::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (win32Calls.lockFileEx(handleOf(file), flags, 0, lockedRangeLength, 0, &place) == FALSE) {
    return faultOf(GetLastError());
  }
  file.locked = true;
  if (file.isDevice) return OsFault::none;
  // Another locker may have changed the file between the open and the lock.
  LARGE_INTEGER size{};
  if (win32Calls.getFileSizeEx(handleOf(file), &size) == FALSE) return faultOf(GetLastError());
  file.length = size.QuadPart;
  return OsFault::none;
}

OsFault closeFile(const OsFile& file) {
  // Windows frees the locks of a closed handle only some time after the
  // close, so a run that follows at once could find the lock still held.
  // A refused release is passed over: the close releases it all the same.
  if (file.locked) {
    OVERLAPPED place = at(lockedRangeStart);
    win32Calls.unlockFileEx(handleOf(file), 0, lockedRangeLength, 0, &place);
  }
  if (win32Calls.closeHandle(handleOf(file)) != FALSE) return OsFault::none;
  return faultOf(GetLastError());
}

}  // namespace talmira
