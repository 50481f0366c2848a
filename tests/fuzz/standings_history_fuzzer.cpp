// The history of talmira-standings under libFuzzer: one input becomes a small game and a
// history on the in-memory disk, `talmira-standings` runs on them in process, and what it left
// behind is checked.
//
// Input: a header, then the history's bytes (all that is left). A header cut short reads as
// zeros. Bytes, from 0:
//   0        flags: 1 --no-record, 2 no --json, 4 no history file, 8 no --title, 16 no old page
//   1-2      the races that take part, bit i - 1 for race i (16-bit little-endian)
//   3-4      the turn (16-bit little-endian)
//   5        --chart-turns
//   6        planets P (modulo 9), then P pairs: the owner (modulo 12; 0 for none) and D, which
//            puts the planet 8 D east of the ring's centre (2000, 2000)
//   then     11 names, each a length L (modulo 21) and L bytes; the host stores them padded with
//            blanks to 20, a byte from 1 to 31 or above 126 taken as 32 + byte modulo 95
//   then     the title's length T and T bytes, a zero byte left out (no argument holds one)
//
// The game is /g, its five host files made by the tests' one model of them (hostFilesOf);
// the history is /g/h.csv, the page /g/p.html (an old page there first), and the run is
//   talmira-standings --history /g/h.csv --html /g/p.html --title TITLE --chart-turns N --json /g
// (the feed written by default beside the page, /g/talmira-standings.atom)
// with SOURCE_DATE_EPOCH 1798808700 (2027-01-01T13:05:00Z). The turn's standings are computed
// here from the game: a planet at distance R from the centre gives 10 + (500 - |R - 500|) / 25
// tenths, rounded; the races that take part are ranked by score, the lower race first on a tie,
// and own the planets that name them; each row carries that time and the game of the map
// (map_game.h), whose other planets lie at (2500, 2000).
//
// A violation aborts, so libFuzzer keeps the input:
//   - The exit status is 0 or 1, and 1 only for a history refused: its one line of error is
//     "talmira-standings: /g/h.csv, line N: ...", N a line that the history's bytes hold, the
//     program's reader refuses it at that line too; or, for a history whose rows carry another
//     game than the map's, "/g is another game than /g/h.csv holds (MAP against HISTORY'S);
//     nothing recorded". Either way nothing is written to standard output, and
//     every file is byte for byte as it was. The one file that may be new is the lock file
//     /g/h.csv.lock, empty: it is taken before the history is read and never removed, since a run
//     that removed it would let the next lock a new file while a third still waits on the old.
//   - After exit 0 the program's reader took the history too and gives the rows that this
//     fuzzer's own reader gives (history_rows.h), no row of which carries another game than the
//     map's, and its writer's text reads back as the same rows. The expected rows are the
//     history's, those of the current turn replaced by the turn's standings when a race takes part,
//     sorted by turn, then rank. The history is written back as the program writes one, holding
//     exactly those rows, when recording and a race takes part; otherwise it is as it was. The host
//     files are as they were and no new file stands.
//   - The page (page_markup.h) holds only elements, attributes and a style that the program
//     writes for harmless names; its title and heading are the title; its standings table names
//     the last turn's races in rank order, then the races that sat it out (below), its legend
//     each race of the charts' turns by its latest name there, each name as it is.
//   - The feed holds an entry for each of the last 20 turns of those rows that know their
//     recorded time and their game.
//   - The JSON on standard output is ASCII, parses, and holds the turn, its standings and the
//     expected rows in "history", one entry per turn in turn order, scores as points, each with
//     its place in its turn (1 and the races of the turn with a higher score); the turn's races
//     with their status (new: no earlier turn of the race; continuing: it took part in the
//     latest turn before; back otherwise), and the races that sat the turn out: those of the
//     last --chart-turns turns up to it (all for 0) that take no part in it, each with its last
//     standing, the turn after that one, latest first, then by rank. A recorded time and a game
//     are text or null.
#include "history/standings_history.h"
#include "history_rows.h"
#include "map_game.h"
#include "page/standings_page.h"
#include "page_markup.h"
#include "standings/standings_run.h"
#include "support/host_game.h"
#include "support/memory_files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using talmira::fuzz::CsvRow;
using talmira::fuzz::PageMarkup;
using talmira::fuzz::Reading;
using talmira::test::DiskImage;
using talmira::tools::formatHistory;
using talmira::tools::HistoryProblem;
using talmira::tools::parseHistory;
using talmira::tools::standingsPage;
using talmira::tools::StandingsRow;

