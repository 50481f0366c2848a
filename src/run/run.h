// One whole run of talmira, from the command line to the exit status.
#pragma once

namespace talmira {

// The arguments are handed on to the platform, which gives their words. Returns
// the exit status: 0 after a normal end, 1 after a reported failure.
int run(int argc, char** argv);

}  // namespace talmira
