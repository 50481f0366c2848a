// One whole run of talmira, from the command line to the exit status.
#pragma once

namespace talmira {

// Returns the exit status: 0 after a normal end, 1 after a reported failure.
int run(int argc, const char* const* argv);

}  // namespace talmira
