// The data directory of the fuzzed job: real files in a temporary directory
// (whole_job_fuzzer, fuzz_files_disk.cpp) or the in-memory disk, with no
// disk beneath it at all (memory_job_fuzzer, fuzz_files_memory.cpp). Each
// target links one of the two, beside the platform half that goes with it.
// Names are the host's file names inside the directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talmira::fuzz {

using Bytes = std::vector<uint8_t>;

// Makes the directory, once per process, with the job's console going
// nowhere; gives its name as talmira takes it, or "" when it cannot be made.
std::string makeDataDirectory();
// Leaves the directory empty; false when a file stays.
bool emptyDataDirectory();
// Removes the directory with what it holds.
void discardDataDirectory();
bool putDataFile(const char* name, const Bytes& bytes);
// Up to `limit` bytes of the file from the 0-based offset, fewer where it
// ends and none when it is absent; false when it cannot be read.
bool getDataFile(const char* name, uint64_t offset, size_t limit, Bytes& bytes);

}  // namespace talmira::fuzz
