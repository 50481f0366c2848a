/*
 * Puts each row of a fault table through one file operation and compares the text of the failure
 * it raises. A row begins with startCase, so nothing carries over from the row before. The fault
 * is set after the files are prepared, because injectFault also starts the call counts anew: call
 * 1 is then the first that the tested step makes. A mismatch is reported with the row's label or
 * error code, and the loop goes on.
 */
#include "file_fault_steps.h"

#include <string>

namespace talmira::test {

void FileFaults::expectOpeningAnExistingFile(std::span<const FaultCase> cases) {
  for (const FaultCase& c : cases) {
    startCase();
    writeBytes("f", "x");
    injectFault(c.fault);
    // An empty message expects the open to succeed, as when a retry is granted after one refusal.
    EXPECT_EQ(failureOf([&] { openBinary(pathOf("f"), 1); }), c.message) << c.what;
    EXPECT_EQ(readBytes("f"), "x") << c.what;
  }
}

void FileFaults::expectOpeningForOutput(std::span<const FaultCase> cases) {
  for (const FaultCase& c : cases) {
    startCase();
    writeBytes("log", "old");
    injectFault(c.fault);
    EXPECT_EQ(failureOf([&] { openOutput(pathOf("log"), 1); }), c.message) << c.what;
    EXPECT_EQ(readBytes("log"), "old") << c.what;
  }
}

void FileFaults::expectCreatingAMissingFile(std::span<const CreationCase> cases) {
  for (const CreationCase& c : cases) {
    startCase();
    // Call 1 must really run and find the directory empty; a fault there would test opening, not
    // creation.
    injectFault({CallKind::open, 2, c.error, false});
    std::string message = failureOf([&] {
      if (c.forOutput) {
        openOutput(pathOf("new"), 1);
      } else {
        openBinary(pathOf("new"), 1);
      }
    });
    EXPECT_EQ(message, c.message) << c.error;
    EXPECT_FALSE(exists("new")) << c.error;
  }
}

void FileFaults::expectTransfers(std::span<const FaultCase> cases) {
  for (const FaultCase& c : cases) {
    startCase();
    writeBytes("f", "abcd");
    openBinary(pathOf("f"), 1);
    injectFault(c.fault);
    uint8_t field[2];
    EXPECT_EQ(failureOf([&] {
                if (c.fault.kind == CallKind::pread) {
                  readField(1, field, 2);
                } else {
                  writeText(1, "zz");
                }
              }),
              c.message)
        << c.what;
    // With the fault gone, reading "bc" through the same number shows that it is still open.
    injectFault({});
    EXPECT_EQ(failureOf([&] { readFieldAt(1, 1, field, 2); }), "") << c.what;
  }
}

void FileFaults::expectAFullDiskClosesTheFile(std::span<const int> errors) {
  for (int error : errors) {
    startCase();
    writeBytes("f", "abcd");
    openBinary(pathOf("f"), 2);
    injectFault({CallKind::pwrite, 1, error, false});
    EXPECT_EQ(failureOf([] { writeText(2, "zz"); }), "Disk full") << error;
    EXPECT_EQ(callsMade(CallKind::close), 1) << error;
    EXPECT_EQ(failureOf([] { seekTo(2, 1); }), "Bad file name or number") << error;
    EXPECT_EQ(failureOf([&] { openBinary(pathOf("f"), 2); }), "") << error;
  }
}

void FileFaults::expectOutputFlushAndClose(std::span<const FaultCase> cases) {
  for (const FaultCase& c : cases) {
    startCase();
    openOutput(pathOf("log"), 1);
    writeOutput(1, "line\r\n");
    // The line is still unwritten here, so the cut, the write and the release all fall within
    // closeFiles.
    injectFault(c.fault);
    EXPECT_EQ(failureOf([] { closeFiles(1); }), c.message) << c.what;
  }
}

void FileFaults::expectFlushToDisk(std::span<const FaultCase> cases) {
  for (const FaultCase& c : cases) {
    startCase();
    openBinary(pathOf("f"), 1);
    writeText(1, "abc");
    // Creating "f" may already have flushed its directory; the count restarts here, so the one
    // fdatasync expected below is flushToDisk's own.
    injectFault(c.fault);
    EXPECT_EQ(failureOf([] { flushToDisk(1); }), c.message) << c.what;
    EXPECT_EQ(callsMade(CallKind::fdatasync), 1) << c.what;
    injectFault({});
    // Compared as a std::string, since == on two char pointers would compare addresses.
    const bool closed = std::string(c.message) == "Disk full";
    EXPECT_EQ(failureOf([] { flushToDisk(1); }), closed ? "Bad file name or number" : "") << c.what;
  }
}

}  // namespace talmira::test
