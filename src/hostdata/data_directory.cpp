/*
 * Turns the program's arguments into the prefix of its data file paths: readCommandArgument's
 * result feeds resolveDataDirectory, whose result feeds dataFilePath.
 */
#include "hostdata/data_directory.h"

#include "base/ascii_case.h"

namespace talmira {

CommandArgument readCommandArgument(const std::vector<std::string>& arguments) {
  std::string raw;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) raw += ' ';
    raw += arguments[i];
  }
  size_t start = raw.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  size_t end = raw.find('\r', start);
  CommandArgument argument;
  // With no carriage return the count is npos, which substr takes as the rest of the string.
  argument.spelling = raw.substr(start, end == std::string::npos ? end : end - start);
  argument.text = upperCased(argument.spelling);
  return argument;
}

DataDirectory resolveDataDirectory(const CommandArgument& argument) {
  DataDirectory directory{argument.text, argument.spelling};
  if (directory.text.empty()) directory = {".", "."};
  // Both strings differ only in letter case, so one test serves both: "data" gives "DATA\" and
  // "data\", and no argument gives ".\".
  if (directory.text.back() != '\\') {
    directory.text += '\\';
    directory.spelling += '\\';
  }
  return directory;
}

std::string dataFilePath(const DataDirectory& directory, std::string_view name) {
  std::string path = directory.spelling;
  path += name;
  return path;
}

}  // namespace talmira
