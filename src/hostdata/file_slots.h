// The table of open files behind record_files.h; only the file layer uses it.
#pragma once

#include "hostdata/file_faults.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>

namespace talmira {

enum class FileKind : uint8_t { binaryRecord, lineOutput };

inline constexpr uint16_t outputBufferSize = 512;

struct OpenSlot {
  bool inUse = false;
  FileKind kind = FileKind::binaryRecord;
  // The system enforces the access it granted; the slot need not keep it.
  OsFile file;
  std::string key;  // the normalized name, upper-cased
  // The 0-based offset of the next byte to transfer (for a line output
  // file, of the next byte written out).
  int32_t offset = 0;
  // Line output file: the buffered bytes, and whether the file's earlier
  // content is still to be cut away.
  uint16_t buffered = 0;
  bool cutPending = false;
  uint8_t buffer[outputBufferSize] = {};
};

// Opens the file, creating it empty first when it is missing; a refused
// creation raises with the text of `creation`. Gives the open's answer.
OsFault openCreatingIfMissing(const std::string& path, FileAccess access, FileStep creation,
                              OsFile& file);
// Takes the slot for a file just opened, at its start; frees it again.
void occupySlot(OpenSlot& open, FileKind kind, const OsFile& file, std::string key);
void freeSlot(OpenSlot& open);

// The slot of a slot number, or "Bad file name or number" outside 1 to 255.
OpenSlot& slotAt(int slot);
// An open slot, else "Bad file name or number".
OpenSlot& openSlotAt(int slot);
// Releases the slot's file and frees the slot; a refused release raises.
void releaseSlot(OpenSlot& open);
// Writes a line output file's buffer out, cutting the file first if still
// due; a write that comes up short gives OsFault::noRoom.
OsFault writeOutBuffer(OpenSlot& open);
// The same, raising the failure.
void flushOutput(OpenSlot& open);

// Raises the failure of a transfer on the slot; when the disk could not take
// the bytes, the file is closed and the slot freed first.
[[noreturn]] void raiseFileFailure(OpenSlot& open, OsFault fault);

}  // namespace talmira
