// The two answers the program gives instead of a run: its usage and its
// version.
#pragma once

#include <string>
#include <vector>

namespace talmira {

// The text to print for a single argument that is exactly "--help" or
// "--version"; nullptr for every other command line, which names a data
// directory (a directory of either name is reached as ./--help).
const char* informationRequested(const std::vector<std::string>& arguments);

}  // namespace talmira
