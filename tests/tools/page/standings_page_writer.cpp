// Writes the standings page of a history that a test made: the browser test's and the
// benchmark's way to the page without the program around it.
//   standings_page_writer HISTORY.csv PAGE.html TITLE CHART_TURNS
// HISTORY.csv is a history as the program reads it (standings_history_maker writes one).
#include "history/standings_history.h"
#include "page/standings_page.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace talmira::tools::test {
namespace {

int writePage(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: standings_page_writer HISTORY.csv PAGE.html TITLE CHART_TURNS\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "standings_page_writer: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<StandingsRow> history;
  std::deque<std::string> unquoted;
  HistoryProblem problem;
  if (!parseHistory(bytes, history, unquoted, problem)) {
    std::cerr << "standings_page_writer: " << argv[1] << ", line " << problem.line << ": "
              << problem.what << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << standingsPage(history, PageOptions{argv[3], std::atoi(argv[4])});
  out.close();
  if (!out) {
    std::cerr << "standings_page_writer: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace talmira::tools::test

int main(int argc, char** argv) { return talmira::tools::test::writePage(argc, argv); }
