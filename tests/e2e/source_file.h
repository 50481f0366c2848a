// The bytes of a file of the source tree, such as README.md, that a test holds a program to.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace talmira::test {

inline std::string sourceFile(const std::string& name) {
  std::ifstream in(std::string(TALMIRA_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace talmira::test
