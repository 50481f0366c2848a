#include "hostdata/data_directory.h"

namespace talmira {

CommandArgument readCommandArgument(int argc, const char* const* argv) {
  std::string raw;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) raw += ' ';
    raw += argv[i];
  }
  size_t start = raw.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  size_t end = raw.find('\r', start);
  CommandArgument argument;
  argument.spelling = raw.substr(start, end == std::string::npos ? end : end - start);
  argument.text = argument.spelling;
  for (char& c : argument.text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return argument;
}

DataDirectory resolveDataDirectory(const CommandArgument& argument) {
  DataDirectory directory{argument.text, argument.spelling};
  if (directory.text.empty()) directory = {".", "."};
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
