// The history file: every recorded turn's standings, one row per participating race, as
// RFC 4180 text in UTF-8 with lines ending in 13 10. Its header row names the columns of its
// version, each row holds a field for each of them, and history_columns.cpp describes them.
//
// - A field is quoted when it holds a comma, a quote or a line end, and its quotes are then
//   doubled.
// - Rows are sorted by turn, then rank; a turn in which no race takes part has no rows.
// - A history is read in the version that its header names and written in the latest one.
//
// A history is read back only if it is one that this format describes: a byte-order mark at the
// start is passed over and lines may end in 10 alone, but anything else that is not ours (another
// header, a row of another width, a field out of its range or not a number, a name that is not
// UTF-8 text or holds a control character, a race or a rank twice in one turn) is refused, line
// named, so that nothing a hand or another program put there is rewritten unseen.
#pragma once

#include "history/standings_row.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

// What makes a history unreadable: the line it starts on (1 is the header) and what is wrong.
struct HistoryProblem {
  std::size_t line = 0;
  std::string what;
};

// The rows in the file's order; false with the problem when the bytes are not a history.
bool parseHistory(std::string_view bytes, std::vector<StandingsRow>& rows, HistoryProblem& problem);

std::string formatHistory(const std::vector<StandingsRow>& rows);

// Sorts the rows by turn, then rank, as the page and the JSON take them: a history put in another
// order by hand is still read.
void sortHistory(std::vector<StandingsRow>& history);

// Puts a turn's rows in the place of those that the history holds for that turn, if any, and
// sorts the whole by turn, then rank.
void recordTurn(std::vector<StandingsRow>& history, std::int16_t turn,
                const std::vector<StandingsRow>& rows);

}  // namespace talmira::tools
