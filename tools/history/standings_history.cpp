#include "history/standings_history.h"

#include "history/history_columns.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <span>
#include <utility>

namespace talmira::tools {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// One field as the file holds it: the bytes between its quotes, or the whole field when it is
// not quoted. A quoted field may hold doubled quotes, each of which stands for one.
struct RawField {
  std::string_view text;
  bool quoted = false;
  bool doubledQuotes = false;
};

// One record of the file: its fields, and the line it starts on. A reading keeps one record and
// its fields' storage from record to record.
struct Record {
  std::vector<RawField> fields;
  std::size_t line = 0;
};

// Where the splitting stands: the text, the next byte and the line it is on.
struct Reading {
  std::string_view text;
  std::size_t at = 0;
  std::size_t line = 1;
};

// A field in quotes; the reading stands on its closing quote's successor.
bool readQuotedField(Reading& reading, RawField& field, HistoryProblem& problem) {
  const std::string_view text = reading.text;
  const std::size_t opened = reading.line;
  const std::size_t start = ++reading.at;
  field.quoted = true;
  for (;;) {
    if (reading.at >= text.size()) {
      problem = {opened, "a quoted field has no closing quote"};
      return false;
    }
    const char c = text[reading.at];
    if (c == '"' && reading.at + 1 < text.size() && text[reading.at + 1] == '"') {
      field.doubledQuotes = true;
      reading.at += 2;
    } else if (c == '"') {
      field.text = text.substr(start, reading.at - start);
      ++reading.at;
      return true;
    } else {
      if (c == '\n') ++reading.line;
      ++reading.at;
    }
  }
}

// The bytes that end a field that is not quoted, or that such a field may not hold: a table, so
// that the scan of a field costs one look-up a byte.
constexpr std::array<bool, 256> plainFieldEnds = [] {
  std::array<bool, 256> ends{};
  for (const char c : std::string_view(",\r\n\"")) ends[static_cast<unsigned char>(c)] = true;
  return ends;
}();

bool endsPlainField(char c) { return plainFieldEnds[static_cast<unsigned char>(c)]; }

bool readField(Reading& reading, RawField& field, HistoryProblem& problem) {
  const std::string_view text = reading.text;
  if (reading.at < text.size() && text[reading.at] == '"') {
    return readQuotedField(reading, field, problem);
  }
  // A loop of its own: find_first_of would search the four bytes once for every byte.
  std::size_t end = reading.at;
  while (end < text.size() && !endsPlainField(text[end])) ++end;
  field.text = text.substr(reading.at, end - reading.at);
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

// A record of one line without a quote or a carriage return but the one before its line feed,
// as nearly every row is, split at its commas with a search for each byte that ends a field,
// which goes many bytes at a time; false, with the reading unmoved, for any other record.
bool splitPlainLine(Reading& reading, Record& record) {
  const std::string_view text = reading.text.substr(reading.at);
  const std::size_t lineFeed = text.find('\n');
  std::size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
  if (lineFeed != std::string_view::npos && end > 0 && text[end - 1] == '\r') --end;
  const std::string_view line = text.substr(0, end);
  if (line.find('"') != std::string_view::npos || line.find('\r') != std::string_view::npos) {
    return false;
  }
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    record.fields.push_back(RawField{line.substr(start, comma - start)});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  reading.at += lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
  ++reading.line;
  return true;
}

// Splits the RFC 4180 record that starts at the reading; false with the problem for a quote out
// of place, a quoted field without its end or a line end of another kind.
bool splitRecord(Reading& reading, Record& record, HistoryProblem& problem) {
  const std::string_view text = reading.text;
  record.fields.clear();
  record.line = reading.line;
  if (splitPlainLine(reading, record)) return true;
  for (;;) {
    RawField field;
    if (!readField(reading, field, problem)) return false;
    record.fields.push_back(field);
    if (reading.at >= text.size() || text[reading.at] != ',') break;
    ++reading.at;
  }
  return endRecord(reading, problem);
}

// The field's text, its doubled quotes made one in `unquoted` where it holds any.
std::string_view fieldText(const RawField& field, std::string& unquoted) {
  if (!field.doubledQuotes) return field.text;
  unquoted.clear();
  for (std::size_t i = 0; i < field.text.size(); ++i) {
    unquoted += field.text[i];
    if (field.text[i] == '"') ++i;  // the pair's second quote
  }
  return unquoted;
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

// A loop of its own: find_first_of would search the four bytes once for every byte of a field.
bool needsQuotes(std::string_view field) {
  return std::any_of(field.begin(), field.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

// The version whose header the fields are, or 0 for none.
int versionOfHeader(const std::vector<RawField>& fields) {
  std::string unquoted;
  for (int version = 1; version <= latestVersion(); ++version) {
    const std::span<const HistoryColumn> columns = columnsOf(version);
    if (std::equal(fields.begin(), fields.end(), columns.begin(), columns.end(),
                   [&](const RawField& field, const HistoryColumn& column) {
                     return fieldText(field, unquoted) == column.name;
                   })) {
      return version;
    }
  }
  return 0;
}

// The rows read so far, the last of them the one being read, and the last row of each race
// before it (1 and its index, 0 for none): a text field that holds the text of the row before
// in its column, or of the race's last row, is taken as that row's was, without its checks again.
// The recorded time and the game repeat on every row of a turn, a race's name from turn to turn.
struct EarlierRows {
  std::vector<StandingsRow>& rows;
  const std::array<std::size_t, raceCount + 1>& lastOfRace;
};

bool repeatsEarlierText(const EarlierRows& earlier, std::string_view text,
                        std::string_view StandingsRow::*field) {
  const std::vector<StandingsRow>& rows = earlier.rows;
  const StandingsRow& row = rows.back();
  if (rows.size() > 1 && rows[rows.size() - 2].*field == text) return true;
  const std::size_t last = earlier.lastOfRace[static_cast<std::size_t>(row.race)];
  return last != 0 && rows[last - 1].*field == text;
}

// Reads the record's fields into the last of the rows, which views them, or the field made one
// of its doubled quotes in `unquoted`. `asWritten` stays true while each field is as the writer
// writes it, quoted where it needs quotes and only there.
bool readRow(const Record& record, std::span<const HistoryColumn> columns,
             const EarlierRows& earlier, std::deque<std::string>& unquoted, bool& asWritten,
             HistoryProblem& problem) {
  StandingsRow& row = earlier.rows.back();
  const std::vector<RawField>& fields = record.fields;
  if (fields.size() != columns.size()) {
    problem = {record.line, std::to_string(fields.size()) + " fields where a row has " +
                                std::to_string(columns.size())};
    return false;
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string_view text =
        fields[i].doubledQuotes ? fieldText(fields[i], unquoted.emplace_back()) : fields[i].text;
    // The race's slot is read before the name, and 0 until then.
    const auto same = columns[i].text;
    if (same != nullptr && repeatsEarlierText(earlier, text, same)) {
      row.*same = text;
    } else if (!columns[i].read(text, row)) {
      problem = {record.line, std::string(columns[i].refused)};
      return false;
    }
    if (asWritten) {
      asWritten = fields[i].quoted ? needsQuotes(text) : columns[i].asWritten(text);
    }
  }
  return true;
}

// The races and the ranks seen in each turn from `first` on, a bit for each: bit r of a turn's
// mark for race r, bit 16 + r for rank r. It spans the turns that the rows hold, a few pages
// for any history, and grows by at least its length whichever way it grows.
struct TurnsSeen {
  std::int32_t first = 0;
  std::vector<std::uint32_t> marks;
};

std::uint32_t& markOf(TurnsSeen& seen, std::int16_t turn) {
  const std::int32_t size = static_cast<std::int32_t>(seen.marks.size());
  if (seen.marks.empty()) {
    seen.first = turn;
    seen.marks.resize(1);
  } else if (turn < seen.first) {
    const std::int32_t first = std::max(std::min<std::int32_t>(turn, seen.first - size), -32768);
    const std::int32_t added = seen.first - first;
    seen.marks.insert(seen.marks.begin(), static_cast<std::size_t>(added), 0);
    seen.first = first;
  } else if (turn - seen.first >= size) {
    const std::int32_t last =
        std::min(std::max<std::int32_t>(turn, seen.first + 2 * size - 1), 32767);
    const std::int32_t spanned = last - seen.first + 1;
    seen.marks.resize(static_cast<std::size_t>(spanned));
  }
  const std::int32_t index = turn - seen.first;
  return seen.marks[static_cast<std::size_t>(index)];
}

// Marks the bit of the turn, false where it was marked already.
bool markOnce(TurnsSeen& seen, std::int16_t turn, int bit) {
  std::uint32_t& mark = markOf(seen, turn);
  const std::uint32_t one = std::uint32_t{1} << bit;
  if ((mark & one) != 0) return false;
  mark |= one;
  return true;
}

bool turnThenRank(const StandingsRow& a, const StandingsRow& b) {
  return a.turn != b.turn ? a.turn < b.turn : a.rank < b.rank;
}

// What the rows read so far hold that each next row must agree with: each turn's races and
// ranks, and the first game that a row carries with the line it is on; and whether they are in
// order and as the writer writes them.
struct RowChecks {
  TurnsSeen seen;
  std::array<std::size_t, raceCount + 1> lastOfRace{};  // as EarlierRows holds it
  std::string_view game;
  std::size_t gameLine = 0;
  bool asWritten = true;
};

// Keeps the last of the rows, read from the record on `line` (`taken` when its fields were
// read), where it agrees with the rows before it; false with the problem where it was not read
// or does not agree, the row taken away.
bool keepRow(std::size_t line, bool taken, std::vector<StandingsRow>& rows, RowChecks& checks,
             HistoryProblem& problem) {
  const StandingsRow& row = rows.back();
  if (checks.asWritten && rows.size() > 1) {
    checks.asWritten = turnThenRank(rows[rows.size() - 2], row);
  }
  if (taken && !markOnce(checks.seen, row.turn, row.race)) {
    problem = {line, "race " + std::to_string(row.race) + " is in turn " +
                         std::to_string(row.turn) + " twice"};
    taken = false;
  } else if (taken && !markOnce(checks.seen, row.turn, 16 + row.rank)) {
    problem = {line, "rank " + std::to_string(row.rank) + " is in turn " +
                         std::to_string(row.turn) + " twice"};
    taken = false;
  }
  if (!taken) {
    rows.pop_back();
    return false;
  }
  checks.lastOfRace[static_cast<std::size_t>(row.race)] = rows.size();
  if (row.game.empty()) return true;
  if (checks.game.empty()) {
    checks.game = row.game;
    checks.gameLine = line;
  } else if (row.game != checks.game) {
    problem = {line, "the game " + std::string(row.game) + " is not line " +
                         std::to_string(checks.gameLine) + "'s, " + std::string(checks.game)};
    return false;
  }
  return true;
}

// Reads the record's row onto the end of the rows; false with the problem where it is no row of
// ours or does not agree with the rows before it.
bool takeRow(const Record& record, std::span<const HistoryColumn> columns,
             std::vector<StandingsRow>& rows, RowChecks& checks, std::deque<std::string>& unquoted,
             HistoryProblem& problem) {
  rows.emplace_back();
  const bool taken = readRow(record, columns, EarlierRows{rows, checks.lastOfRace}, unquoted,
                             checks.asWritten, problem);
  return keepRow(record.line, taken, rows, checks, problem);
}

// The fields of a line as the writer writes it, read in one pass: nearly every line of a history.
struct WrittenLine {
  std::string_view text;
  std::size_t at = 0;
};

// A number as appendInteger writes it, from `low` to `high` (within five digits), and the comma
// after it.
bool writtenInteger(WrittenLine& line, std::int32_t low, std::int32_t high, std::int32_t& value) {
  const std::string_view text = line.text;
  std::size_t at = line.at;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  const std::size_t first = at;
  std::int32_t magnitude = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 6) {
    magnitude = magnitude * 10 + (text[at++] - '0');
  }
  const std::size_t digits = at - first;
  // No zero before the digits and no "-0", as appendInteger never writes them.
  if (digits == 0 || digits > 5 || (text[first] == '0' && (digits > 1 || negative))) return false;
  if (at >= text.size() || text[at] != ',') return false;
  value = negative ? -magnitude : magnitude;
  if (value < low || value > high) return false;
  line.at = at + 1;
  return true;
}

// A score as appendTenths writes it ("93.4", "-0.5", not "-0.0"), and the comma after it.
bool writtenTenths(WrittenLine& line, std::int16_t& tenths) {
  const std::string_view text = line.text;
  std::size_t at = line.at;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  const std::size_t first = at;
  std::int32_t units = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 5) {
    units = units * 10 + (text[at++] - '0');
  }
  const std::size_t digits = at - first;
  if (digits == 0 || digits > 4 || (text[first] == '0' && digits > 1) || units > 3276) return false;
  if (at + 2 >= text.size() || text[at] != '.' || text[at + 1] < '0' || text[at + 1] > '9' ||
      text[at + 2] != ',') {
    return false;
  }
  const std::int32_t magnitude = units * 10 + (text[at + 1] - '0');
  if (negative && magnitude == 0) return false;
  const std::int32_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    return false;
  }
  tenths = static_cast<std::int16_t>(value);
  line.at = at + 3;
  return true;
}

// A text field, up to the next comma or the end of the line when it is the last, without a
// quote: the text of the row before or of the race's last row, or one that the column reads.
bool writtenText(WrittenLine& line, bool last, const HistoryColumn& column,
                 const EarlierRows& earlier) {
  const std::size_t end = last ? line.text.size() : line.text.find(',', line.at);
  if (end == std::string_view::npos) return false;
  const std::string_view field = line.text.substr(line.at, end - line.at);
  if (field.find('"') != std::string_view::npos) return false;
  StandingsRow& row = earlier.rows.back();
  if (repeatsEarlierText(earlier, field, column.text)) {
    row.*column.text = field;
  } else if (!column.read(field, row)) {
    return false;
  }
  line.at = last ? end : end + 1;
  return true;
}

// Reads the line at the reading into the last of the rows, where it is a row of the latest
// version just as the writer writes it (numbers and scores without a zero before their digits,
// no field quoted, the line ending in 13 10): what the general reading would take from it, and
// the line as written. False, the reading unmoved, for any other line, which the general reading
// then takes or refuses.
bool readWrittenRow(Reading& reading, std::span<const HistoryColumn> columns,
                    const EarlierRows& earlier) {
  const std::string_view rest = reading.text.substr(reading.at);
  const std::size_t lineFeed = rest.find('\n');
  if (lineFeed == std::string_view::npos || lineFeed == 0 || rest[lineFeed - 1] != '\r') {
    return false;
  }
  StandingsRow& row = earlier.rows.back();
  WrittenLine line{rest.substr(0, lineFeed - 1)};
  std::int32_t turn = 0;
  if (!writtenInteger(line, std::numeric_limits<std::int16_t>::min(),
                      std::numeric_limits<std::int16_t>::max(), turn) ||
      !writtenInteger(line, 1, raceCount, row.rank) ||
      !writtenInteger(line, 1, raceCount, row.race) ||
      !writtenText(line, false, columns[3], earlier) || !writtenTenths(line, row.score) ||
      !writtenInteger(line, 0, planetCount, row.planets) ||
      !writtenText(line, false, columns[6], earlier) ||
      !writtenText(line, true, columns[7], earlier)) {
    return false;
  }
  row.turn = static_cast<std::int16_t>(turn);
  reading.at += lineFeed + 1;
  ++reading.line;
  return true;
}

// Whether the columns are those that readWrittenRow reads, in its order.
bool readsWrittenRows(std::span<const HistoryColumn> columns) {
  constexpr std::string_view names[] = {"turn",  "rank",    "race",     "name",
                                        "score", "planets", "recorded", "game"};
  return std::equal(columns.begin(), columns.end(), std::begin(names), std::end(names),
                    [](const HistoryColumn& column, std::string_view name) {
                      return column.name == name;
                    }) &&
         columns[3].text != nullptr && columns[6].text != nullptr && columns[7].text != nullptr;
}

// Appends the row's field, quoted where it needs quotes: written in place, and only such a field
// written again.
void appendField(std::string& out, const HistoryColumn& column, const StandingsRow& row) {
  const std::size_t start = out.size();
  column.write(row, out);
  if (!needsQuotes(std::string_view(out).substr(start))) return;
  const std::string field = out.substr(start);
  out.resize(start);
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendRow(std::string& out, std::span<const HistoryColumn> columns, const StandingsRow& row) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += ',';
    appendField(out, columns[i], row);
  }
  out += "\r\n";
}

}  // namespace

