/*
 * Reads the arguments once from left to right, storing options as they come and collecting the
 * rest as directories, then checks the finished set for combinations that conflict. Because those
 * checks wait for the end, the order of options does not matter, and a repeated option keeps its
 * last value. The first problem ends the parse with its reason in `wrong`; options stored before
 * it stay changed, while the directory is set only on success.
 */
#include "standings/standings_options.h"

#include <charconv>
#include <limits>

namespace talmira::tools {

namespace {

// The whole text must be digits: "12x" stops before the end and "-0" fails on its sign. A refused
// text can still change `value`, as "12x" leaves 12 there, so callers must give up on false.
bool count(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && text[0] != '-' && error == std::errc() && stop == end;
}

}  // namespace

namespace {

// An option that takes a value, the value given.
bool takeValue(const std::string& option, const std::string& value, StandingsOptions& options,
               std::string& wrong) {
  if (option == "--title") {
    options.title = value;
  } else if (option == "--chart-turns") {
    if (!count(value, options.chartTurns)) {
      wrong = "--chart-turns takes a number of turns from 0 to " +
              std::to_string(std::numeric_limits<std::int32_t>::max());
      return false;
    }
  } else if (value.empty()) {
    // Only the three file options get this far; an empty title is accepted above.
    wrong = option + " needs a file name";
    return false;
  } else {
    (option == "--history" ? options.history
     : option == "--html"  ? options.page
                           : options.feed) = value;
  }
  return true;
}

// Must agree with takeValue, whose last branch stores any name it does not test for as the feed.
bool takesValue(const std::string& option) {
  return option == "--history" || option == "--html" || option == "--feed" || option == "--title" ||
         option == "--chart-turns";
}

}  // namespace

bool parseStandingsOptions(const std::vector<std::string>& arguments, StandingsOptions& options,
                           std::string& wrong) {
  std::vector<std::string> directories;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      // An empty argument and a lone "-" count as directories too, as does a second "--".
      directories.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--no-record") {
      options.record = false;
    } else if (argument == "--no-page") {
      options.writePage = false;
    } else if (argument == "--no-feed") {
      options.defaultFeed = false;
    } else if (argument == "--json") {
      options.json = true;
    } else if (!takesValue(argument)) {
      wrong = "unknown option " + argument;
      return false;
    } else if (i + 1 == arguments.size()) {
      wrong = argument + " needs a value";
      return false;
    } else if (!takeValue(argument, arguments[++i], options, wrong)) {
      return false;
    }
  }
  if (options.page && !options.writePage) {
    wrong = "--html and --no-page contradict each other";
    return false;
  }
  if (options.feed && !options.defaultFeed) {
    wrong = "--feed and --no-feed contradict each other";
    return false;
  }
  // Tested only after the loop, since there "-" is a valid value for --html.
  if (options.feed && *options.feed == "-") {
    wrong = "--feed takes a file; - would be standard output";
    return false;
  }
  if (options.pageToOutput() && options.json) {
    wrong = "--html - and --json would both write standard output";
    return false;
  }
  if (options.history && *options.history == "-") {
    wrong = "--history takes a file; - is standard output, which holds no history";
    return false;
  }
  if (directories.size() != 1) {
    wrong = directories.empty() ? "no data directory given" : "more than one data directory given";
    return false;
  }
  options.directory = directories[0];
  return true;
}

}  // namespace talmira::tools