constexpr int raceCount = 11;
constexpr size_t nameLength = 20;
constexpr int16_t centre = 2000;

const std::string historyPath = "/g/h.csv";
const std::string pagePath = "/g/p.html";
const std::string lockPath = "/g/h.csv.lock";
const std::string feedPath = "/g/talmira-standings.atom";  // by default beside the page
const std::string oldPage = "<p>An old page</p>\n";
const std::string recordedTime = "2027-01-01T13:05:00Z";

// What the page may be made of: learnt from pages that the program writes for harmless names.
PageMarkup allowedMarkup;

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "standings_history_fuzzer: %s\n", what);
  std::abort();
}

struct Planet {
  int owner = 0;
  int distance = 0;
};

struct Input {
  bool record = true;
  bool json = true;
  bool historyPresent = true;
  bool titleGiven = true;
  bool pagePresent = true;
  uint16_t participation = 0;
  int16_t turn = 0;
  int chartTurns = 0;
  std::vector<Planet> planets;
  std::array<std::string, raceCount> names;  // as stored, 20 bytes each
  std::string title;
  std::string history;
};

struct Cursor {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : uint8_t{0}; }
  uint16_t word() {
    const uint8_t low = next();
    return static_cast<uint16_t>(low | next() << 8);
  }
};

Input readInput(const uint8_t* data, size_t size) {
  Cursor cursor{data, size};
  Input input;
  const uint8_t flags = cursor.next();
  input.record = (flags & 1) == 0;
  input.json = (flags & 2) == 0;
  input.historyPresent = (flags & 4) == 0;
  input.titleGiven = (flags & 8) == 0;
  input.pagePresent = (flags & 16) == 0;
  input.participation = cursor.word();
  input.turn = static_cast<int16_t>(cursor.word());
  input.chartTurns = cursor.next();
  const int planetCount = cursor.next() % 9;
  for (int k = 0; k < planetCount; ++k) {
    const int owner = cursor.next() % 12;
    input.planets.push_back({owner, cursor.next()});
  }
  for (std::string& name : input.names) {
    const size_t length = cursor.next() % (nameLength + 1);
    for (size_t i = 0; i < length; ++i) {
      const uint8_t byte = cursor.next();
      name += static_cast<char>(byte == 0 || (byte >= 32 && byte <= 126) ? byte : 32 + byte % 95);
    }
    name.resize(nameLength, ' ');
  }
  const size_t titleLength = cursor.next();
  for (size_t i = 0; i < titleLength; ++i) {
    const uint8_t byte = cursor.next();
    if (byte != 0) input.title += static_cast<char>(byte);
  }
  if (input.historyPresent && cursor.at < size) input.history.assign(data + cursor.at, data + size);
  return input;
}

bool takesPart(const Input& input, int race) {
  return (input.participation >> (race - 1) & 1) != 0;
}

DiskImage gameDisk(const Input& input) {
  talmira::test::Game game;
  for (int race = 1; race <= raceCount; ++race) {
    const auto slot = static_cast<size_t>(race - 1);
    game.names[slot] = input.names[slot];
    game.active[slot] = takesPart(input, race) ? 1 : 0;
  }
  game.turn = input.turn;
  for (const Planet& planet : input.planets) {
    game.planets.push_back({static_cast<int16_t>(planet.owner),
                            static_cast<int16_t>(centre + 8 * planet.distance), centre});
  }
  DiskImage disk;
  disk.directories.insert("/g");
  for (const auto& [name, bytes] : talmira::test::hostFilesOf(game))
    disk.files["/g/" + name] = bytes;
  if (input.historyPresent) disk.files[historyPath] = input.history;
  if (input.pagePresent) disk.files[pagePath] = oldPage;
  return disk;
}

