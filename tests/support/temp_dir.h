// Test fixtures on disk: a temporary directory that goes away with the test,
// and whole-file reads and writes of raw bytes. Failures throw
// std::runtime_error naming the path, which fails the test that met them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace talmira::test {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes, whatever the permissions inside.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of a name inside the directory.
  std::string at(const std::string& name) const;

  std::string path;  // absolute, without a trailing slash
};

// Creates or replaces the file with exactly these bytes (any values).
void writeFileBytes(const std::string& path, const std::string& bytes);
std::string readFileBytes(const std::string& path);
bool fileExists(const std::string& path);
// The size in bytes, or -1 when there is no such file.
int64_t fileSize(const std::string& path);
void makeDirectory(const std::string& path, mode_t mode = 0755);
void changeMode(const std::string& path, mode_t mode);
// Removes a file or a directory tree; nothing there is no failure.
void removeTree(const std::string& path);

}  // namespace talmira::test
