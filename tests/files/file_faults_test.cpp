// The text that a refusal of the system gives at each step of the file
// layer, whatever system made it: one row a fault, one column a step.
#include "files/file_faults.h"

#include <gtest/gtest.h>

#include <string>

namespace talmira {
namespace {

// Checks the table of failure texts directly: failureMessage is asked for the text of a fault at a
// step, and no file is opened and no system call is made to fail. This array fixes the order of
// the steps, and each row of the test lists its expected texts in that same order. The test walks
// rows and steps together by index, so a step that is moved or added here needs the same change in
// every row.
constexpr FileStep steps[] = {FileStep::naming,        FileStep::openBinary,   FileStep::openOutput,
                              FileStep::createBinary,  FileStep::createOutput, FileStep::transfer,
                              FileStep::deviceTransfer};

struct FaultRow {
  // Used only in the message of a failed check, to tell which row it was.
  const char* what;
  OsFault fault;
  // The size follows `steps`, so a row with too many texts does not compile. One with too few does
  // compile, and leaves null pointers at its end that the comparison must not meet.
  const char* texts[std::size(steps)];  // in the order of `steps`
};

// The texts that recur most in the table have names; the others are spelled out in the rows.
constexpr char access[] = "Path/File access error";
constexpr char tooMany[] = "Too many files";
constexpr char denied[] = "Permission denied";
// A text, not the fault OsFault::deviceIo: it fills the last column for every fault but a lack of
// memory.
constexpr char deviceIo[] = "Device I/O error";

TEST(FailureTexts, EachFaultAtEachStep) {
  // The output steps often differ from the binary ones: for OsFault::other, openBinary and
  // createBinary give `access`, openOutput and createOutput give `tooMany`.
  const FaultRow rows[] = {
      {"file not found",
       OsFault::fileNotFound,
       {"Path not found", "File not found", "File not found", "File not found", "File not found",
        access, deviceIo}},
      {"path not found",
       OsFault::pathNotFound,
       {"Path not found", "Path not found", "Path not found", "File not found", "File not found",
        access, deviceIo}},
      {"access refused",
       OsFault::accessRefused,
       {access, access, access, access, access, access, deviceIo}},
      {"sharing violation",
       OsFault::sharingViolation,
       {access, denied, denied, denied, denied, denied, deviceIo}},
      {"a directory",
       OsFault::isDirectory,
       {access, access, access, access, access, access, deviceIo}},
      {"a symbolic link",
       OsFault::isSymbolicLink,
       {access, access, tooMany, access, tooMany, access, deviceIo}},
      {"no free handle",
       OsFault::noFreeHandle,
       {access, access, tooMany, access, tooMany, access, deviceIo}},
      {"no room",
       OsFault::noRoom,
       {access, access, tooMany, tooMany, tooMany, "Disk full", deviceIo}},
      // talmira's texts know no file size limit: it is a full disk there.
      {"file too large",
       OsFault::fileTooLarge,
       {access, access, tooMany, tooMany, tooMany, "Disk full", deviceIo}},
      {"name too long",
       OsFault::nameTooLong,
       {"Bad file name", "Bad file name", "Bad file name", "Bad file name", "Bad file name",
        "Bad file name", deviceIo}},
      {"bad name",
       OsFault::badName,
       {"Bad file name", "Bad file name", "Bad file name", "Bad file name", "Bad file name",
        "Bad file name", deviceIo}},
      {"wrong access",
       OsFault::wrongAccess,
       {access, access, tooMany, access, tooMany, access, deviceIo}},
      {"write protected",
       OsFault::writeProtected,
       {access, access, access, access, access, denied, deviceIo}},
      {"device unavailable",
       OsFault::deviceUnavailable,
       {"Device unavailable", "Device unavailable", "Device unavailable", "Device unavailable",
        "Device unavailable", "Device unavailable", deviceIo}},
      {"not ready",
       OsFault::notReady,
       {access, "Disk not ready", "Disk not ready", "Disk not ready", "Disk not ready",
        "Disk not ready", deviceIo}},
      {"media unreadable",
       OsFault::mediaUnreadable,
       {access, "Disk-media error", "Disk-media error", "Disk-media error", "Disk-media error",
        "Disk-media error", deviceIo}},
      {"device failed",
       OsFault::deviceIo,
       {access, deviceIo, deviceIo, deviceIo, deviceIo, deviceIo, deviceIo}},
      {"write fault",
       OsFault::writeFault,
       {access, "Device fault", "Device fault", "Device fault", "Device fault", "Device fault",
        deviceIo}},
      {"out of memory",
       OsFault::outOfMemory,
       {"Out of memory", "Out of memory", "Out of memory", "Out of memory", "Out of memory",
        "Out of memory", "Out of memory"}},
      {"locks unsupported",
       OsFault::locksUnsupported,
       {access, access, tooMany, access, tooMany, access, deviceIo}},
      {"anything else",
       OsFault::other,
       {access, access, tooMany, access, tooMany, access, deviceIo}},
  };
  for (const FaultRow& row : rows) {
    for (size_t step = 0; step < std::size(steps); ++step) {
      // Building a std::string makes this compare characters, not addresses. A mismatch does not
      // stop the loops, so one run shows every wrong cell. The step is printed as its index in
      // `steps`: "no room at step 5" is FileStep::transfer, where "Disk full" is expected.
      EXPECT_EQ(std::string(failureMessage(steps[step], row.fault)), row.texts[step])
          << row.what << " at step " << step;
    }
  }
}

}  // namespace
}  // namespace talmira