std::vector<std::string> arguments(const Input& input) {
  std::vector<std::string> list = {"--history", historyPath,     "--html",
                                   pagePath,    "--chart-turns", std::to_string(input.chartTurns)};
  if (input.titleGiven) list.insert(list.end(), {"--title", input.title});
  if (!input.record) list.push_back("--no-record");
  if (input.json) list.push_back("--json");
  list.push_back("/g");
  return list;
}

// A name as a screen shows it: printable ASCII as stored, zero bytes left out, trailing blanks
// removed (the header never makes another byte).
std::string screenName(const std::string& stored) {
  std::string shown;
  for (const char c : stored) {
    if (c != 0) shown += c;
  }
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

int64_t planetTenths(int distance) {
  const int radius = 500;
  const int gap = std::abs(8 * distance - radius);
  return 10 + std::lround((radius - gap) / 25.0);
}

std::string mapGame(const Input& input) {
  std::vector<talmira::fuzz::MapPair> pairs(500, {2500, centre});
  for (size_t k = 0; k < input.planets.size(); ++k) {
    pairs[k].x = static_cast<int16_t>(centre + 8 * input.planets[k].distance);
  }
  return talmira::fuzz::gameOfPairs(pairs);
}

// The game that the rows carry, "" for none.
std::string gameOf(const std::vector<CsvRow>& rows) {
  for (const CsvRow& row : rows) {
    if (!row.game.empty()) return row.game;
  }
  return "";
}

std::vector<CsvRow> turnRows(const Input& input) {
  std::array<int64_t, raceCount + 1> tenths{};
  std::array<int64_t, raceCount + 1> owned{};
  for (const Planet& planet : input.planets) {
    if (planet.owner == 0) continue;
    tenths[static_cast<size_t>(planet.owner)] += planetTenths(planet.distance);
    ++owned[static_cast<size_t>(planet.owner)];
  }
  std::vector<CsvRow> rows;
  for (int race = 1; race <= raceCount; ++race) {
    if (!takesPart(input, race)) continue;
    const auto slot = static_cast<size_t>(race);
    rows.push_back({.turn = input.turn,
                    .rank = 0,  // given below, once the rows are in order
                    .race = race,
                    .name = screenName(input.names[slot - 1]),
                    .tenths = tenths[slot],
                    .planets = owned[slot],
                    .recorded = recordedTime,
                    .game = mapGame(input)});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const CsvRow& a, const CsvRow& b) { return a.tenths > b.tenths; });
  for (size_t i = 0; i < rows.size(); ++i) rows[i].rank = static_cast<int64_t>(i + 1);
  return rows;
}

std::vector<CsvRow> expectedRows(std::vector<CsvRow> history, const std::vector<CsvRow>& turn) {
  if (!turn.empty()) {
    std::erase_if(history, [&](const CsvRow& row) { return row.turn == turn[0].turn; });
    history.insert(history.end(), turn.begin(), turn.end());
  }
  std::stable_sort(history.begin(), history.end(), [](const CsvRow& a, const CsvRow& b) {
    return a.turn != b.turn ? a.turn < b.turn : a.rank < b.rank;
  });
  return history;
}

bool sameRows(const std::vector<StandingsRow>& program, const std::vector<CsvRow>& own) {
  return std::equal(program.begin(), program.end(), own.begin(), own.end(),
                    [](const StandingsRow& a, const CsvRow& b) {
                      return a.turn == b.turn && a.rank == b.rank && a.race == b.race &&
                             a.name == b.name && a.score == b.tenths && a.planets == b.planets &&
                             a.recorded == b.recorded && a.game == b.game;
                    });
}

