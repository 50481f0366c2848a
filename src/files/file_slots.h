// The table of open files, and what both kinds of open file share: taking a
// slot, opening or creating its file, the failure of a transfer, and
// releasing the slot. Only the file layer uses it.
#pragma once

#include "files/file_faults.h"
#include "files/file_names.h"
#include "platform/platform.h"

#include <cstdint>
#include <span>
#include <string>

namespace talmira {

inline constexpr int firstSlot = 1;
inline constexpr int lastSlot = 255;

enum class FileKind : uint8_t { binaryRecord, lineOutput };

inline constexpr uint16_t outputBufferSize = 512;

// One open file. The record is allocated when its slot is taken, before the
// file is opened or created, so that running out of memory touches no file.
struct OpenSlot {
  FileKind kind = FileKind::binaryRecord;
  // The access that the system granted at the open.
  FileAccess access = FileAccess::readWrite;
  // The open for reading and writing met a sharing violation: another
  // program holds the file, and a write that the system refuses is its doing.
  bool heldByAnother = false;
  OsFile file;
  std::string path;  // the system's path, which a failure names
  std::string key;   // the normalized name, upper-cased
  // The 0-based offset of the next byte to transfer (for a line output
  // file, of the next byte written out).
  int32_t offset = 0;
  // Line output file: the buffered bytes, and whether the file's earlier
  // content is still to be cut away.
  uint16_t buffered = 0;
  bool cutPending = false;
  uint8_t buffer[outputBufferSize];
};

// "Bad file name or number" outside 1 to 255, "File already open" for a slot
// in use; otherwise the slot's new record, not yet open.
OpenSlot& takeSlot(int slot, FileKind kind, const NormalizedName& name);
// Opens the taken slot's file, creating it empty first when it is missing.
// A refused creation frees the slot and raises with the text of `creation`;
// a refused open gives the open's answer, and the caller frees the slot.
OsFault openSlotFile(int slot, const std::string& path, FileAccess access, FileStep creation);
// Frees a slot whose file could not be opened or was closed.
void freeSlot(int slot);
// Frees the slot and raises the failure of its open, naming its file.
[[noreturn]] void raiseOpenFailure(int slot, FileStep step, OsFault fault);
// When the slot's newly opened file is one of `excluded`, releases it, frees
// the slot and raises as for a refused open, before a byte is written to it.
void refuseExcludedFile(int slot, std::span<const FileIdentity> excluded);

// The open slot of a slot number, else "Bad file name or number".
OpenSlot& openSlotAt(int slot);
// The open slot, or nullptr when it is free; "Bad file name or number"
// outside 1 to 255.
OpenSlot* slotInUse(int slot);
// True when a slot holds a file of this normalized name.
bool nameInUse(const std::string& key);

// Releases the slot's file and frees the slot; a refused release raises.
void releaseSlot(int slot);
// Raises the failure of a transfer on the slot; when the disk could not take
// the bytes, the file is closed and the slot freed first.
[[noreturn]] void raiseFileFailure(int slot, OsFault fault);

}  // namespace talmira
