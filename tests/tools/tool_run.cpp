/*
 * Runs a command-line tool through the system shell for the tests and returns its exit status and
 * both output streams, next to whole-file byte helpers that throw on failure. The output is caught
 * under two fixed file names in scratch, so runs sharing one directory must follow one another.
 */
#include "tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Inside single quotes the shell takes every character literally except the quote itself, which is
// closed, escaped and reopened: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted.append("'\\''");
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ScratchDir::ScratchDir() {
  std::random_device seed;
  path = fs::temp_directory_path() /
         ("talmira-tools-" + std::to_string(seed()) + "-" + std::to_string(seed()));
  fs::create_directories(path);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the program.
  fs::remove_all(path, ignored);
}

ToolResult runTool(const std::string& binary, const std::vector<std::string>& args,
                   const fs::path& scratch) {
  const fs::path outPath = scratch / "tool.out";
  const fs::path errPath = scratch / "tool.err";
  std::string command = shellQuoted(binary);
  for (const std::string& arg : args) {
    command.append(" ").append(shellQuoted(arg));
  }
  command.append(" >").append(shellQuoted(outPath.string()));
  command.append(" 2>").append(shellQuoted(errPath.string())).append(" </dev/null");
  const int status = std::system(command.c_str());
  // A command the shell cannot find still exits, with status 127, and so returns as a result
  // instead of throwing.
  if (status == -1 || !WIFEXITED(status)) {
    throw std::runtime_error("tool did not run to an exit: " + command);
  }
  ToolResult result{WEXITSTATUS(status), readText(outPath), readText(errPath)};
  fs::remove(outPath);
  fs::remove(errPath);
  return result;
}

Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}
