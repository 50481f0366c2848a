// How a name given to an open becomes the name the system is asked for.
#pragma once

#include <string>
#include <string_view>

namespace talmira {

struct NormalizedName {
  std::string path;  // the system's absolute path, spelled as given
  std::string key;   // the path upper-cased: two opens of one file share it
};

// Raises "Bad file name or number" for an empty name, a device failure for a
// device word such as "LPT1:", and what the system's naming gives otherwise:
// "Device unavailable" for a drive that is not there, "Bad file name" for a
// name that climbs above the root, is too long or is forbidden, "Path not
// found" when the working directory is gone.
NormalizedName normalizeFileName(std::string_view name);

}  // namespace talmira
