// The file layer's tests run on each half of the platform's files: the POSIX
// and the Windows half on a temporary directory, and the in-memory half on a
// disk in memory. A test program links the program's code over one of them
// and this fixture's implementation for it (file_layer_fixture_posix.cpp,
// file_layer_fixture_win32.cpp, tests/memory/file_layer_memory.cpp), so the
// fixture's steps below mean the same situation on every half.
#pragma once

#include "base/run_failure.h"
#include "files/file_closing.h"
#include "files/line_output.h"
#include "files/record_files.h"

#include <gtest/gtest.h>

#include <string>

namespace talmira::test {

// A field's bytes as a string, to compare with the bytes a test expects.
inline std::string asText(const uint8_t* bytes, size_t count) {
  return {reinterpret_cast<const char*>(bytes), count};
}

// "posix", "win32" or "memory": the half this program links.
const char* linkedFileHalf();

class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the next case of a table: nothing open, no fault, an empty directory.
  void startCase();

  // The test's directory, and the absolute path of a name in it.
  const std::string& directory() const;
  std::string pathOf(const std::string& name) const;
  void writeBytes(const std::string& name, const std::string& bytes) const;
  std::string readBytes(const std::string& name) const;
  bool exists(const std::string& name) const;
  void makeDirectory(const std::string& name) const;
  // The file may be opened for reading only, as for a user who may not write it.
  void makeReadOnly(const std::string& name) const;
  // No further byte fits on the disk.
  void fillDisk() const;
  // The transfers that wrote bytes to a file since the case started.
  int writesMade() const;
  // Relative names are taken under the test's directory, or under the
  // directory of that name in it, until leaveDirectory.
  void enterDirectory(const std::string& name = "") const;
  void leaveDirectory() const;
};

// A suite of the file layer that runs on either half: instantiated with
//   INSTANTIATE_TEST_SUITE_P(FileHalves, Suite,
//                            ::testing::Values(std::string(linkedFileHalf())), nameOfHalf);
// its tests are named by the half they ran on.
class FileHalfTest : public FileLayerTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // Runs the whole job in this process with `talmira ARGUMENT`, catching
  // what it writes to the console; gives the exit status.
  int runJob(const std::string& argument, std::string& console) const;
};

inline std::string nameOfHalf(const ::testing::TestParamInfo<std::string>& info) {
  return info.param;
}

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
