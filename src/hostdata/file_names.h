// How a name given to an open becomes the name the system is asked for.
#pragma once

#include <string>
#include <string_view>

namespace talmira {

struct NormalizedName {
  std::string path;  // absolute, '/'-separated, spelled as given
  std::string key;   // the path upper-cased: two opens of one file share it
};

// Raises "Bad file name or number" for an empty name, a device failure for a
// device word such as "LPT1:", "Device unavailable" for a drive letter, and
// "Bad file name" for a name that climbs above the root or is too long.
NormalizedName normalizeFileName(std::string_view name);

}  // namespace talmira