// The lines that the bytes hold: each ends in 10, the last one perhaps not.
size_t lineCount(const std::string& bytes) {
  const auto ends = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  return ends + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

void checkLock(const DiskImage& after) {
  const auto lock = after.files.find(lockPath);
  check(lock == after.files.end() || lock->second.empty(), "the lock file holds bytes");
}

// Every file of `after` but those named is as it was in `before`, and none is gone or new.
void checkOtherFiles(const DiskImage& before, const DiskImage& after,
                     const std::vector<std::string>& written) {
  auto isWritten = [&](const std::string& path) {
    return path == lockPath || std::find(written.begin(), written.end(), path) != written.end();
  };
  for (const auto& [path, bytes] : after.files) {
    if (isWritten(path)) continue;
    const auto old = before.files.find(path);
    check(old != before.files.end(), "a new file stands after the run");
    check(old->second == bytes, "a file that the run must not write changed");
  }
  for (const auto& [path, bytes] : before.files) {
    check(isWritten(path) || after.files.count(path) == 1, "a file is gone after the run");
  }
  checkLock(after);
}

// A history of another game: the fuzzer's reader takes it, and a row carries another game.
void checkAnotherGame(const Input& input, const DiskImage& before, const DiskImage& after,
                      const std::string& out, const std::string& err) {
  std::vector<CsvRow> own;
  check(talmira::fuzz::readHistoryRows(input.history, Reading::accepted, own),
        "the run refused another game's history that the fuzzer's reader cannot read");
  const std::string game = gameOf(own);
  check(!game.empty() && game != mapGame(input), "the run refused a history of the same game");
  check(err == "talmira-standings: /g is another game than " + historyPath + " holds (" +
                   mapGame(input) + " against " + game + "); nothing recorded\n",
        "the refusal of another game does not name both games");
  check(out.empty(), "a refusal wrote standard output");
  checkOtherFiles(before, after, {});
}

void checkRefusal(const Input& input, const DiskImage& before, const DiskImage& after,
                  const std::string& out, const std::string& err) {
  if (err.starts_with("talmira-standings: /g is another game")) {
    checkAnotherGame(input, before, after, out, err);
    return;
  }
  const std::string start = "talmira-standings: " + historyPath + ", line ";
  check(err.compare(0, start.size(), start) == 0,
        "exit status 1 for what is not a history refused");
  check(!err.empty() && err.back() == '\n' && std::count(err.begin(), err.end(), '\n') == 1,
        "the refusal is not one line");
  size_t line = 0;
  size_t at = start.size();
  while (at < err.size() && err[at] >= '0' && err[at] <= '9' && line < 100000000) {
    line = line * 10 + static_cast<size_t>(err[at++] - '0');
  }
  check(at > start.size() && err.compare(at, 2, ": ") == 0, "the refusal names no line");
  check(line >= 1 && line <= lineCount(input.history),
        "the refusal names a line that is not there");
  std::vector<StandingsRow> rows;
  std::deque<std::string> unquoted;
  HistoryProblem problem;
  check(input.historyPresent && !parseHistory(input.history, rows, unquoted, problem) &&
            problem.line == line,
        "the run refused a history that the reader does not refuse at that line");
  check(out.empty(), "a refusal wrote standard output");
  checkOtherFiles(before, after, {});
}

void checkHistoryFile(const DiskImage& before, const DiskImage& after,
                      const std::vector<CsvRow>& expected, bool recorded) {
  const auto file = after.files.find(historyPath);
  if (!recorded) {
    const auto old = before.files.find(historyPath);
    check(old == before.files.end() ? file == after.files.end()
                                    : file != after.files.end() && file->second == old->second,
          "a history that was not to be recorded changed");
    return;
  }
  check(file != after.files.end(), "a recorded history is not there");
  std::vector<CsvRow> own;
  check(talmira::fuzz::readHistoryRows(file->second, Reading::written, own),
        "the history written back is not written as the program writes one");
  check(own == expected, "the history written back does not hold the expected rows");
  std::vector<StandingsRow> rows;
  std::deque<std::string> unquoted;
  HistoryProblem problem;
  check(parseHistory(file->second, rows, unquoted, problem) && sameRows(rows, expected),
        "the program's reader does not read back the history it wrote");
}

// The legend: each race of the charts' turns (the last chartTurns turns that the rows hold, all
// for 0), by slot, with its latest name in them.
std::vector<std::pair<int64_t, std::string>> legendOf(const std::vector<CsvRow>& rows,
                                                      int chartTurns) {
  std::set<int64_t> turns;
  for (const CsvRow& row : rows) turns.insert(row.turn);
  auto first = turns.begin();
  if (chartTurns > 0 && turns.size() > static_cast<size_t>(chartTurns)) {
    std::advance(first,
                 static_cast<std::ptrdiff_t>(turns.size() - static_cast<size_t>(chartTurns)));
  }
  std::map<int64_t, std::string> names;
  for (const CsvRow& row : rows) {
    if (row.turn >= *first) names[row.race] = row.name;
  }
  return {names.begin(), names.end()};
}

// A race that sat a turn out: its last standing before it, and the first turn it missed.
struct SatOut {
  const CsvRow* last = nullptr;
  int64_t since = 0;
};

std::set<int64_t> heldTurns(const std::vector<CsvRow>& rows) {
  std::set<int64_t> turns;
  for (const CsvRow& row : rows) turns.insert(row.turn);
  return turns;
}

bool tookPart(const std::vector<CsvRow>& rows, int64_t turn, int64_t race) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const CsvRow& r) { return r.turn == turn && r.race == race; });
}

