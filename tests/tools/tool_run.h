#pragma once

#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A fresh directory under the system's temporary directory, removed with everything in it when
// the test ends.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::filesystem::path path;
};

struct ToolResult {
  int exitStatus;
  std::string out;
  std::string err;
};

// Runs a built tool with its arguments; standard output and error are caught in files under
// scratch, which must not be a directory the tool looks at.
ToolResult runTool(const std::string& binary, const std::vector<std::string>& args,
                   const std::filesystem::path& scratch);

Bytes readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);
