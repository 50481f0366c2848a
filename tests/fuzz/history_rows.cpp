/*
 * Turns the bytes of a history into rows in two steps. First splitRecords cuts the text into
 * records of unquoted fields, noting which fields stood in quotes; then readHistoryRows takes the
 * column count from the header record, and rowOf converts each later record at that width. The
 * Reading is passed down the whole way: for numbers and scores, the written one turns the value
 * back into text and compares that with the field.
 */
#include "history_rows.h"

namespace talmira::fuzz {

namespace {

struct Field {
  std::string text;
  bool quoted = false;
};
using Record = std::vector<Field>;

// Larger than any field of a history; a number past it is not one.
constexpr int64_t numberLimit = 1000000;

// The records, fields unquoted; false for a quote left open or a line end of another kind.
bool splitRecords(std::string_view text, Reading reading, std::vector<Record>& records) {
  const bool written = reading == Reading::written;
  size_t at = 0;
  while (at < text.size()) {
    Record record(1);
    bool inQuotes = false;
    for (;;) {
      if (at >= text.size()) {
        // Bytes that stop without a line end still give a last record under the accepted reading,
        // unless a quote is open.
        if (inQuotes || written) return false;
        break;
      }
      const char c = text[at++];
      Field& field = record.back();
      if (inQuotes) {
        if (c != '"') {
          field.text += c;
        } else if (at < text.size() && text[at] == '"') {
          // A doubled quote inside quotes stands for one: "a""b" gives a"b.
          field.text += '"';
          ++at;
        } else {
          inQuotes = false;
        }
      } else if (c == '"') {
        // Quotes may open only at the start of a field, so ab"c fails.
        if (!field.text.empty() || field.quoted) return false;
        inQuotes = field.quoted = true;
      } else if (c == ',') {
        record.emplace_back();
      } else if (c == '\r' && at < text.size() && text[at] == '\n') {
        ++at;
        break;
      } else if (c == '\n' && !written) {
        // Only the accepted reading ends a line here; under the written one a lone 10 falls
        // through to the failure below.
        break;
      } else if (c == '\r' || c == '\n' || field.quoted) {
        // After a closing quote only a comma, a line end or the end of the bytes may follow: "a"b
        // fails.
        return false;
      } else {
        field.text += c;
      }
    }
    records.push_back(std::move(record));
  }
  return true;
}

bool digitsOf(std::string_view text, int64_t& value) {
  value = 0;
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Tested after each digit, so the next multiplication starts from at most the limit and a long
    // run of digits cannot overflow.
    if (value > numberLimit) return false;
  }
  return true;
}

bool numberOf(const Field& field, Reading reading, int64_t& value) {
  const std::string& text = field.text;
  const bool negative = !text.empty() && text[0] == '-';
  if (!digitsOf(std::string_view(text).substr(negative ? 1 : 0), value)) return false;
  if (negative) value = -value;
  // The round trip through to_string rejects longer spellings: 007 gives 7 and -0 gives 0, neither
  // equal to its field.
  return reading == Reading::accepted || (!field.quoted && text == std::to_string(value));
}

bool tenthsOf(const Field& field, Reading reading, int64_t& tenths) {
  const std::string& text = field.text;
  // A whole score counts in tenths too: 93 becomes 930.
  if (reading == Reading::accepted && text.find('.') == std::string::npos) {
    if (!numberOf(field, reading, tenths)) return false;
    tenths *= 10;
    return true;
  }
  const bool negative = !text.empty() && text[0] == '-';
  const size_t start = negative ? 1 : 0;
  if (text.size() < start + 3 || text[text.size() - 2] != '.') return false;
  int64_t whole = 0;
  int64_t digit = 0;
  if (!digitsOf(std::string_view(text).substr(start, text.size() - 2 - start), whole) ||
      !digitsOf(std::string_view(text).substr(text.size() - 1), digit)) {
    return false;
  }
  // The sign goes on the sum, as a whole part of 0 cannot carry it: -0.5 has whole 0 and digit 5
  // and gives -5.
  tenths = (negative ? -1 : 1) * (whole * 10 + digit);
  return reading == Reading::accepted || (!field.quoted && text == tenthsText(tenths));
}

bool nameOf(const Field& field, Reading reading, std::string& name) {
  name = field.text;
  const bool needsQuotes = name.find_first_of(",\"") != std::string::npos;
  return reading == Reading::accepted || field.quoted == needsQuotes;
}

bool textOf(const Field& field, Reading reading, std::string& text) {
  text = field.text;
  return reading == Reading::accepted || !field.quoted;
}

bool rowOf(const Record& record, size_t width, Reading reading, CsvRow& row) {
  return record.size() == width && numberOf(record[0], reading, row.turn) &&
         numberOf(record[1], reading, row.rank) && numberOf(record[2], reading, row.race) &&
         nameOf(record[3], reading, row.name) && tenthsOf(record[4], reading, row.tenths) &&
         numberOf(record[5], reading, row.planets) &&
         (width == 6 ||
          (textOf(record[6], reading, row.recorded) && textOf(record[7], reading, row.game)));
}

}  // namespace

// On failure rows may still hold the rows read before the bad record.
bool readHistoryRows(std::string_view bytes, Reading reading, std::vector<CsvRow>& rows) {
  rows.clear();
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  if (reading == Reading::accepted && bytes.substr(0, mark.size()) == mark) {
    bytes.remove_prefix(mark.size());
  }
  // Past this point splitRecords gives at least one record or fails, so records[0] exists.
  if (bytes.empty()) return reading == Reading::accepted;
  std::vector<Record> records;
  if (!splitRecords(bytes, reading, records)) return false;
  const char* const header[] = {"turn",  "rank",    "race",     "name",
                                "score", "planets", "recorded", "game"};
  // Version 1's six columns, or version 2's eight, the only one that the program writes.
  const size_t width = records[0].size();
  if (width != 8 && (width != 6 || reading == Reading::written)) return false;
  for (size_t i = 0; i < width; ++i) {
    const Field& field = records[0][i];
    if (field.text != header[i] || (reading == Reading::written && field.quoted)) return false;
  }
  for (size_t i = 1; i < records.size(); ++i) {
    CsvRow row;
    if (!rowOf(records[i], width, reading, row)) return false;
    rows.push_back(std::move(row));
  }
  return true;
}

std::string tenthsText(int64_t tenths) {
  // The sign is written apart, since -5 / 10 is 0 and would lose it.
  const int64_t magnitude = tenths < 0 ? -tenths : tenths;
  return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + '.' +
         std::to_string(magnitude % 10);
}

}  // namespace talmira::fuzz
