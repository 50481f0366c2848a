// Random games from a seed, for comparing talmira-standings with talmira.
#pragma once

#include "support/host_game.h"

#include <random>

namespace talmira::test {

// A game of odd turns, participation words, owners inside and outside 1 to 11, coordinates that
// score from -7.5 to 3.0 points, names of printable ASCII, code page 437 letters (nameGlyphs,
// support/shown_names.h), control bytes, zero bytes and trailing blanks, and now and then a host
// file cut short or missing, or a turn in which no race takes part.
Game randomGame(std::mt19937& random);

}  // namespace talmira::test
