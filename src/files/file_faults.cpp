/*
 * Turns a refused file step into the text that a run fails with. Faults that read the same at
 * nearly every step are settled first, then the step's own cases, then the device faults; whatever
 * is left gets a general refusal that depends on the step. A separate table, blind to the step,
 * words the system's reason, and the raising function joins the two for a named file.
 */
#include "files/file_faults.h"

#include "base/run_failure.h"

namespace talmira {

namespace {

// Failures of the storage device itself end any step with the same text.
const char* deviceFailureMessage(OsFault fault) {
  switch (fault) {
    case OsFault::sharingViolation:
    // Only a transfer gets here with writeProtected: the open and create cases answer it
    // themselves, and naming returns for every fault.
    case OsFault::writeProtected: return failure::permissionDenied;
    case OsFault::deviceUnavailable: return failure::deviceUnavailable;
    case OsFault::notReady: return failure::diskNotReady;
    case OsFault::mediaUnreadable: return failure::diskMediaError;
    case OsFault::deviceIo: return failure::deviceIoError;
    case OsFault::writeFault: return failure::deviceFault;
    // Null tells the caller that this is no device fault, so that it falls back on its general
    // refusal.
    default: return nullptr;
  }
}

}  // namespace

// The order of the checks matters: fileTooLarge becomes noRoom first, so either gives "Disk full"
// in a transfer and "Too many files" in a creation.
const char* failureMessage(FileStep step, OsFault fault) {
  // talmira's texts tell no file size limit from a full disk: either is "Disk full".
  if (fault == OsFault::fileTooLarge) fault = OsFault::noRoom;
  // Whatever the step and whatever the file, a device too.
  if (fault == OsFault::outOfMemory) return failure::outOfMemory;
  if (step == FileStep::deviceTransfer) return failure::deviceIoError;
  bool forOutput = step == FileStep::openOutput || step == FileStep::createOutput;
  // With noFreeHandle, for example, opening for output gives "Too many files" but opening for
  // binary access gives "Path/File access error".
  const char* otherRefusal = forOutput ? failure::tooManyFiles : failure::pathFileAccessError;
  if (fault == OsFault::nameTooLong || fault == OsFault::badName) return failure::badFileName;
  if (fault == OsFault::isDirectory) return failure::pathFileAccessError;

  switch (step) {
    case FileStep::naming:
      switch (fault) {
        case OsFault::pathNotFound:
        case OsFault::fileNotFound: return failure::pathNotFound;
        case OsFault::deviceUnavailable: return failure::deviceUnavailable;
        default: return failure::pathFileAccessError;
      }
    case FileStep::openBinary:
    case FileStep::openOutput:
      switch (fault) {
        case OsFault::pathNotFound: return failure::pathNotFound;
        case OsFault::fileNotFound: return failure::fileNotFound;
        // Read-only media refuse the open; a read-only open is then tried
        // and only fails if it too is refused.
        case OsFault::accessRefused:
        case OsFault::writeProtected: return failure::pathFileAccessError;
        default: break;
      }
      break;
    // A missing directory reads differently here than in an open: pathNotFound gives "File not
    // found", not "Path not found".
    case FileStep::createBinary:
    case FileStep::createOutput:
      switch (fault) {
        case OsFault::noRoom: return failure::tooManyFiles;
        case OsFault::accessRefused:
        case OsFault::writeProtected: return failure::pathFileAccessError;
        case OsFault::fileNotFound:
        case OsFault::pathNotFound: return failure::fileNotFound;
        default: break;
      }
      break;
    case FileStep::transfer:
      if (fault == OsFault::noRoom) return failure::diskFull;
      otherRefusal = failure::pathFileAccessError;
      break;
    case FileStep::deviceTransfer: break;
  }
  const char* device = deviceFailureMessage(fault);
  return device != nullptr ? device : otherRefusal;
}

// The switch has no default, so a compiler that warns of unhandled enumerators can point out a new
// OsFault; until it is listed it gives "Unknown error".
const char* faultReason(OsFault fault) {
  switch (fault) {
    case OsFault::none: return "Success";
    case OsFault::fileNotFound: return "No such file or directory";
    case OsFault::pathNotFound: return "A directory on the way does not exist or is no directory";
    case OsFault::accessRefused: return "Permission denied";
    case OsFault::sharingViolation: return "The file is in use by another program";
    case OsFault::isDirectory: return "Is a directory";
    case OsFault::isSymbolicLink: return "Is a symbolic link";
    case OsFault::noFreeHandle: return "Too many open files";
    case OsFault::noRoom: return "No space left on device";
    case OsFault::fileTooLarge: return "File too large";
    case OsFault::nameTooLong: return "File name too long";
    case OsFault::badName: return "Invalid file name";
    case OsFault::wrongAccess: return "Bad file descriptor";
    case OsFault::writeProtected: return "Read-only file system";
    case OsFault::deviceUnavailable: return "No such device";
    case OsFault::notReady: return "No medium found";
    case OsFault::mediaUnreadable: return "Wrong medium type";
    case OsFault::deviceIo: return "Input/output error";
    case OsFault::writeFault: return "The device failed a write";
    case OsFault::outOfMemory: return "Cannot allocate memory";
    case OsFault::locksUnsupported: return "No locks available";
    case OsFault::other: break;
  }
  return "Unknown error";
}

// The fault is worded as a transfer's whatever call failed: fileNotFound gives "Path/File access
// error", and only the reason says that the file is missing.
void raiseFileCallFailure(const std::string& path, OsFault fault) {
  raiseFailure(failureMessage(FileStep::transfer, fault), path, faultReason(fault));
}

}  // namespace talmira
