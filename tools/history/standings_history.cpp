#include "history/standings_history.h"

#include "common/utf8_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>
#include <utility>

namespace talmira::tools {

namespace {

constexpr std::string_view header = "turn,rank,race,name,score,planets";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t fieldCount = 6;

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

// A decimal integer: an optional "-" and digits, nothing else.
template <typename Integer>
bool integerIn(const std::string& text, std::int64_t low, std::int64_t high, Integer& value) {
  std::int64_t parsed = 0;
  const char* end = text.data() + text.size();
  if (text.empty() || text[0] == '+') return false;
  const auto [stop, error] = std::from_chars(text.data(), end, parsed);
  if (error != std::errc() || stop != end || parsed < low || parsed > high) return false;
  value = static_cast<Integer>(parsed);
  return true;
}

// "93.4", "-0.5": digits, a point and one digit, within a signed 16-bit count of tenths.
bool tenthsIn(const std::string& text, std::int16_t& tenths) {
  const std::size_t point = text.size() >= 3 ? text.size() - 2 : std::string::npos;
  if (point == std::string::npos || text[point] != '.' || text.back() < '0' || text.back() > '9') {
    return false;
  }
  const bool negative = text[0] == '-';
  const std::string whole = text.substr(negative ? 1 : 0, point - (negative ? 1 : 0));
  std::int32_t units = 0;
  if (whole.empty() || whole[0] == '-' || !integerIn(whole, 0, 3276, units)) return false;
  const std::int32_t magnitude = units * 10 + (text.back() - '0');
  const std::int32_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    return false;
  }
  tenths = static_cast<std::int16_t>(value);
  return true;
}

// Well-formed UTF-8 holding no control character.
bool screenText(std::string_view text) {
  std::size_t at = 0;
  std::uint32_t code = 0;
  while (at < text.size()) {
    if (!nextCharacter(text, at, code) || isControlCharacter(code)) return false;
  }
  return true;
}

bool readRow(const Record& record, StandingsRow& row, HistoryProblem& problem) {
  const std::vector<std::string>& field = record.fields;
  if (field.size() != fieldCount) {
    problem = {record.line, std::to_string(field.size()) + " fields where a row has 6"};
    return false;
  }
  const char* wrong = nullptr;
  if (!integerIn(field[0], std::numeric_limits<std::int16_t>::min(),
                 std::numeric_limits<std::int16_t>::max(), row.turn)) {
    wrong = "the turn is not a number from -32768 to 32767";
  } else if (!integerIn(field[1], 1, raceCount, row.rank)) {
    wrong = "the rank is not a number from 1 to 11";
  } else if (!integerIn(field[2], 1, raceCount, row.race)) {
    wrong = "the race is not a number from 1 to 11";
  } else if (!screenText(field[3])) {
    wrong = "the name is not UTF-8 text without control characters";
  } else if (!tenthsIn(field[4], row.score)) {
    wrong = "the score is not a number from -3276.8 to 3276.7 with one digit after the point";
  } else if (!integerIn(field[5], 0, planetCount, row.planets)) {
    wrong = "the planets are not a number from 0 to 500";
  }
  if (wrong != nullptr) {
    problem = {record.line, wrong};
    return false;
  }
  row.name = field[3];
  return true;
}

bool needsQuotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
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
  const std::vector<std::string> headerFields = {"turn", "rank",  "race",
                                                 "name", "score", "planets"};
  if (records[0].fields != headerFields) {
    problem = {1, "the header is not " + std::string(header)};
    return false;
  }
  // Each turn's races and ranks, to find one twice.
  std::set<std::pair<std::int16_t, std::int32_t>> races;
  std::set<std::pair<std::int16_t, std::int32_t>> ranks;
  for (std::size_t i = 1; i < records.size(); ++i) {
    StandingsRow row;
    if (!readRow(records[i], row, problem)) return false;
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
  }
  return true;
}

std::string formatHistory(const std::vector<StandingsRow>& rows) {
  std::string out(header);
  out += "\r\n";
  for (const StandingsRow& row : rows) {
    out += std::to_string(row.turn) + ',' + std::to_string(row.rank) + ',' +
           std::to_string(row.race) + ',';
    appendField(out, row.name);
    out += ',' + tenthsText(row.score) + ',' + std::to_string(row.planets) + "\r\n";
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
