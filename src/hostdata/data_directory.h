// The data directory: the text put in front of every file name of a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talmira {

// The command argument: the program's arguments joined by single blanks,
// leading blanks skipped, cut at the first carriage return (an argument
// cannot hold a zero byte).
struct CommandArgument {
  std::string text;      // letters a to z upper-cased
  std::string spelling;  // the same bytes as typed
};

// Always ends in a backslash. The console shows `text`; files are looked up
// by `spelling`, so a directory typed in lower case is found as typed on a
// system whose names tell letter case apart.
struct DataDirectory {
  std::string text;
  std::string spelling;
};

// `arguments` are the words after the program's name.
CommandArgument readCommandArgument(const std::vector<std::string>& arguments);
DataDirectory resolveDataDirectory(const CommandArgument& argument);
// The directory immediately followed by `name`, with nothing between them.
std::string dataFilePath(const DataDirectory& directory, std::string_view name);

}  // namespace talmira
