// Files named as the system names them, on Windows: the name as given, made
// UTF-16, what stands at a name, and the replacement of a file by
// MoveFileExW with the old file's access kept. Every call goes through the
// Win32Calls table.
#include "base/ascii_case.h"
#include "platform/files_win32.h"
#include "platform/platform.h"
#include "platform/win32_calls.h"
#include "platform/wtf8_win32.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace talmira {

namespace {

constexpr DWORD shareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Disposition {
  DWORD access;
  DWORD creation;
};

Disposition dispositionFor(PlainOpen how) {
  switch (how) {
    case PlainOpen::reading: return {GENERIC_READ, OPEN_EXISTING};
    case PlainOpen::lockKeeping: return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS};
    // The creator may always change the DACL of its new file: keepAccessOf does.
    case PlainOpen::creating: return {GENERIC_WRITE | WRITE_DAC, CREATE_NEW};
  }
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
    return openFault(GetLastError(), wide);
  }
  return fileOfHandle(handle, file);
}

OsFault replaceFile(const std::string& from, const std::string& to) {
  std::wstring wideFrom;
  std::wstring wideTo;
  if (!wideFromWtf8(from, wideFrom) || !wideFromWtf8(to, wideTo)) return OsFault::badName;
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
  return error == ERROR_FILE_NOT_FOUND ? OsFault::none : openFault(error, wide);
}

namespace {

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The text from `from` up to the next backslash.
std::string_view componentAt(std::string_view path, size_t from) {
  const size_t end = path.find('\\', from);
  return path.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

// A full name that reaches a device rather than a file, known without opening it: the device
// spaces \\.\ and \\?\ other than a drive's or a share's files (pipes, volumes, consoles), a
// share's pipes and mailslots, and a last component that names a device in any directory.
bool reachesDevice(std::string_view full) {
  std::string_view rest = full;
  bool share = false;
  if (rest.starts_with("\\\\?\\") || rest.starts_with("\\\\.\\")) {
    rest.remove_prefix(4);
    if (rest.size() >= 4 && sameIgnoringCase(rest.substr(0, 4), "UNC\\")) {
      rest.remove_prefix(4);
      share = true;
    } else if (rest.size() < 3 || !isLetter(rest[0]) || rest[1] != ':' || rest[2] != '\\') {
      return true;
    }
  } else if (rest.starts_with("\\\\")) {
    rest.remove_prefix(2);
    share = true;
  }
  if (share) {
    const std::string_view server = componentAt(rest, 0);
    const std::string_view name =
        server.size() < rest.size() ? componentAt(rest, server.size() + 1) : std::string_view();
    if (sameIgnoringCase(name, "pipe") || sameIgnoringCase(name, "mailslot")) return true;
  }
  return isDeviceName(full.substr(full.rfind('\\') + 1));
}

// What stands at the name, opened for its attributes alone: nothing is read, no other open is
// refused, and a file held by another is not waited for. A link is followed unless `ownself`.
HANDLE openForAttributes(const std::wstring& path, bool ownself) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (ownself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  return win32Calls.createFile(path.c_str(), FILE_READ_ATTRIBUTES, shareEverything, nullptr,
                               OPEN_EXISTING, flags, nullptr);
}

// The attributes and reparse tag of an open handle; the handle is closed when they cannot be had.
OsFault tagOf(HANDLE handle, FILE_ATTRIBUTE_TAG_INFO& tag) {
  if (win32Calls.getFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) !=
      FALSE) {
    return OsFault::none;
  }
  const OsFault fault = faultOf(GetLastError());
  win32Calls.closeHandle(handle);
  return fault;
}

// Symbolic links and junctions; other reparse points (a file in the cloud, a deduplicated
// one) are files of their own.
bool isLink(const FILE_ATTRIBUTE_TAG_INFO& tag) {
  return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// What the handle reaches, which is no link; the handle is closed.
OsFault kindOfHandle(HANDLE handle, const FILE_ATTRIBUTE_TAG_INFO& tag, PlainFacts& facts) {
  if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.kind = PlainKind::other;
    win32Calls.closeHandle(handle);
    return OsFault::none;
  }
  OsFile file;
  const OsFault fault = fileOfHandle(handle, file);
  if (fault != OsFault::none) return fault;
  facts.kind = file.isDevice ? PlainKind::other : PlainKind::regular;
  facts.identity = file.identity;
  win32Calls.closeHandle(handle);
  return OsFault::none;
}

}  // namespace

