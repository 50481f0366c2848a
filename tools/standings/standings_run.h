// One whole run of talmira-standings, from its arguments to its exit status, callable in
// process: the program's main prepares the process and calls it with the standard streams; the
// power-cut and fuzz tests call it over the in-memory disk with streams of their own.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace talmira::tools {

// The arguments after the program's name. Writes the summary line, the JSON or the page to
// `out` and every failure to `err`; 0 when all went well, 1 when something could not be read or
// written, 2 for a wrong command line.
int runStandings(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace talmira::tools
