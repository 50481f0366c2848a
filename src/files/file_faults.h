// The failure text for each way the system can refuse a file step.
#pragma once

#include "platform/platform.h"

#include <string>

namespace talmira {

enum class FileStep : uint8_t {
  naming,          // turning a name into the system's path
  openBinary,      // opening for byte-addressed access
  openOutput,      // opening for sequential output
  createBinary,    // creating a missing file before opening it for binary access
  createOutput,    // creating a missing file before opening it for output
  transfer,        // a read, a write, a cut, a flush or a close
  deviceTransfer,  // the same on a character device or a pipe
};

const char* failureMessage(FileStep step, OsFault fault);
// Why the system refused, in the words a user knows from the system's own
// tools ("Permission denied", "No space left on device"), the same on every
// system, for the tools to say beside the file's name.
const char* faultReason(OsFault fault);

// The reason the tools give for a pipe, a device or a directory where they
// read or write a regular file.
inline constexpr char notRegularFile[] = "Not a regular file";

// Raises the failure of a tool's call on the file at `path`: the file named,
// with the system's reason.
[[noreturn]] void raiseFileCallFailure(const std::string& path, OsFault fault);

}  // namespace talmira