// Windows has no name through a process's open files, as /dev/stdout: its
// consoles and pipes are devices, refused by name.
OsFault examinePlainFile(const std::string& path, PlainFacts& facts) {
  facts = {};
  std::wstring wide;
  if (!wideFromWtf8(path, wide)) return OsFault::badName;
  std::wstring full;
  OsFault fault = fullPathOf(wide, full);
  if (fault != OsFault::none) return fault;
  if (reachesDevice(wtf8FromWide(full))) {
    facts.kind = PlainKind::other;
    return OsFault::none;
  }
  HANDLE handle = openForAttributes(full, true);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return isMissing(error) ? OsFault::none : faultOf(error);
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  fault = tagOf(handle, tag);
  if (fault != OsFault::none) return fault;
  if (!isLink(tag)) return kindOfHandle(handle, tag, facts);
  win32Calls.closeHandle(handle);
  facts.isLink = true;
  handle = openForAttributes(full, false);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (isMissing(error)) {
      facts.kind = PlainKind::danglingLink;
      return OsFault::none;
    }
    // Links that lead round in a circle, or too many in a row.
    if (error == ERROR_CANT_RESOLVE_FILENAME) {
      facts.kind = PlainKind::other;
      return OsFault::none;
    }
    return faultOf(error);
  }
  fault = tagOf(handle, tag);
  if (fault != OsFault::none) return fault;
  return kindOfHandle(handle, tag, facts);
}

namespace {

// The attributes that a replace keeps. The read-only one is left out, as a read-only file cannot
// be replaced in its turn; the archive one is the system's, set on every file written anew so
// that a backup takes it.
constexpr DWORD keptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The DACL of `from` given to `to`, exactly as it stands, its inherited entries and its
// protection from the directory's included.
OsFault copyDacl(HANDLE from, HANDLE to) {
  std::vector<uint64_t> descriptor;  // a self-relative descriptor, aligned for its parts
  DWORD needed = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD size = static_cast<DWORD>(descriptor.size() * sizeof(uint64_t));
    if (win32Calls.getKernelObjectSecurity(from, DACL_SECURITY_INFORMATION, descriptor.data(), size,
                                           &needed) != FALSE) {
      if (win32Calls.setKernelObjectSecurity(to, DACL_SECURITY_INFORMATION, descriptor.data()) !=
          FALSE) {
        return OsFault::none;
      }
      return faultOf(GetLastError());
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return faultOf(GetLastError());
    descriptor.resize((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  }
  return OsFault::other;
}

OsFault copyAccess(HANDLE from, HANDLE to) {
  FILE_BASIC_INFO basic{};
  DWORD volumeFlags = 0;
  if (win32Calls.getFileInformationByHandleEx(from, FileBasicInfo, &basic, sizeof basic) == FALSE ||
      win32Calls.getVolumeInformationByHandle(from, nullptr, 0, nullptr, nullptr, &volumeFlags,
                                              nullptr, 0) == FALSE) {
    return faultOf(GetLastError());
  }
  // FAT and exFAT keep no security: every file there is open to all.
  if ((volumeFlags & FILE_PERSISTENT_ACLS) != 0) {
    const OsFault fault = copyDacl(from, to);
    if (fault != OsFault::none) return fault;
  }
  const DWORD kept = basic.FileAttributes & keptAttributes;
  if (kept == 0) return OsFault::none;
  // Times of 0 are left as they are.
  FILE_BASIC_INFO fresh{};
  fresh.FileAttributes = kept | FILE_ATTRIBUTE_ARCHIVE;
  if (win32Calls.setFileInformationByHandle(to, FileBasicInfo, &fresh, sizeof fresh) == FALSE) {
    return faultOf(GetLastError());
  }
  return OsFault::none;
}

}  // namespace

// Kept: the DACL, who may do what with the file, where the volume keeps one, and the hidden,
// system and not-content-indexed attributes. Not kept: the owner, which the system lets a process
// give away only with the restore privilege, so that the new file is its creator's; the SACL
// (auditing, the integrity label), which only the security privilege reads. A link at `old` is
// followed: the new file takes the access of the file that the link led to.
OsFault keepAccessOf(const std::string& old, const OsFile& fresh) {
  std::wstring wide;
  if (!wideFromWtf8(old, wide)) return OsFault::badName;
  HANDLE from =
      win32Calls.createFile(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, shareEverything,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (from == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return isMissing(error) ? OsFault::none : openFault(error, wide);
  }
  const OsFault fault = copyAccess(from, handleOf(fresh));
  win32Calls.closeHandle(from);
  return fault;
}

}  // namespace talmira
