// The fuzzed job's data directory on the in-memory disk: /game, loaded
// afresh for every input, and the console kept in memory. The disk holds
// 1 MiB, some twice what an input and its messages take: a damaged index
// that sends the texts far out fills it, where real files would stay sparse.
#include "fuzz_files.h"
#include "support/memory_console.h"
#include "support/memory_files.h"

#include <algorithm>
#include <cstring>

namespace talmira::fuzz {

namespace {

const std::string directory = "/game";
constexpr int64_t diskSize = 1 << 20;

std::string pathOf(const char* name) { return directory + "/" + name; }

}  // namespace

std::string makeDataDirectory() { return emptyDataDirectory() ? directory : ""; }

bool emptyDataDirectory() {
  test::DiskImage disk;
  disk.directories.insert(directory);
  test::loadMemoryDisk(disk);
  test::memoryFiles().capacity = diskSize;
  test::memoryConsole() = {};
  return true;
}

void discardDataDirectory() {}

bool putDataFile(const char* name, const Bytes& bytes) {
  test::memoryFiles().files[pathOf(name)] = {
      std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false};
  return true;
}

bool getDataFile(const char* name, uint64_t offset, size_t limit, Bytes& bytes) {
  bytes.clear();
  auto found = test::memoryFiles().files.find(pathOf(name));
  if (found == test::memoryFiles().files.end()) return true;
  const std::string& stored = found->second.bytes;
  if (offset >= stored.size()) return true;
  bytes.resize(std::min<size_t>(limit, stored.size() - static_cast<size_t>(offset)));
  if (!bytes.empty()) std::memcpy(bytes.data(), stored.data() + offset, bytes.size());
  return true;
}

}  // namespace talmira::fuzz
