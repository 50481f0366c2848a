// The answer of a tool to `--help` and `--version`, given as its only argument, as talmira
// answers them: on standard output, exit status 0.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

// True when the arguments asked for the usage or the version, which is then written out.
inline bool answerInformationRequest(const std::vector<std::string>& arguments,
                                     std::string_view usage, std::string_view version) {
  if (arguments.size() != 1 || (arguments[0] != "--help" && arguments[0] != "--version")) {
    return false;
  }
  const std::string_view answer = arguments[0] == "--help" ? usage : version;
  writeStandardOutput(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size());
  return true;
}

}  // namespace talmira::tools
