// What the Windows files share with the other Windows halves of the platform.
#pragma once

#include "platform/platform.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace talmira {

// The contract keeps a handle as an integer wide enough for a pointer.
inline HANDLE handleOf(const OsFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);  // NOLINT(performance-no-int-to-ptr)
}

// The OsFile of a handle just opened: its kind, its length and its identity.
// When its length cannot be had, the handle is closed and the fault given.
OsFault fileOfHandle(HANDLE handle, OsFile& file);

// True for a name that the system takes for a device in any directory (CON,
// NUL.TXT, COM1, CONOUT$, ...), in any letter case.
bool isDeviceName(std::string_view component);

// The absolute name that the system makes of `name` (GetFullPathNameW): the
// current directory before a relative name, "." and ".." applied, '/' made
// '\'; a device's name may come back as \\.\NAME.
OsFault fullPathOf(const std::wstring& name, std::wstring& full);

}  // namespace talmira