bool parseHistory(std::string_view bytes, std::vector<StandingsRow>& rows,
                  std::deque<std::string>& unquoted, HistoryProblem& problem, HistoryText* text) {
  rows.clear();
  if (bytes.substr(0, byteOrderMark.size()) == byteOrderMark) bytes.remove_prefix(3);
  HistoryText found{bytes};
  // A file that holds nothing is a history of no turn yet.
  if (bytes.empty()) {
    if (text != nullptr) *text = std::move(found);
    return true;
  }
  Reading reading{bytes};
  Record record;
  if (!splitRecord(reading, record, problem)) return false;
  // A text that does not split into records is refused for that before anything its records
  // hold: the first problem of the header or the rows is kept, the rows after it are not read,
  // and the splitting goes on to the end.
  HistoryProblem first;
  bool refused = false;
  const int version = versionOfHeader(record.fields);
  if (version == 0) {
    std::string headers = headerOf(latestVersion());
    for (int older = latestVersion() - 1; older >= 1; --older) headers += " nor " + headerOf(older);
    first = {1, "the header is not " + headers};
    refused = true;
  }
  const std::span<const HistoryColumn> columns = columnsOf(version);
  // Room for rows of 40 bytes on average, without a pass over the text to count them: a row
  // takes some 85 with a time and a game and 45 without; a history of shorter rows grows it.
  rows.reserve(bytes.size() / 40 + 1);
  RowChecks checks;
  checks.asWritten = bytes.substr(0, reading.at) == headerOf(latestVersion()) + "\r\n";
  if (text != nullptr) found.rowStarts.reserve(rows.capacity() + 1);
  const bool written = readsWrittenRows(columns);
  while (reading.at < bytes.size()) {
    if (text != nullptr) found.rowStarts.push_back(reading.at);
    if (!refused && written) {
      const std::size_t line = reading.line;
      rows.emplace_back();
      if (readWrittenRow(reading, columns, EarlierRows{rows, checks.lastOfRace})) {
        refused = !keepRow(line, true, rows, checks, first);
        continue;
      }
      rows.pop_back();
    }
    if (!splitRecord(reading, record, problem)) return false;
    if (!refused) refused = !takeRow(record, columns, rows, checks, unquoted, first);
    // Every row's line ends in 13 10, the last one's too.
    if (checks.asWritten) checks.asWritten = bytes.substr(0, reading.at).ends_with("\r\n");
  }
  if (refused) {
    problem = std::move(first);
    return false;
  }
  if (text != nullptr) {
    found.asWritten = checks.asWritten;
    found.rowStarts.push_back(bytes.size());
    *text = std::move(found);
  }
  return true;
}

