/*
 * Keeps the table of open files, indexed directly by slot number, so entry 0 stays null and a null
 * entry means a free slot. A caller takes a slot, opens its file, reaches the record by number for
 * each transfer, and ends with a release. Only takeSlot and the two lookups check the number; the
 * other slot functions index the table at once and count on a slot already taken.
 */
#include "files/file_slots.h"

#include "base/run_failure.h"

#include <memory>
#include <utility>

namespace talmira {

namespace {

// Constant-initialised to nothing: a run pays for the slots it uses only.
constinit OpenSlot* slots[lastSlot + 1] = {};

void checkSlotNumber(int slot) {
  if (slot < firstSlot || slot > lastSlot) raiseFailure(failure::badFileNameOrNumber);
}

}  // namespace

OpenSlot& takeSlot(int slot, FileKind kind, const NormalizedName& name) {
  checkSlotNumber(slot);
  if (slots[slot] != nullptr) raiseFailure(failure::fileAlreadyOpen);
  // The record enters the table only once it is filled, so an allocation or string copy that
  // throws leaves the slot free.
  auto open = std::make_unique<OpenSlot>();
  open->kind = kind;
  open->path = name.path;
  open->key = name.key;
  slots[slot] = open.release();
  return *slots[slot];
}

OsFault openSlotFile(int slot, const std::string& path, FileAccess access, FileStep creation) {
  OsFile& file = slots[slot]->file;
  OsFault fault = openFile(path, access, file);
  // Only a missing file leads to a creation; the second open's fault goes back to the caller just
  // as the first one's would.
  if (fault == OsFault::fileNotFound) {
    OsFault created = createEmptyFile(path);
    if (created != OsFault::none) raiseOpenFailure(slot, creation, created);
    fault = openFile(path, access, file);
  }
  return fault;
}

void freeSlot(int slot) {
  delete slots[slot];
  slots[slot] = nullptr;
}

void raiseOpenFailure(int slot, FileStep step, OsFault fault) {
  // Freeing the slot destroys the record, so the path is moved out first.
  std::string path = std::move(slots[slot]->path);
  freeSlot(slot);
  raiseFailure(failureMessage(step, fault), std::move(path), faultReason(fault));
}

void refuseExcludedFile(int slot, std::span<const FileIdentity> excluded) {
  OpenSlot& open = *slots[slot];
  for (const FileIdentity& other : excluded) {
    if (!sameFile(open.file.identity, other)) continue;
    // Nothing was written through it: the refusal is what the run reports.
    closeFile(open.file);
    std::string path = std::move(open.path);
    freeSlot(slot);
    raiseFailure(failure::pathFileAccessError, std::move(path),
                 faultReason(OsFault::accessRefused));
  }
}

OpenSlot& openSlotAt(int slot) {
  OpenSlot* open = slotInUse(slot);
  if (open == nullptr) raiseFailure(failure::badFileNameOrNumber);
  return *open;
}

OpenSlot* slotInUse(int slot) {
  checkSlotNumber(slot);
  return slots[slot];
}

bool nameInUse(const std::string& key) {
  for (const OpenSlot* open : slots) {
    if (open != nullptr && open->key == key) return true;
  }
  return false;
}

void releaseSlot(int slot) {
  OsFault fault = closeFile(slots[slot]->file);
  // The slot is freed on this way too, so its number can be taken again after a failed close.
  if (fault != OsFault::none) raiseOpenFailure(slot, FileStep::transfer, fault);
  freeSlot(slot);
}

void raiseFileFailure(int slot, OsFault fault) {
  OpenSlot& open = *slots[slot];
  // A copy, not a move: after most faults the slot stays open and still needs its path.
  std::string path = open.path;
  const char* reason = faultReason(fault);
  // Tested first, so a device keeps its slot even on noRoom.
  if (open.file.isDevice) {
    raiseFailure(failureMessage(FileStep::deviceTransfer, fault), std::move(path), reason);
  }
  if (fault == OsFault::noRoom || fault == OsFault::fileTooLarge) {
    // A file that the disk could not take whole is closed before the failure.
    closeFile(open.file);
    freeSlot(slot);
  }
  raiseFailure(failureMessage(FileStep::transfer, fault), std::move(path), reason);
}

}  // namespace talmira