int64_t placeIn(const std::vector<CsvRow>& rows, const CsvRow& row) {
  return 1 + std::count_if(rows.begin(), rows.end(), [&](const CsvRow& r) {
           return r.turn == row.turn && r.tenths > row.tenths;
         });
}

std::string statusOf(const std::vector<CsvRow>& rows, const CsvRow& row) {
  int64_t latest = INT64_MIN;
  bool earlier = false;
  for (const CsvRow& r : rows) {
    if (r.turn < row.turn) latest = std::max(latest, r.turn);
    if (r.turn < row.turn && r.race == row.race) earlier = true;
  }
  if (!earlier) return "new";
  return tookPart(rows, latest, row.race) ? "continuing" : "back";
}

std::vector<SatOut> satOutOf(const std::vector<CsvRow>& rows, int64_t turn, int chartTurns) {
  std::vector<int64_t> window;
  for (const int64_t held : heldTurns(rows)) {
    if (held < turn) window.push_back(held);
  }
  window.push_back(turn);
  if (chartTurns > 0 && window.size() > static_cast<size_t>(chartTurns)) {
    window.erase(window.begin(), window.end() - chartTurns);
  }
  std::map<int64_t, const CsvRow*> last;  // by race, rows in turn order
  for (const CsvRow& row : rows) {
    if (row.turn >= window.front() && row.turn < turn && !tookPart(rows, turn, row.race)) {
      last[row.race] = &row;
    }
  }
  std::vector<SatOut> out;
  const std::set<int64_t> held = heldTurns(rows);
  for (const auto& [race, row] : last) {
    const auto after = held.upper_bound(row->turn);
    out.push_back({row, after == held.end() || *after > turn ? turn : *after});
  }
  std::sort(out.begin(), out.end(), [](const SatOut& a, const SatOut& b) {
    return a.last->turn != b.last->turn ? a.last->turn > b.last->turn : a.last->rank < b.last->rank;
  });
  return out;
}

bool printableAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

