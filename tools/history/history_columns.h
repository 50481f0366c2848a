// The columns of the history file, in the file's order: what the header names, what the reader
// takes from each field and what the writer puts there. Each version of the format keeps the
// columns of the versions before it and adds its own after them, so the columns of a version are
// the table's first ones up to its last, and its header is their names.
#pragma once

#include "history/standings_row.h"

#include <span>
#include <string>
#include <string_view>

namespace talmira::tools {

struct HistoryColumn {
  std::string_view name;  // in the header
  int version;            // the version of the format that brought the column
  // Takes the field's text into the row; false when it is not what the column holds.
  bool (*read)(std::string_view field, StandingsRow& row);
  std::string_view refused;  // what is wrong with a field that read refuses
  // Appends the field's text, before any quoting, to `out`.
  void (*write)(const StandingsRow& row, std::string& out);
  // Whether the text of a field that read took is the one that write gives back for it, so that
  // the field may be copied rather than written again: a number without a zero before its
  // digits nor "-0", a score with its point.
  bool (*asWritten)(std::string_view field);
  // The row's text that read makes the field's text itself, where it does (nullptr for a
  // number): a field that holds the text of the row before in its column is taken as that row's
  // was, without its checks again, as the recorded time and the game repeat on every row of a
  // turn.
  std::string_view StandingsRow::*text = nullptr;
};

std::span<const HistoryColumn> historyColumns();

}  // namespace talmira::tools
