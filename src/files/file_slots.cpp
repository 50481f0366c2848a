#include "files/file_slots.h"

#include "base/run_failure.h"

#include <memory>

namespace talmira {

namespace {

// Constant-initialised to nothing: a run pays for the slots it uses only.
constinit OpenSlot* slots[lastSlot + 1] = {};

void checkSlotNumber(int slot) {
  if (slot < firstSlot || slot > lastSlot) raiseFailure(failure::badFileNameOrNumber);
}

}  // namespace

OpenSlot& takeSlot(int slot, FileKind kind, std::string key) {
  checkSlotNumber(slot);
  if (slots[slot] != nullptr) raiseFailure(failure::fileAlreadyOpen);
  auto open = std::make_unique<OpenSlot>();
  open->kind = kind;
  open->key = std::move(key);
  slots[slot] = open.release();
  return *slots[slot];
}

OsFault openSlotFile(int slot, const std::string& path, FileAccess access, FileStep creation) {
  OsFile& file = slots[slot]->file;
  OsFault fault = openFile(path, access, file);
  if (fault == OsFault::fileNotFound) {
    OsFault created = createEmptyFile(path);
    if (created != OsFault::none) {
      freeSlot(slot);
      raiseFailure(failureMessage(creation, created));
    }
    fault = openFile(path, access, file);
  }
  return fault;
}

void freeSlot(int slot) {
  delete slots[slot];
  slots[slot] = nullptr;
}

void refuseExcludedFile(int slot, std::span<const FileIdentity> excluded) {
  OpenSlot& open = *slots[slot];
  for (const FileIdentity& other : excluded) {
    if (!sameFile(open.file.identity, other)) continue;
    // Nothing was written through it: the refusal is what the run reports.
    closeFile(open.file);
    freeSlot(slot);
    raiseFailure(failure::pathFileAccessError);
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
  freeSlot(slot);
  if (fault != OsFault::none) raiseFailure(failureMessage(FileStep::transfer, fault));
}

void raiseFileFailure(int slot, OsFault fault) {
  OpenSlot& open = *slots[slot];
  if (open.file.isDevice) raiseFailure(failureMessage(FileStep::deviceTransfer, fault));
  if (fault == OsFault::noRoom) {
    // A file that the disk could not take whole is closed before the failure.
    closeFile(open.file);
    freeSlot(slot);
  }
  raiseFailure(failureMessage(FileStep::transfer, fault));
}

}  // namespace talmira
