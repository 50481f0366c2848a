// The history file: every recorded turn's standings, one row per participating race, as
// RFC 4180 text in UTF-8 with lines ending in 13 10. Its header row names the columns of its
// version, each row holds a field for each of them, and history_columns.cpp describes them.
//
// - A field is quoted when it holds a comma, a quote or a line end, and its quotes are then
//   doubled.
// - Rows are sorted by turn, then rank; a turn in which no race takes part has no rows.
// - A history is read in the version that its header names and written in the latest one, so
//   a history of version 1 becomes one of version 2 on its next recording, its rows' recorded
//   time and game empty.
// - Every row that carries a game carries the same one; a row without one agrees with any.
//
// A history is read back only if it is one that this format describes: a byte-order mark at the
// start is passed over and lines may end in 10 alone, but anything else that is not ours (another
// header, a row of another width, a field out of its range or not a number, a name that is not
// UTF-8 text or holds a control character, a race or a rank twice in one turn, two games) is
// refused, line named, so that nothing a hand or another program put there is rewritten unseen.
#pragma once

#include "history/standings_row.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

// What makes a history unreadable: the line it starts on (1 is the header) and what is wrong.
struct HistoryProblem {
  std::size_t line = 0;
  std::string what;
};

// Where a history's rows stand in the text they were read from (after any byte-order mark), so
// that a recording can copy the rows that it keeps: `asWritten` when the text is byte for byte
// what formatHistory writes for its rows, and `rowStarts` the offset of each row's line, the
// text's length last.
struct HistoryText {
  std::string_view text;
  bool asWritten = false;
  std::vector<std::size_t> rowStarts;
};

// The rows in the file's order; false with the problem when the bytes are not a history. The
// rows view `bytes`, and `unquoted` for a field whose doubled quotes were made one, so both
// must outlive them. Where `text` is given, it tells where the rows stand in `bytes`, which it
// views.
bool parseHistory(std::string_view bytes, std::vector<StandingsRow>& rows,
                  std::deque<std::string>& unquoted, HistoryProblem& problem,
                  HistoryText* text = nullptr);

std::string formatHistory(const std::vector<StandingsRow>& rows);

// formatHistory(rows) for the rows of `text` after recordTurn put `turn`'s rows in: the rows
// before and after the turn copied from a text as written, only the turn's formatted.
std::string formatRecordedHistory(const std::vector<StandingsRow>& rows, const HistoryText& text,
                                  std::int16_t turn);

// The game that the rows carry, or "" where none carries one.
std::string historyGame(const std::vector<StandingsRow>& history);

// Sorts the rows by turn, then rank, as the page and the JSON take them: a history put in another
// order by hand is still read.
void sortHistory(std::vector<StandingsRow>& history);

// Puts a turn's rows in the place of those that the history holds for that turn, if any, and
// sorts the whole by turn, then rank.
void recordTurn(std::vector<StandingsRow>& history, std::int16_t turn,
                const std::vector<StandingsRow>& rows);

}  // namespace talmira::tools
