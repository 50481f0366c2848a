// The command line of talmira-standings: options first or anywhere, one DIR, "--" before a DIR
// that starts with "-".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talmira::tools {

struct StandingsOptions {
  std::string directory;               // DIR as typed
  std::optional<std::string> history;  // --history FILE
  std::optional<std::string> page;     // --html FILE
  std::optional<std::string> feed;     // --feed FILE
  std::optional<std::string> title;    // --title TEXT
  std::int32_t chartTurns = 100;       // --chart-turns N
  bool record = true;                  // --no-record clears it
  bool writePage = true;               // --no-page clears it
  bool json = false;                   // --json
  bool defaultFeed = true;             // --no-feed clears it

  // --html -: the page goes to standard output, in place of the summary line.
  bool pageToOutput() const { return page && *page == "-"; }
  // The feed: the one named, or by default one beside a page written to a file.
  bool writesFeed() const { return feed || (defaultFeed && writePage && !pageToOutput()); }
};

// The options, or the reason the command line is wrong.
bool parseStandingsOptions(const std::vector<std::string>& arguments, StandingsOptions& options,
                           std::string& wrong);

}  // namespace talmira::tools
