// The file layer's tests on Windows: a temporary directory, the failure a
// step raises, and faults put into the Win32Calls table beneath the file
// layer.
#pragma once

#include "base/run_failure.h"
#include "files/file_closing.h"
#include "files/line_output.h"
#include "files/record_files.h"
#include "injected_faults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace talmira::test {

// Opens for writing on paths that end in `suffix` are refused, as the
// system refuses them for a file the user may only read.
void refuseWritableOpens(const std::string& suffix);

class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the next case of a table: nothing open, no fault, an empty directory.
  void startCase();

  std::string pathOf(const std::string& name) const { return (directory / name).string(); }
  void writeBytes(const std::string& name, const std::string& bytes) const;
  std::string readBytes(const std::string& name) const;

  std::filesystem::path directory;
};

// The failure text that `step` raises, or "" when it raises none.
template <typename Step>
std::string failureOf(Step step) {
  try {
    step();
  } catch (const RunFailure& failure) {
    return failure.message;
  }
  return "";
}

}  // namespace talmira::test
