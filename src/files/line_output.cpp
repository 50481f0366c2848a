/*
 * Gathers output in the slot's buffer and writes it to the file in blocks. openOutput marks the
 * old content for cutting, writeOutput fills the buffer, and writeOutBuffer makes the cut, then
 * writes at the slot's offset. Bytes left in the buffer reach the file only through a further
 * write-out.
 */
#include "files/line_output.h"

#include "base/run_failure.h"
#include "files/file_names.h"

namespace talmira {

void openOutput(std::string_view name, int slot, std::span<const FileIdentity> excluded) {
  NormalizedName normalized = normalizeFileName(name);
  if (slotInUse(slot) != nullptr || nameInUse(normalized.key)) {
    raiseFailure(failure::fileAlreadyOpen);
  }
  OpenSlot& open = takeSlot(slot, FileKind::lineOutput, normalized);
  open.access = FileAccess::writeOnly;
  OsFault fault =
      openSlotFile(slot, normalized.path, FileAccess::writeOnly, FileStep::createOutput);
  if (fault != OsFault::none) raiseOpenFailure(slot, FileStep::openOutput, fault);
  refuseExcludedFile(slot, excluded);
  // The old content goes only when the new is written out, so a log that
  // cannot even be opened keeps what it held.
  open.cutPending = true;
}

OsFault writeOutBuffer(OpenSlot& open) {
  if (open.cutPending) {
    OsFault cut = truncateFile(open.file);
    if (cut != OsFault::none) return cut;
    open.cutPending = false;
  }
  // Tested after the cut, so a file that was given no bytes still loses its old content at a
  // write-out.
  if (open.buffered == 0) return OsFault::none;
  OsTransfer transfer = writeFileAt(open.file, open.buffer, open.buffered, open.offset);
  open.offset += static_cast<int32_t>(transfer.done);
  open.buffered = 0;
  return transfer.fault;
}

void writeOutOutputBuffer(int slot) {
  OsFault fault = writeOutBuffer(openSlotAt(slot));
  if (fault != OsFault::none) raiseFileFailure(slot, fault);
}

void writeOutput(int slot, std::string_view bytes) {
  OpenSlot& open = openSlotAt(slot);
  if (open.kind != FileKind::lineOutput) raiseFailure(failure::badFileMode);
  for (char byte : bytes) {
    // Tested before the byte is stored: 512 bytes fill the buffer and stay there, and byte 513
    // sends them out.
    if (open.buffered == outputBufferSize) writeOutOutputBuffer(slot);
    open.buffer[open.buffered++] = static_cast<uint8_t>(byte);
  }
}

}  // namespace talmira