std::string historyGame(const std::vector<StandingsRow>& history) {
  const auto carrier = std::find_if(history.begin(), history.end(),
                                    [](const StandingsRow& row) { return !row.game.empty(); });
  return carrier == history.end() ? std::string() : std::string(carrier->game);
}

std::string formatHistory(const std::vector<StandingsRow>& rows) {
  const std::span<const HistoryColumn> columns = columnsOf(latestVersion());
  std::string out = headerOf(latestVersion());
  out += "\r\n";
  // The texts of a row and room for its numbers, commas and line end, so that the text grows
  // once.
  std::size_t length = out.size();
  for (const StandingsRow& row : rows) {
    length += row.name.size() + row.recorded.size() + row.game.size() + 32;
  }
  out.reserve(length);
  for (const StandingsRow& row : rows) appendRow(out, columns, row);
  return out;
}

std::string formatRecordedHistory(const std::vector<StandingsRow>& rows, const HistoryText& text,
                                  std::int16_t turn) {
  if (!text.asWritten || text.rowStarts.empty()) return formatHistory(rows);
  const auto [first, last] = std::equal_range(
      rows.begin(), rows.end(), StandingsRow{turn},
      [](const StandingsRow& a, const StandingsRow& b) { return a.turn < b.turn; });
  // The rows before the turn and after it are the text's first and last ones.
  const auto before = static_cast<std::size_t>(first - rows.begin());
  const auto after = static_cast<std::size_t>(rows.end() - last);
  const std::size_t held = text.rowStarts.size() - 1;
  if (before + after > held) return formatHistory(rows);
  const std::span<const HistoryColumn> columns = columnsOf(latestVersion());
  const std::size_t keptAfter = text.rowStarts[held - after];
  std::string out;
  out.reserve(text.text.size() + 256 * static_cast<std::size_t>(last - first));
  out.append(text.text.substr(0, text.rowStarts[before]));
  for (auto row = first; row != last; ++row) appendRow(out, columns, *row);
  out.append(text.text.substr(keptAfter));
  return out;
}

