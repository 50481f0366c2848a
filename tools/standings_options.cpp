/*
 * Fills the options in a single pass over the arguments, with everything that is not an option
 * gathered as a directory, and leaves the checks that need the whole command line until after the
 * loop. A false return comes with its reason in `wrong`, and options met before the error keep
 * their new values.
 */
#include "standings_options.h"

#include <charconv>
#include <limits>

namespace {

// std::from_chars takes no leading space or plus sign and reports overflow, so 2147483648 is
// refused. The end test refuses trailing characters, as in "5 ".
bool count(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && text[0] != '-' && error == std::errc() && stop == end;
}

}  // namespace

bool parseStandingsOptions(const std::vector<std::string>& arguments, StandingsOptions& options,
                           std::string& wrong) {
  std::vector<std::string> directories;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      directories.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--no-record") {
      options.record = false;
    } else if (argument == "--no-page") {
      options.writePage = false;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--history" || argument == "--html" || argument == "--title" ||
               argument == "--chart-turns") {
      if (i + 1 == arguments.size()) {
        wrong = argument + " needs a value";
        return false;
      }
      // Stepping `i` here keeps the loop from reading the value as an argument of its own. A value
      // may start with a dash: "--title --json" sets the title to "--json" and leaves JSON off.
      const std::string& value = arguments[++i];
      if (argument == "--title") {
        options.title = value;
      } else if (argument == "--chart-turns") {
        if (!count(value, options.chartTurns)) {
          wrong = "--chart-turns takes a number of turns from 0 to " +
                  std::to_string(std::numeric_limits<std::int32_t>::max());
          return false;
        }
      } else if (value.empty()) {
        wrong = argument + " needs a file name";
        return false;
      } else {
        (argument == "--history" ? options.history : options.page) = value;
      }
    } else {
      wrong = "unknown option " + argument;
      return false;
    }
  }
  if (options.page && !options.writePage) {
    wrong = "--html and --no-page contradict each other";
    return false;
  }
  // Counted at the end so that a directory may stand before, between or after the options.
  if (directories.size() != 1) {
    wrong = directories.empty() ? "no data directory given" : "more than one data directory given";
    return false;
  }
  options.directory = directories[0];
  return true;
}
