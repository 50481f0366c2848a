// The failure text for each way the system can refuse a file step.
#pragma once

#include "platform/platform.h"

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

}  // namespace talmira
