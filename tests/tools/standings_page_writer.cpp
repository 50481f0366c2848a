// Writes the standings page of a history that a test made: the browser test's and the
// benchmark's way to the page without the program around it.
//   standings_page_writer HISTORY.tsv PAGE.html TITLE CHART_TURNS
// HISTORY.tsv holds one row a line, turn, rank, race, name, score in tenths and planets apart
// by tabs, as StandingsRow holds them; the names hold no tab and no line end.
#include "page/standings_page.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace talmira::tools::test {
namespace {

bool readHistory(std::istream& in, std::vector<StandingsRow>& history) {
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() != 6) return false;
    history.push_back(StandingsRow{
        static_cast<int16_t>(std::stoi(fields[0])), std::stoi(fields[1]), std::stoi(fields[2]),
        fields[3], static_cast<int16_t>(std::stoi(fields[4])), std::stoi(fields[5])});
  }
  return true;
}

int writePage(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: standings_page_writer HISTORY.tsv PAGE.html TITLE CHART_TURNS\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<StandingsRow> history;
  if (!in || !readHistory(in, history)) {
    std::cerr << "standings_page_writer: cannot read " << argv[1] << "\n";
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
