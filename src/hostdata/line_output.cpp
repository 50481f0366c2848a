// Line output files: sequential output through a 512-byte buffer.
#include "base/run_failure.h"
#include "hostdata/file_names.h"
#include "hostdata/file_slots.h"
#include "hostdata/record_files.h"

namespace talmira {

// Both refusals come before the file is touched: the slot must be free, and no other slot may hold
// the same normalized key, whatever spelling was given.
void openOutput(std::string_view name, int slot) {
  NormalizedName normalized = normalizeFileName(name);
  OpenSlot& open = slotAt(slot);
  if (open.inUse) raiseFailure(failure::fileAlreadyOpen);
  for (int other = firstSlot; other <= lastSlot; ++other) {
    const OpenSlot& held = slotAt(other);
    if (held.inUse && held.key == normalized.key) raiseFailure(failure::fileAlreadyOpen);
  }

  OsFile file;
  OsFault fault =
      openCreatingIfMissing(normalized.path, FileAccess::writeOnly, FileStep::createOutput, file);
  if (fault != OsFault::none) raiseFailure(failureMessage(FileStep::openOutput, fault));
  occupySlot(open, FileKind::lineOutput, file, std::move(normalized.key));
  open.buffered = 0;
  // The old content goes only when the new is written out, so a log that
  // cannot even be opened keeps what it held.
  open.cutPending = true;
}

// Hands a fault back instead of raising it; flushOutput turns it into a failure.
OsFault writeOutBuffer(OpenSlot& open) {
  // The cut comes before the empty-buffer return, so a file opened but never written to still ends
  // up empty. If it fails, the buffer is kept and the cut stays pending.
  if (open.cutPending) {
    OsFault cut = truncateFile(open.file);
    if (cut != OsFault::none) return cut;
    open.cutPending = false;
  }
  if (open.buffered == 0) return OsFault::none;
  OsTransfer transfer = writeFileAt(open.file, open.buffer, open.buffered, open.offset);
  open.offset += static_cast<int32_t>(transfer.done);
  // Emptied even after a fault, so a later call does not write the same bytes again.
  open.buffered = 0;
  return transfer.fault;
}

void flushOutput(OpenSlot& open) {
  OsFault fault = writeOutBuffer(open);
  if (fault == OsFault::none) return;
  raiseFileFailure(open, fault);
}

void writeOutput(int slot, std::string_view bytes) {
  OpenSlot& open = openSlotAt(slot);
  if (open.kind != FileKind::lineOutput) raiseFailure(failure::badFileMode);
  for (char byte : bytes) {
    // A full buffer waits for the next byte: 512 bytes stay held, and the 513th writes them out
    // and lands at index 0.
    if (open.buffered == outputBufferSize) flushOutput(open);
    open.buffer[open.buffered++] = static_cast<uint8_t>(byte);
  }
}

}  // namespace talmira
