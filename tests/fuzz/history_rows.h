// The standings fuzzer's own reader of a history, apart from the program's: the rows that the
// bytes hold, by the layout of tools/history/standings_history.h. It is only asked about bytes
// that the program accepted or wrote, so it checks no range; a history that it cannot read is
// one on which the two readers disagree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::fuzz {

struct CsvRow {
  int64_t turn = 0;
  int64_t rank = 0;
  int64_t race = 0;
  std::string name;
  int64_t tenths = 0;
  int64_t planets = 0;
  std::string recorded;  // "" in a history of version 1
  std::string game;      // "" in a history of version 1

  bool operator==(const CsvRow&) const = default;
};

// How strictly the bytes are read: as a history may stand (a byte-order mark, lines ending in
// 10 alone or 13 10, any field quoted, numbers with leading zeros, a whole score without its
// point, the last line end left out, the header of version 1 or of version 2, which adds the
// recorded time and the game) or as the program writes one (no mark, every line ending in 13 10,
// version 2, numbers as their shortest text, a name quoted exactly when it holds a comma or a
// quote, no other field quoted).
enum class Reading { accepted, written };

// The rows after the header, in the file's order; false when the bytes do not read so.
bool readHistoryRows(std::string_view bytes, Reading reading, std::vector<CsvRow>& rows);

// Tenths as the history writes them: 934 as "93.4", -5 as "-0.5".
std::string tenthsText(int64_t tenths);

}  // namespace talmira::fuzz
