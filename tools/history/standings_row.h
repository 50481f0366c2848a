// One row of the history, the type that every part of the standings shares: a race's standing in
// one turn, as the history file holds it, and its score as text.
//
// A row's texts are views, so that a history of thousands of rows is read without a heap block
// for each of its fields: they view the bytes that the row was read from (the history's text as
// read, the turn's names as decoded, the recording's time), which outlive the rows.
#pragma once

#include "hostdata/host_readers.h"
#include "scoring/standings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace talmira::tools {

struct StandingsRow {
  std::int16_t turn = 0;
  std::int32_t rank = 0;     // the place in the report's order, 1 first
  std::int32_t race = 0;     // the race's slot, 1 to raceCount
  std::string_view name;     // UTF-8, decoded from code page 437 as the history holds it
  std::int16_t score = 0;    // tenths, as talmira computes it
  std::int32_t planets = 0;  // 0 to planetCount
  std::string_view
      recorded;           // when the turn was recorded, UTC ("2027-01-01T13:05:00Z"); "" unknown
  std::string_view game;  // the game the turn belongs to ("map-" and 16 hex digits); "" unknown

  bool operator==(const StandingsRow&) const = default;
};

// Tenths with one digit after the point, as the report shows a score and the history writes it:
// 934 is "93.4", -5 is "-0.5". Integer arithmetic alone, so that no locale or floating-point
// printing can change a byte.
std::string tenthsText(std::int32_t tenths);

// Appends tenthsText(tenths) to `out`, as the history's writer puts a score into its text.
void appendTenths(std::int32_t tenths, std::string& out);

}  // namespace talmira::tools