void sortHistory(std::vector<StandingsRow>& history) {
  // A history that the program wrote is in order already.
  if (std::is_sorted(history.begin(), history.end(), turnThenRank)) return;
  std::stable_sort(history.begin(), history.end(), turnThenRank);
}

// Sorted first, the history holds the turn's rows in one run, which the new rows, in the order
// of their ranks, replace: the order that a stable sort of the other rows and the new ones gives.
void recordTurn(std::vector<StandingsRow>& history, std::int16_t turn,
                const std::vector<StandingsRow>& rows) {
  sortHistory(history);
  const auto [first, last] = std::equal_range(
      history.begin(), history.end(), StandingsRow{turn},
      [](const StandingsRow& a, const StandingsRow& b) { return a.turn < b.turn; });
  std::vector<StandingsRow> ranked = rows;
  std::stable_sort(ranked.begin(), ranked.end(), turnThenRank);
  // The old rows' places take as many of the new ones, so that the rows after them move once,
  // by the difference alone.
  const auto held = static_cast<std::size_t>(last - first);
  const std::size_t kept = std::min(held, ranked.size());
  const auto at = std::copy_n(ranked.begin(), kept, first);
  if (held > kept) {
    history.erase(at, last);
  } else {
    history.insert(at, ranked.begin() + static_cast<std::ptrdiff_t>(kept), ranked.end());
  }
}

}  // namespace talmira::tools