void checkPage(const Input& input, const DiskImage& after, const std::vector<CsvRow>& expected) {
  const auto file = after.files.find(pagePath);
  check(file != after.files.end() && file->second != oldPage, "no page was written");
  PageMarkup markup;
  const std::string wrong = talmira::fuzz::scanPage(file->second, markup);
  if (!wrong.empty())
    std::fprintf(stderr, "standings_history_fuzzer: the page: %s\n", wrong.c_str());
  check(wrong.empty(), "the page's markup is not the program's");
  check(std::includes(allowedMarkup.elements.begin(), allowedMarkup.elements.end(),
                      markup.elements.begin(), markup.elements.end()),
        "the page holds an element or an attribute that the program's page has not");
  check(markup.styles == allowedMarkup.styles, "the page's style is not the program's");

  check(!markup.heads.empty() && markup.heads[0] == markup.title,
        "the page's heading is not its title");
  if (!input.titleGiven) {
    check(markup.title == "g", "the page's title is not DIR's last component");
  } else if (printableAscii(input.title)) {
    check(markup.title == (input.title.empty() ? "Standings" : input.title),
          "the page's title is not --title's");
  } else {
    check(!markup.title.empty() && std::none_of(markup.title.begin(), markup.title.end(),
                                                [](char c) { return c >= 0 && c < 32; }),
          "the page's title is empty or holds a control character");
  }

  if (expected.empty()) {
    check(markup.heads.size() == 1 && markup.races.empty() && markup.legend.empty(),
          "a page of no turn shows standings");
    return;
  }
  const std::vector<std::string> heads = {
      markup.title, "Standings after turn " + std::to_string(expected.back().turn), "Score by turn",
      "Place by turn"};
  check(markup.heads == heads, "the page's headings are not the title and the last turn's");
  std::vector<std::string> races;
  for (const CsvRow& row : expected) {
    if (row.turn == expected.back().turn) races.push_back(row.name);
  }
  for (const SatOut& absent : satOutOf(expected, expected.back().turn, input.chartTurns)) {
    races.push_back(absent.last->name);
  }
  check(markup.races == races,
        "the standings tables do not name the last turn's races and those that sat it out");
  check(markup.legend == legendOf(expected, input.chartTurns),
        "the legend does not name the charts' races by their latest names");
}

// The item holds the row's fields, its place in its turn and `extra` fields more.
bool sameStanding(const nlohmann::json& item, const CsvRow& row, const std::vector<CsvRow>& rows,
                  size_t extra) {
  if (!item.is_object() || item.size() != 6 + extra || !item.contains("score") ||
      !item["score"].is_number()) {
    return false;
  }
  const double tenths = item["score"].get<double>() * 10;
  return item.value("rank", int64_t{0}) == row.rank && item.value("race", int64_t{0}) == row.race &&
         item.value("place", int64_t{0}) == placeIn(rows, row) &&
         item.value("name", std::string("\x01")) == row.name &&
         std::fabs(tenths - static_cast<double>(row.tenths)) <= 1e-6 &&
         item.value("planets", int64_t{-1}) == row.planets;
}

bool textOrNull(const nlohmann::json& object, const char* field) {
  return object.contains(field) && (object[field].is_string() || object[field].is_null());
}

