// The file layer's fixture on the in-memory half: the test's directory is
// /files on a disk in memory, loaded afresh for every case.
#include "files/file_layer_fixture.h"
#include "support/job_runner.h"
#include "support/memory_console.h"
#include "support/memory_files.h"

#include <numeric>

namespace talmira::test {

namespace {

const std::string testDirectory = "/files";

void loadEmptyDisk() {
  DiskImage disk;
  disk.directories.insert(testDirectory);
  loadMemoryDisk(disk);
}

}  // namespace

const char* linkedFileHalf() { return "memory"; }

void FileLayerTest::SetUp() {
  loadEmptyDisk();
  startFileRun();
}

// Files are closed before the disk is replaced, so no handle of the case before outlives the disk
// it was opened on.
void FileLayerTest::startCase() {
  closeAllFiles();
  startFileRun();
  loadEmptyDisk();
}

void FileLayerTest::TearDown() { closeAllFiles(); }

const std::string& FileLayerTest::directory() const { return testDirectory; }

std::string FileLayerTest::pathOf(const std::string& name) const {
  std::string path = testDirectory;
  path += '/';
  path += name;
  return path;
}

// Sets the entry in the file map directly: an existing file is replaced whole and loses its
// read-only mark, and writesMade does not count it.
void FileLayerTest::writeBytes(const std::string& name, const std::string& bytes) const {
  memoryFiles().files[pathOf(name)] = {bytes, false};
}

// An absent file and an empty one both give an empty string; exists tells them apart.
std::string FileLayerTest::readBytes(const std::string& name) const {
  auto found = memoryFiles().files.find(pathOf(name));
  return found == memoryFiles().files.end() ? "" : found->second.bytes;
}

bool FileLayerTest::exists(const std::string& name) const {
  return memoryFiles().files.count(pathOf(name)) + memoryFiles().directories.count(pathOf(name)) !=
         0;
}

void FileLayerTest::makeDirectory(const std::string& name) const {
  memoryFiles().directories[pathOf(name)] = {};
}

// The file has to be there already: indexing a new name would add an empty read-only file.
void FileLayerTest::makeReadOnly(const std::string& name) const {
  memoryFiles().files[pathOf(name)].readOnly = true;
}

// Sets the capacity to the bytes already held. Files of 10 and 5 bytes give 15: overwriting within
// a file still works, but a write that lengthens one finds no room.
void FileLayerTest::fillDisk() const {
  MemoryFileSystem& fs = memoryFiles();
  fs.capacity = std::accumulate(fs.files.begin(), fs.files.end(), int64_t{0},
                                [](int64_t sum, const auto& file) {
                                  return sum + static_cast<int64_t>(file.second.bytes.size());
                                });
}

// Cuts, creations and flushes are in the journal too, so the entries are filtered by kind.
int FileLayerTest::writesMade() const {
  int writes = 0;
  for (const JournalEntry& entry : memoryFiles().journal) {
    writes += entry.kind == JournalKind::write ? 1 : 0;
  }
  return writes;
}

int FileHalfTest::runJob(const std::string& argument, std::string& console) const {
  // The clock goes on from run to run, as a real one does.
  const int64_t clock = memoryConsole().clock;
  // The reset drops what earlier runs printed, so the caller gets this run's output alone; it
  // would clear the clock too, hence the copy.
  memoryConsole() = {};
  memoryConsole().clock = clock;
  int status = runJobInProcess(argument);
  console = memoryConsole().output;
  return status;
}

// An empty name selects the test's own directory.
void FileLayerTest::enterDirectory(const std::string& name) const {
  memoryFiles().workingDirectory = name.empty() ? testDirectory : pathOf(name);
}

void FileLayerTest::leaveDirectory() const { memoryFiles().workingDirectory.assign(1, '/'); }

}  // namespace talmira::test
