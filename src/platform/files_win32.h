// What the Windows files share with the other Windows halves of the platform.
#pragma once

#include "platform/platform.h"

#include <windows.h>

namespace talmira {

// The OsFile of a handle just opened: its kind, its length and its identity.
// When its length cannot be had, the handle is closed and the fault given.
OsFault fileOfHandle(HANDLE handle, OsFile& file);

}  // namespace talmira