void checkJson(const Input& input, const std::string& out, const std::vector<CsvRow>& turn,
               const std::vector<CsvRow>& expected) {
  check(!out.empty() && out.back() == '\n' && printableAscii(out.substr(0, out.size() - 1)),
        "the JSON is not one line of printable ASCII");
  const nlohmann::json document = nlohmann::json::parse(out, nullptr, false);
  check(!document.is_discarded() && document.is_object() && document.size() == 7 &&
            document.contains("version") && document.contains("turn") &&
            textOrNull(document, "recorded") && textOrNull(document, "game") &&
            document.contains("standings") && document.contains("sat_out") &&
            document.contains("history"),
        "the JSON does not parse as the document");
  check(document.value("version", 0) == 1 && document.value("turn", -99999) == input.turn,
        "the JSON's version or turn is wrong");
  const nlohmann::json& standings = document["standings"];
  check(standings.is_array() && standings.size() == turn.size(),
        "the JSON's standings are not the turn's");
  for (size_t i = 0; i < turn.size(); ++i) {
    check(sameStanding(standings[i], turn[i], expected, 1) &&
              standings[i].value("status", std::string()) == statusOf(expected, turn[i]),
          "the JSON's standings are not the turn's, with their places and statuses");
  }
  const std::vector<SatOut> absent =
      turn.empty() ? std::vector<SatOut>{} : satOutOf(expected, input.turn, input.chartTurns);
  const nlohmann::json& satOut = document["sat_out"];
  check(satOut.is_array() && satOut.size() == absent.size(),
        "the JSON's races that sat out are not those of the turn");
  for (size_t i = 0; i < absent.size(); ++i) {
    check(sameStanding(satOut[i], *absent[i].last, expected, 2) &&
              satOut[i].value("turn", int64_t{-99999}) == absent[i].last->turn &&
              satOut[i].value("since", int64_t{-99999}) == absent[i].since,
          "the JSON's races that sat out do not hold their last standings and the turn after");
  }
  const nlohmann::json& history = document["history"];
  check(history.is_array(), "the JSON's history is not a list");
  size_t entry = 0;
  for (size_t first = 0; first < expected.size(); ++entry) {
    size_t end = first;
    while (end < expected.size() && expected[end].turn == expected[first].turn) ++end;
    check(entry < history.size() && history[entry].is_object() && history[entry].size() == 4 &&
              textOrNull(history[entry], "recorded") && textOrNull(history[entry], "game") &&
              history[entry].contains("standings") && history[entry]["standings"].is_array() &&
              history[entry]["standings"].size() == end - first &&
              history[entry].value("turn", -99999) == expected[first].turn,
          "the JSON's history does not hold the history's turns in turn order");
    for (size_t i = first; i < end; ++i) {
      check(sameStanding(history[entry]["standings"][i - first], expected[i], expected, 0),
            "the JSON's history does not hold the history's rows with their places");
    }
    first = end;
  }
  check(entry == history.size(), "the JSON's history holds more turns than the history");
}

// The feed beside the page holds an entry for each of the last 20 turns that know when they were
// recorded and their game.
void checkFeed(const DiskImage& after, const std::vector<CsvRow>& expected) {
  const auto file = after.files.find(feedPath);
  check(file != after.files.end(), "no feed stands beside the page");
  size_t known = 0;
  for (size_t first = 0; first < expected.size();) {
    size_t end = first;
    bool recorded = false;
    bool game = false;
    for (; end < expected.size() && expected[end].turn == expected[first].turn; ++end) {
      recorded = recorded || !expected[end].recorded.empty();
      game = game || !expected[end].game.empty();
    }
    if (recorded && game) ++known;
    first = end;
  }
  size_t entries = 0;
  for (size_t at = file->second.find("<entry>"); at != std::string::npos;
       at = file->second.find("<entry>", at + 1)) {
    ++entries;
  }
  check(file->second.starts_with("<?xml") && entries == std::min<size_t>(known, 20),
        "the feed does not hold an entry for each of the last 20 turns known");
}

void checkSuccess(const Input& input, const DiskImage& before, const DiskImage& after,
                  const std::string& out, const std::string& err) {
  check(err.empty(), "a normal end wrote standard error");
  std::vector<StandingsRow> programRows;
  std::deque<std::string> unquoted;
  HistoryProblem problem;
  check(parseHistory(input.history, programRows, unquoted, problem),
        "the run took a history that the reader refuses");
  std::vector<StandingsRow> again;
  const std::string written = formatHistory(programRows);
  check(parseHistory(written, again, unquoted, problem),
        "the reader refuses what the writer wrote");
  check(again == programRows, "the writer's text reads back as other rows");
  std::vector<CsvRow> own;
  check(talmira::fuzz::readHistoryRows(input.history, Reading::accepted, own),
        "the fuzzer's reader cannot read a history that the program took");
  check(sameRows(programRows, own), "the program's reader and the fuzzer's give other rows");
  const std::string game = gameOf(own);
  check(game.empty() || game == mapGame(input), "the run took a history of another game");

  std::vector<CsvRow> turn = turnRows(input);
  if (!input.record) {
    // A turn shown and not recorded keeps the time that the history's first row of it gives.
    const auto kept = std::find_if(own.begin(), own.end(),
                                   [&](const CsvRow& row) { return row.turn == input.turn; });
    for (CsvRow& row : turn) row.recorded = kept == own.end() ? "" : kept->recorded;
  }
  const std::vector<CsvRow> expected = expectedRows(own, turn);
  const bool recorded = input.record && !turn.empty();
  checkHistoryFile(before, after, expected, recorded);
  checkPage(input, after, expected);
  checkFeed(after, expected);
  checkOtherFiles(before, after, {historyPath, pagePath, feedPath});
  if (input.json) {
    checkJson(input, out, turn, expected);
  } else {
    const std::string start = "turn " + std::to_string(input.turn);
    check(out.compare(0, start.size(), start) == 0 && out.back() == '\n' &&
              std::count(out.begin(), out.end(), '\n') == 1,
          "the summary is not one line about the turn");
  }
}

