// The file layer's fixture on a system's own half: a temporary directory of
// the real file system, with faults put into the system's calls beneath the
// file layer (putFaultyCalls, in file_layer_fixture_posix.cpp and
// file_layer_fixture_win32.cpp).
#include "file_layer_fixture.h"
#include "injected_faults.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <memory>

namespace talmira::test {

namespace {

std::unique_ptr<TempDir> testDirectory;
std::filesystem::path savedWorkingDirectory;

std::filesystem::path pathNamed(const std::string& path) { return std::filesystem::u8path(path); }

}  // namespace

void FileLayerTest::SetUp() {
  testDirectory = std::make_unique<TempDir>();
  injectFault({});
  refuseWritesTo("");
  putFaultyCalls();
  startFileRun();
}

void FileLayerTest::startCase() {
  closeAllFiles();
  startFileRun();
  injectFault({});
  refuseWritesTo("");
  for (const auto& entry : std::filesystem::directory_iterator(pathNamed(directory()))) {
    std::filesystem::remove_all(entry.path());
  }
}

void FileLayerTest::TearDown() {
  injectFault({});
  closeAllFiles();
  putRealCalls();
  testDirectory.reset();
}

const std::string& FileLayerTest::directory() const { return testDirectory->path; }

std::string FileLayerTest::pathOf(const std::string& name) const { return testDirectory->at(name); }

void FileLayerTest::writeBytes(const std::string& name, const std::string& bytes) const {
  writeFileBytes(pathOf(name), bytes);
}

std::string FileLayerTest::readBytes(const std::string& name) const {
  return fileExists(pathOf(name)) ? readFileBytes(pathOf(name)) : "";
}

bool FileLayerTest::exists(const std::string& name) const {
  return std::filesystem::exists(pathNamed(pathOf(name)));
}

void FileLayerTest::makeDirectory(const std::string& name) const {
  std::filesystem::create_directory(pathNamed(pathOf(name)));
}

// Permissions do not stop root or an administrator, who may run the tests:
// the open is refused instead.
void FileLayerTest::makeReadOnly(const std::string& name) const { refuseWritesTo(name); }

int FileLayerTest::writesMade() const { return callsMade(CallKind::pwrite); }

void FileLayerTest::enterDirectory(const std::string& name) const {
  savedWorkingDirectory = std::filesystem::current_path();
  std::filesystem::current_path(pathNamed(name.empty() ? directory() : pathOf(name)));
}

void FileLayerTest::leaveDirectory() const { std::filesystem::current_path(savedWorkingDirectory); }

}  // namespace talmira::test
