#include "history/standings_history.h"

#include "history/history_columns.h"

#include <algorithm>
#include <set>
#include <span>
#include <utility>

namespace talmira::tools {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// One record of the file: its fields unquoted, and the line it starts on.
struct Record {
  std::vector<std::string> fields;
  std::size_t line = 0;
};

// Where the splitting stands: the text, the next byte and the line it is on.
struct Reading {
  std::string_view text;
  std::size_t at = 0;
  std::size_t line = 1;
};

// A field in quotes, its doubled quotes made one; the reading stands on its closing quote's
// successor.
bool readQuotedField(Reading& reading, std::string& field, HistoryProblem& problem) {
  const std::string_view text = reading.text;
  const std::size_t opened = reading.line;
  ++reading.at;
  for (;;) {
    if (reading.at >= text.size()) {
      problem = {opened, "a quoted field has no closing quote"};
      return false;
    }
    const char c = text[reading.at];
    if (c == '"' && reading.at + 1 < text.size() && text[reading.at + 1] == '"') {
      field += '"';
      reading.at += 2;
    } else if (c == '"') {
      ++reading.at;
      return true;
    } else {
      if (c == '\n') ++reading.line;
      field += c;
      ++reading.at;
    }
  }
}

bool readField(Reading& reading, std::string& field, HistoryProblem& problem) {
  const std::string_view text = reading.text;
  if (reading.at < text.size() && text[reading.at] == '"') {
    return readQuotedField(reading, field, problem);
  }
  const std::size_t end = std::min(text.find_first_of(",\r\n\"", reading.at), text.size());
  field.assign(text.substr(reading.at, end - reading.at));
  reading.at = end;
  if (reading.at < text.size() && text[reading.at] == '"') {
    problem = {reading.line, "a quote inside a field that is not quoted"};
    return false;
  }
  return true;
}

// Past the line end that closes a record: 13 10, or 10 alone; none at the end of the text.
bool endRecord(Reading& reading, HistoryProblem& problem) {
  const std::string_view text = reading.text;
  if (reading.at < text.size() && text.compare(reading.at, 2, "\r\n") == 0) {
    reading.at += 2;
  } else if (reading.at < text.size() && text[reading.at] == '\n') {
    ++reading.at;
  } else if (reading.at < text.size()) {
    problem = {reading.line, text[reading.at] == '\r' ? "a carriage return without a line feed"
                                                      : "text after the closing quote of a field"};
    return false;
  }
  ++reading.line;
  return true;
}

// Splits RFC 4180 text into records; false with the problem for a quote out of place, a quoted
// field without its end or a line end of another kind.
bool splitRecords(std::string_view text, std::vector<Record>& records, HistoryProblem& problem) {
  Reading reading{text};
  while (reading.at < text.size()) {
    Record record{{}, reading.line};
    for (;;) {
      std::string field;
      if (!readField(reading, field, problem)) return false;
      record.fields.push_back(std::move(field));
      if (reading.at >= text.size() || text[reading.at] != ',') break;
      ++reading.at;
    }
    if (!endRecord(reading, problem)) return false;
    records.push_back(std::move(record));
  }
  return true;
}

// The columns of a version: the table's first ones, up to the last that the version brought.
std::span<const HistoryColumn> columnsOf(int version) {
  const std::span<const HistoryColumn> all = historyColumns();
  std::size_t count = 0;
  while (count < all.size() && all[count].version <= version) ++count;
  return all.first(count);
}

// The version that the writer writes: the one that brought the table's last column.
int latestVersion() { return historyColumns().back().version; }

std::string headerOf(int version) {
  std::string header;
  for (const HistoryColumn& column : columnsOf(version)) {
    if (!header.empty()) header += ',';
    header += column.name;
  }
  return header;
}

// The version whose header the fields are, or 0 for none.
int versionOfHeader(const std::vector<std::string>& fields) {
  for (int version = 1; version <= latestVersion(); ++version) {
    const std::span<const HistoryColumn> columns = columnsOf(version);
    if (std::equal(fields.begin(), fields.end(), columns.begin(), columns.end(),
                   [](const std::string& field, const HistoryColumn& column) {
                     return field == column.name;
                   })) {
      return version;
    }
  }
  return 0;
}

bool readRow(const Record& record, std::span<const HistoryColumn> columns, StandingsRow& row,
             HistoryProblem& problem) {
  const std::vector<std::string>& fields = record.fields;
  if (fields.size() != columns.size()) {
    problem = {record.line, std::to_string(fields.size()) + " fields where a row has " +
                                std::to_string(columns.size())};
    return false;
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].read(fields[i], row)) {
      problem = {record.line, std::string(columns[i].refused)};
      return false;
    }
  }
  return true;
}

