// The history's columns. Version 1's header and two of its rows:
//
//   turn,rank,race,name,score,planets
//   41,1,3,Müren Hegemony,91.0,12
//   41,2,7,"Lantern Fleet, the",-0.5,0
//
// Version 2 adds when the turn was recorded and the game it belongs to, both empty on the rows of
// a history of version 1 that it was written back from:
//
//   turn,rank,race,name,score,planets,recorded,game
//   41,1,3,Müren Hegemony,91.0,12,,
//   42,1,3,Müren Hegemony,93.4,12,2027-01-01T13:05:00Z,map-4d65d895062846e2
#include "history/history_columns.h"

#include "common/utf8_text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

namespace talmira::tools {

namespace {

// A decimal integer: an optional "-" and digits, nothing else, within a range of at most 18
// digits (every column's is far within it). The digits are summed here, a few steps for each:
// they are most of a history's bytes.
template <typename Integer>
bool integerIn(std::string_view text, std::int64_t low, std::int64_t high, Integer& value) {
  constexpr std::int64_t beyondEveryRange = 1'000'000'000'000'000'000;
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.empty()) return false;
  std::int64_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude >= beyondEveryRange) return false;
  }
  const std::int64_t parsed = negative ? -magnitude : magnitude;
  if (parsed < low || parsed > high) return false;
  value = static_cast<Integer>(parsed);
  return true;
}

// "93.4", "-0.5": digits, a point and one digit, within a signed 16-bit count of tenths.
bool tenthsIn(std::string_view text, std::int16_t& tenths) {
  const std::size_t point = text.size() >= 3 ? text.size() - 2 : std::string::npos;
  if (point == std::string::npos || text[point] != '.' || text.back() < '0' || text.back() > '9') {
    return false;
  }
  const bool negative = text[0] == '-';
  const std::string_view whole = text.substr(negative ? 1 : 0, point - (negative ? 1 : 0));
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

// "6", "-12": a whole score as a spreadsheet saves one back, its point and tenth dropped. Only
// its digits, then: no zero before them and no "-0", which a spreadsheet never writes.
bool wholeTenthsIn(std::string_view text, std::int16_t& tenths) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  const bool spreadsheets = digits == "0" ? !negative : !digits.empty() && digits[0] != '0';
  std::int32_t units = 0;
  if (!spreadsheets || !integerIn(digits, 0, 3276, units)) return false;
  tenths = static_cast<std::int16_t>((negative ? -units : units) * 10);
  return true;
}

// Well-formed UTF-8 holding no control character. Printable ASCII, most of every name, is passed
// over a byte at a time; only the other bytes are decoded.
bool screenText(std::string_view text) {
  std::size_t at = 0;
  std::uint32_t code = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      ++at;
    } else if (!nextCharacter(text, at, code) || isControlCharacter(code)) {
      return false;
    }
  }
  return true;
}

// An integer that integerIn took, as appendInteger writes its value: no zero before its digits
// and no "-0".
bool integerAsWritten(std::string_view text) {
  const std::string_view digits = text.substr(text[0] == '-' ? 1 : 0);
  return digits[0] != '0' || (digits.size() == 1 && text[0] != '-');
}

// A score that tenthsIn or wholeTenthsIn took, as appendTenths writes its value: with its point,
// its whole part an integer as written (0 too, as in "-0.5"), and not "-0.0".
bool tenthsAsWritten(std::string_view text) {
  if (text.size() < 3 || text[text.size() - 2] != '.' || text == "-0.0") return false;
  const std::string_view whole = text.substr(0, text.size() - 2);
  const std::string_view digits = whole.substr(whole[0] == '-' ? 1 : 0);
  return digits[0] != '0' || digits.size() == 1;
}

// A text that read keeps as it is.
bool textAsWritten(std::string_view /*text*/) { return true; }

