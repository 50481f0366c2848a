// The flush of a directory, which makes the names created or renamed in it
// durable; shared by the opens that create files and the replacement of one.
#pragma once

#include "platform/platform.h"

#include <string>

namespace talmira {

// A safeguard, not part of the change it follows: a directory that may not
// be opened (no read permission) or cannot be flushed (file systems that do
// not flush directories) keeps its new names all the same, and gives none.
OsFault flushDirectory(const std::string& directory);

}  // namespace talmira
