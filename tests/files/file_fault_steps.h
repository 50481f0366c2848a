// The steps of the file layer that each system's refusals are put through:
// one driver a step, run by each system's table of its own error codes
// (file_faults_posix_test.cpp, file_faults_win32_test.cpp), so a rule of a
// step is written once and holds on every system.
#pragma once

#include "file_layer_fixture.h"
#include "injected_faults.h"

#include <span>

namespace talmira::test {

struct FaultCase {
  const char* what;
  InjectedFault fault;
  const char* message;
};

// A missing file: the first open call finds nothing, the second creates it.
struct CreationCase {
  bool forOutput;
  int error;  // of the creating call
  const char* message;
};

class FileFaults : public FileLayerTest {
 protected:
  // An existing file opened for binary access fails with the case's text
  // and keeps its bytes.
  void expectOpeningAnExistingFile(std::span<const FaultCase> cases);
  // An existing log opened for output fails and keeps its bytes.
  void expectOpeningForOutput(std::span<const FaultCase> cases);
  // A failed creation leaves no file.
  void expectCreatingAMissingFile(std::span<const CreationCase> cases);
  // A read or a write of an open file fails; the file stays open.
  void expectTransfers(std::span<const FaultCase> cases);
  // A write the disk cannot take closes the file before the failure; it can
  // be opened again.
  void expectAFullDiskClosesTheFile(std::span<const int> errors);
  // The close of an output file fails as its last write or its release.
  void expectOutputFlushAndClose(std::span<const FaultCase> cases);
  // A flush fails with one call; the file stays open after every failure but
  // a full disk.
  void expectFlushToDisk(std::span<const FaultCase> cases);
};

}  // namespace talmira::test
