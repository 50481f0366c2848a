// The standings of the data directory's current turn, as talmira computes them: its readers, its
// scoring and its ranking, over files that are only read and never created. talmira creates a
// missing host file, so one that is missing here means a wrong directory or an incomplete backup,
// whose zeros are no standings: it fails, as does one that is not a regular file.
#pragma once

#include "history/standings_row.h"
#include "hostdata/data_directory.h"
#include "hostdata/host_readers.h"
#include "scoring/standings.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

struct TurnStandings {
  std::int16_t turn = 0;
  std::string game;                // the game of the map (gameOfMap), which every row carries
  std::vector<StandingsRow> rows;  // the races that take part, in the report's order
  // The names that the rows view, and the game: a deque, whose elements stay where they are
  // while it grows and when it moves.
  std::deque<std::string> texts;
  HostFiles read;  // the host files that were read, which nothing may write
};

// Raises talmira's RunFailure where talmira fails, and where a host file is missing or not a
// regular file: a file call that fails names its file, and a planet too far out fails as it
// fails the run ("Overflow", "Illegal function call").
TurnStandings readTurnStandings(const DataDirectory& directory);

// The game that a map belongs to, the one thing of a game that stays from turn to turn: "map-"
// and the first 16 hexadecimal digits of the SHA-256 of the 500 (x, y) pairs as the planet walk
// reads them (zeros where xyplan.dat is short), each coordinate a 16-bit little-endian word,
// x first. Letters after the digits keep a spreadsheet from taking it for a number.
std::string gameOfMap(std::string_view pairs);

// A stored name as a PC screen shows it, in UTF-8: printable ASCII as it is, every other byte as
// its code page 437 glyph (those of 1 to 31 and 127 too, so no control character remains), zero
// bytes left out as the console leaves them out, and trailing blanks removed.
std::string screenName(const std::uint8_t (&name)[raceNameLength]);

}  // namespace talmira::tools
