#include "files/record_files.h"

#include "base/run_failure.h"
#include "files/file_faults.h"
#include "files/file_locks.h"
#include "files/file_names.h"
#include "files/file_slots.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace talmira {

namespace {

bool refusedAccess(OsFault fault) {
  return fault == OsFault::accessRefused || fault == OsFault::writeProtected ||
         fault == OsFault::sharingViolation;
}

OpenSlot& binarySlotAt(int slot) {
  OpenSlot& open = openSlotAt(slot);
  if (open.kind != FileKind::binaryRecord) raiseFailure(failure::badFileMode);
  return open;
}

// The position is judged before the slot, as a transfer names it first.
void setPosition(int slot, int32_t position) {
  if (position < 1) raiseFailure(failure::badRecordNumber);
  binarySlotAt(slot).offset = position - 1;
}

// A file of 2^31 bytes or more cannot be addressed by a signed 32-bit
// position, so a transfer that ends beyond that fails once its bytes moved.
void advance(OpenSlot& open, uint32_t done) {
  int64_t next = int64_t{open.offset} + done;
  if (next > std::numeric_limits<int32_t>::max()) raiseFailure(failure::badRecordNumber);
  open.offset = static_cast<int32_t>(next);
}

// Opens the taken slot's file for reading and writing, creating it when it
// is missing. A file that may not be changed can still be read: the first
// access that the system grants decides what the slot may do.
void openForAnyAccess(int slot, const std::string& path) {
  OpenSlot& open = openSlotAt(slot);
  OsFault fault = openSlotFile(slot, path, FileAccess::readWrite, FileStep::createBinary);
  open.access = FileAccess::readWrite;
  open.heldByAnother = fault == OsFault::sharingViolation;
  for (FileAccess fallback : {FileAccess::writeOnly, FileAccess::readOnly}) {
    if (!refusedAccess(fault)) break;
    open.access = fallback;
    fault = openFile(path, fallback, open.file);
  }
  if (fault != OsFault::none) raiseOpenFailure(slot, FileStep::openBinary, fault);
}

// A write refused on a file that could be opened for reading only because
// another program holds it is that program's doing, not a matter of
// permissions: it fails as the file in use.
OsFault writeFault(const OpenSlot& open, OsFault fault) {
  bool refused = fault == OsFault::wrongAccess || fault == OsFault::accessRefused;
  bool inUse = open.heldByAnother && open.access == FileAccess::readOnly;
  return refused && inUse ? OsFault::sharingViolation : fault;
}

}  // namespace

void openBinary(std::string_view name, int slot, std::span<const FileIdentity> excluded) {
  NormalizedName normalized = normalizeFileName(name);
  takeSlot(slot, FileKind::binaryRecord, normalized);
  openForAnyAccess(slot, normalized.path);
  refuseExcludedFile(slot, excluded);
}

void openBinaryForReading(std::string_view name, int slot) {
  NormalizedName normalized = normalizeFileName(name);
  OpenSlot& open = takeSlot(slot, FileKind::binaryRecord, normalized);
  open.access = FileAccess::readOnly;
  OsFault fault = openSlotFile(slot, normalized.path, FileAccess::readOnly, FileStep::createBinary);
  if (fault == OsFault::none && !open.file.isDevice) return;
  // What a device, a pipe or a directory gives, and what a refusal ends in,
  // stay as openBinary has them.
  if (fault == OsFault::none) {
    closeFile(open.file);
  } else if (!refusedAccess(fault) && fault != OsFault::isDirectory) {
    raiseOpenFailure(slot, FileStep::openBinary, fault);
  }
  openForAnyAccess(slot, normalized.path);
}

void openBinaryExisting(std::string_view name, int slot) {
  NormalizedName normalized = normalizeFileName(name);
  OpenSlot& open = takeSlot(slot, FileKind::binaryRecord, normalized);
  open.access = FileAccess::readOnly;
  OsFault fault = openFile(normalized.path, FileAccess::readOnly, open.file);
  if (fault != OsFault::none) raiseOpenFailure(slot, FileStep::openBinary, fault);
  // The open does not wait for a pipe's writer, and a device's reads are not the file's bytes.
  if (open.file.isDevice) {
    closeFile(open.file);
    std::string path = std::move(open.path);
    freeSlot(slot);
    raiseFailure(failureMessage(FileStep::openBinary, OsFault::other), std::move(path),
                 notRegularFile);
  }
}

void seekTo(int slot, int32_t position) {
  OpenSlot& open = openSlotAt(slot);
  if (position < 1) raiseFailure(failure::badRecordNumber);
  // A device has no positions; its transfers go on where the last one ended.
  if (!open.file.isDevice) open.offset = position - 1;
}

void readField(int slot, uint8_t* field, uint16_t length) {
  OpenSlot& open = binarySlotAt(slot);
  OsTransfer transfer = readFileAt(open.file, field, length, open.offset);
  if (transfer.fault != OsFault::none) raiseFileFailure(slot, transfer.fault);
  // Bytes the file does not have read as zero; the position stays at the end.
  std::memset(field + transfer.done, 0, length - transfer.done);
  advance(open, transfer.done);
}

void readFieldAt(int slot, int32_t position, uint8_t* field, uint16_t length) {
  setPosition(slot, position);
  readField(slot, field, length);
}

void writeField(int slot, const uint8_t* field, uint16_t length) {
  OpenSlot& open = binarySlotAt(slot);
  OsTransfer transfer = writeFileAt(open.file, field, length, open.offset);
  if (transfer.fault != OsFault::none) raiseFileFailure(slot, writeFault(open, transfer.fault));
  advance(open, transfer.done);
}

void writeText(int slot, std::string_view text) {
  binarySlotAt(slot);
  if (text.empty()) return;
  writeField(slot, reinterpret_cast<const uint8_t*>(text.data()),
             static_cast<uint16_t>(text.size()));
}

void writeFieldAt(int slot, int32_t position, const uint8_t* field, uint16_t length) {
  setPosition(slot, position);
  writeField(slot, field, length);
}

void flushToDisk(int slot) {
  OpenSlot& open = openSlotAt(slot);
  OsFault fault = flushFileToDisk(open.file);
  if (fault != OsFault::none) raiseFileFailure(slot, fault);
}

int64_t fileLengthAt(int slot) { return binarySlotAt(slot).file.length; }

void lockExclusively(int slot) {
  OpenSlot& open = binarySlotAt(slot);
  // A file that could be opened for reading only fails at its first write,
  // as it always has: it is left unlocked, as POSIX would refuse it the lock.
  if (open.access == FileAccess::readOnly) return;
  OsFault fault = waitForLock(open.file, FileLock::exclusive);
  if (fault != OsFault::none) raiseFileFailure(slot, fault);
}

FileIdentity fileIdentityAt(int slot) { return openSlotAt(slot).file.identity; }

}  // namespace talmira