// Appends a number's decimal digits, "-" before a negative one.
void appendInteger(std::int32_t value, std::string& out) {
  char digits[16];
  out.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

// The value of a field of decimal digits alone, or -1.
int digitsValue(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

int daysInMonth(int year, int month) {
  if (month == 2) return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// "2027-01-01T13:05:00Z": a day of the calendar and a time of it, UTC, to the second.
bool utcTime(std::string_view text) {
  constexpr std::string_view form = "0000-00-00T00:00:00Z";
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '0' && text[i] != form[i]) return false;
  }
  const int year = digitsValue(text.substr(0, 4));
  const int month = digitsValue(text.substr(5, 2));
  const int day = digitsValue(text.substr(8, 2));
  const int hour = digitsValue(text.substr(11, 2));
  const int minute = digitsValue(text.substr(14, 2));
  const int second = digitsValue(text.substr(17, 2));
  return year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) &&
         hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// "map-" and 16 lower-case hexadecimal digits.
bool gameText(std::string_view text) {
  return text.size() == 20 && text.substr(0, 4) == "map-" &&
         std::all_of(text.begin() + 4, text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

const HistoryColumn columns[] = {
    // The signed 16-bit turn number.
    {"turn", 1,
     [](std::string_view field, StandingsRow& row) {
       return integerIn(field, std::numeric_limits<std::int16_t>::min(),
                        std::numeric_limits<std::int16_t>::max(), row.turn);
     },
     "the turn is not a number from -32768 to 32767",
     [](const StandingsRow& row, std::string& out) { appendInteger(row.turn, out); },
     integerAsWritten},
    // The place in the report's order, 1 first.
    {"rank", 1,
     [](std::string_view field, StandingsRow& row) {
       return integerIn(field, 1, raceCount, row.rank);
     },
     "the rank is not a number from 1 to 11",
     [](const StandingsRow& row, std::string& out) { appendInteger(row.rank, out); },
     integerAsWritten},
    // The race's slot.
    {"race", 1,
     [](std::string_view field, StandingsRow& row) {
       return integerIn(field, 1, raceCount, row.race);
     },
     "the race is not a number from 1 to 11",
     [](const StandingsRow& row, std::string& out) { appendInteger(row.race, out); },
     integerAsWritten},
    // The race's name as a PC screen shows it (screenName).
    {"name", 1,
     [](std::string_view field, StandingsRow& row) {
       if (!screenText(field)) return false;
       row.name = field;
       return true;
     },
     "the name is not UTF-8 text without control characters",
     [](const StandingsRow& row, std::string& out) { out += row.name; }, textAsWritten,
     &StandingsRow::name},
    // Tenths as a decimal with one digit after the point, "-" before a negative one; read back
    // from a spreadsheet without the point of a whole score too.
    {"score", 1,
     [](std::string_view field, StandingsRow& row) {
       return tenthsIn(field, row.score) || wholeTenthsIn(field, row.score);
     },
     "the score is not a number from -3276.8 to 3276.7 with one digit after the point",
     [](const StandingsRow& row, std::string& out) { appendTenths(row.score, out); },
     tenthsAsWritten},
    // The planets the race owns.
    {"planets", 1,
     [](std::string_view field, StandingsRow& row) {
       return integerIn(field, 0, planetCount, row.planets);
     },
     "the planets are not a number from 0 to 500",
     [](const StandingsRow& row, std::string& out) { appendInteger(row.planets, out); },
     integerAsWritten},
    // When the turn was recorded, UTC; empty on a row read from version 1.
    {"recorded", 2,
     [](std::string_view field, StandingsRow& row) {
       if (!field.empty() && !utcTime(field)) return false;
       row.recorded = field;
       return true;
     },
     "the recorded time is neither empty nor a UTC time such as 2027-01-01T13:05:00Z",
     [](const StandingsRow& row, std::string& out) { out += row.recorded; }, textAsWritten,
     &StandingsRow::recorded},
    // The game of the turn's map (gameOfMap); empty on a row read from version 1.
    {"game", 2,
     [](std::string_view field, StandingsRow& row) {
       if (!field.empty() && !gameText(field)) return false;
       row.game = field;
       return true;
     },
     "the game is neither empty nor map- and 16 hexadecimal digits",
     [](const StandingsRow& row, std::string& out) { out += row.game; }, textAsWritten,
     &StandingsRow::game},
};

}  // namespace

std::span<const HistoryColumn> historyColumns() { return columns; }

}  // namespace talmira::tools