// A loop of its own: find_first_of would search the four bytes once for every byte of a field.
bool needsQuotes(std::string_view field) {
  return std::any_of(field.begin(), field.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

void appendField(std::string& out, std::string_view field) {
  if (!needsQuotes(field)) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool turnThenRank(const StandingsRow& a, const StandingsRow& b) {
  return a.turn != b.turn ? a.turn < b.turn : a.rank < b.rank;
}

}  // namespace

bool parseHistory(std::string_view bytes, std::vector<StandingsRow>& rows,
                  HistoryProblem& problem) {
  rows.clear();
  if (bytes.substr(0, byteOrderMark.size()) == byteOrderMark) bytes.remove_prefix(3);
  // A file that holds nothing is a history of no turn yet.
  if (bytes.empty()) return true;
  std::vector<Record> records;
  if (!splitRecords(bytes, records, problem)) return false;
  const int version = versionOfHeader(records[0].fields);
  if (version == 0) {
    std::string headers = headerOf(latestVersion());
    for (int older = latestVersion() - 1; older >= 1; --older) headers += " nor " + headerOf(older);
    problem = {1, "the header is not " + headers};
    return false;
  }
  const std::span<const HistoryColumn> columns = columnsOf(version);
  // Each turn's races and ranks, to find one twice.
  std::set<std::pair<std::int16_t, std::int32_t>> races;
  std::set<std::pair<std::int16_t, std::int32_t>> ranks;
  // The first row that carries a game, which every other one that carries a game must match.
  std::string game;
  std::size_t gameLine = 0;
  for (std::size_t i = 1; i < records.size(); ++i) {
    StandingsRow row;
    if (!readRow(records[i], columns, row, problem)) return false;
    if (!races.insert({row.turn, row.race}).second) {
      problem = {records[i].line, "race " + std::to_string(row.race) + " is in turn " +
                                      std::to_string(row.turn) + " twice"};
      return false;
    }
    if (!ranks.insert({row.turn, row.rank}).second) {
      problem = {records[i].line, "rank " + std::to_string(row.rank) + " is in turn " +
                                      std::to_string(row.turn) + " twice"};
      return false;
    }
    rows.push_back(std::move(row));
    if (rows.back().game.empty()) continue;
    if (game.empty()) {
      game = rows.back().game;
      gameLine = records[i].line;
    } else if (rows.back().game != game) {
      problem = {records[i].line, "the game " + rows.back().game + " is not line " +
                                      std::to_string(gameLine) + "'s, " + game};
      return false;
    }
  }
  return true;
}

std::string historyGame(const std::vector<StandingsRow>& history) {
  const auto carrier = std::find_if(history.begin(), history.end(),
                                    [](const StandingsRow& row) { return !row.game.empty(); });
  return carrier == history.end() ? std::string() : carrier->game;
}

std::string formatHistory(const std::vector<StandingsRow>& rows) {
  const std::span<const HistoryColumn> columns = columnsOf(latestVersion());
  std::string out = headerOf(latestVersion());
  out += "\r\n";
  for (const StandingsRow& row : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) out += ',';
      appendField(out, columns[i].write(row));
    }
    out += "\r\n";
  }
  return out;
}

void sortHistory(std::vector<StandingsRow>& history) {
  std::stable_sort(history.begin(), history.end(), turnThenRank);
}

void recordTurn(std::vector<StandingsRow>& history, std::int16_t turn,
                const std::vector<StandingsRow>& rows) {
  std::erase_if(history, [turn](const StandingsRow& row) { return row.turn == turn; });
  history.insert(history.end(), rows.begin(), rows.end());
  sortHistory(history);
}

}  // namespace talmira::tools
