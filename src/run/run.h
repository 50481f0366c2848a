// One whole run of talmira, from the command line to the exit status.
#pragma once

#include <string>
#include <vector>

namespace talmira {

// `arguments` are the words after the program's name, in UTF-8. Returns the
// exit status: 0 after a normal end, 1 after a reported failure.
int run(const std::vector<std::string>& arguments);

}  // namespace talmira
