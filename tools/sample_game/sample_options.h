// The command line of talmira-make-sample-game: [--turns N] DIR. An argument that starts with
// "-" is an option, so that a mistyped option never becomes a folder; a folder of such a name is
// given as ./-name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talmira::tools {

struct SampleOptions {
  std::string directory;
  std::int32_t turns = 0;  // 0: the one game of turn 42, no season
};

// False with what is wrong, in words, when the arguments are no command.
bool parseSampleOptions(const std::vector<std::string>& arguments, SampleOptions& options,
                        std::string& wrong);

}  // namespace talmira::tools
