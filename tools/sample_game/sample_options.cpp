/*
 * Walks the arguments once, gathering folders and handing the word after --turns to a range check,
 * and only then requires exactly one folder. The first error ends the walk with its message in
 * wrong, and options may already hold a new turn count by then, so it counts only after true.
 */
#include "sample_game/sample_options.h"

#include "sample_game/sample_season.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace talmira::tools {

namespace {

bool takeTurns(const std::string& value, SampleOptions& options, std::string& wrong) {
  std::int32_t turns = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, turns);
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only stop !=
  // end refuses it.
  if (error != std::errc{} || stop != end || turns < leastSeasonTurns || turns > mostSeasonTurns) {
    wrong = "--turns takes a number of turns from " + std::to_string(leastSeasonTurns) + " to " +
            std::to_string(mostSeasonTurns) + ", not " + value;
    return false;
  }
  options.turns = turns;
  return true;
}

}  // namespace

bool parseSampleOptions(const std::vector<std::string>& arguments, SampleOptions& options,
                        std::string& wrong) {
  std::vector<std::string> directories;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty() || argument[0] != '-') {
      directories.push_back(argument);
    } else if (argument != "--turns") {
      wrong = "unknown option " + argument;
      return false;
    } else if (i + 1 == arguments.size()) {
      // Checked before ++i below reads the value, which also keeps that value from being taken as
      // a folder.
      wrong = "--turns needs a value";
      return false;
    } else if (!takeTurns(arguments[++i], options, wrong)) {
      return false;
    }
  }
  if (directories.size() != 1) {
    wrong = directories.empty() ? "no directory given" : "more than one directory given";
    return false;
  }
  options.directory = directories[0];
  return true;
}

}  // namespace talmira::tools