// The row views its name, which stays to the end of the process.
StandingsRow plainRow(int16_t turn, int32_t rank, int32_t race, int16_t score) {
  static std::deque<std::string> names;
  return {.turn = turn,
          .rank = rank,
          .race = race,
          .name = names.emplace_back("Plain " + std::to_string(race)),
          .score = score,
          .planets = rank * 3,
          .recorded = "2027-01-01T13:05:00Z"};
}

// The markup of the program's pages for harmless names, their turns recorded and the history
// and the feed beside them: no turn, one turn of one race, turns in which races rise, fall, stay,
// tie, come, sit out and come back, and turns so many that the markers shrink.
void learnMarkup() {
  std::vector<std::vector<StandingsRow>> histories(5);
  histories[1] = {plainRow(4, 1, 2, 15)};
  histories[2] = {plainRow(1, 1, 1, 30), plainRow(1, 2, 2, 20), plainRow(1, 3, 4, -5),
                  plainRow(2, 1, 2, 40), plainRow(2, 2, 1, 35), plainRow(2, 3, 4, -9),
                  plainRow(3, 1, 2, 41), plainRow(3, 2, 1, 35), plainRow(3, 3, 5, 0),
                  plainRow(4, 1, 4, 50), plainRow(4, 2, 2, 41), plainRow(4, 3, 5, 41)};
  for (int16_t turn = 1; turn <= 300; ++turn) {
    for (std::vector<StandingsRow>* history : {&histories[3], &histories[4]}) {
      if (history == &histories[4] && turn > 40) break;
      history->push_back(plainRow(turn, 1, 1 + turn % 2, turn));
      history->push_back(plainRow(turn, 2, 2 - turn % 2, static_cast<int16_t>(-turn)));
    }
  }
  for (const std::vector<StandingsRow>& history : histories) {
    for (const int32_t chartTurns : {0, 2, 100}) {
      PageMarkup markup;
      const std::string wrong = talmira::fuzz::scanPage(
          standingsPage(history, {"Plain title", chartTurns, "history.csv", "feed.atom"}), markup);
      if (!wrong.empty()) std::fprintf(stderr, "standings_history_fuzzer: %s\n", wrong.c_str());
      check(wrong.empty(), "a page for harmless names does not scan");
      allowedMarkup.elements.insert(markup.elements.begin(), markup.elements.end());
      allowedMarkup.styles.insert(markup.styles.begin(), markup.styles.end());
    }
  }
  check(allowedMarkup.styles.size() == 1, "the pages for harmless names have other styles");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SOURCE_DATE_EPOCH", "1798808700", 1);
  learnMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Input input = readInput(data, size);
  const DiskImage before = gameDisk(input);
  talmira::test::loadMemoryDisk(before);
  std::ostringstream out;
  std::ostringstream err;
  const int status = talmira::tools::runStandings(arguments(input), out, err);
  const DiskImage after = talmira::test::memoryDisk();
  if (status == 1) {
    checkRefusal(input, before, after, out.str(), err.str());
  } else {
    check(status == 0, "the exit status is neither 0 nor 1");
    checkSuccess(input, before, after, out.str(), err.str());
  }
  return 0;
}
