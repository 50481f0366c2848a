/*
 * Closes slots singly or all together, with an output file's buffered lines going out before its
 * slot is given up.
 */
#include "files/file_closing.h"

#include "files/file_slots.h"
#include "files/line_output.h"

namespace talmira {

void closeFiles(int slot) {
  OpenSlot* open = slotInUse(slot);
  if (open == nullptr) return;
  if (open->kind == FileKind::lineOutput) writeOutOutputBuffer(slot);
  releaseSlot(slot);
}

void closeFiles(int firstListed, int secondListed) {
  closeFiles(secondListed);
  closeFiles(firstListed);
}

void closeAllFiles() {
  for (int slot = firstSlot; slot <= lastSlot; ++slot) {
    OpenSlot* open = slotInUse(slot);
    if (open == nullptr) continue;
    if (open->kind == FileKind::lineOutput) writeOutBuffer(*open);
    closeFile(open->file);
    // The slot is freed last because the close above still needs its open->file.
    freeSlot(slot);
  }
}

}  // namespace talmira
