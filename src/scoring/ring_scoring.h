// The points of a planet by its distance from a ring of radius 500 around
// the map point (2000, 2000): 3.0 on the ring, 1.0 at its centre and at twice
// its radius, nothing at 1250, a deduction farther out. In tenths.
#pragma once

#include "scoring/standings.h"

#include <cstdint>

namespace talmira {

// The nearest integer to the square root of n >= 0: the k with
// k*k - k < n <= k*k + k.
int32_t roundedSquareRoot(int32_t n);

// Raises "Overflow" when the rounded distance does not fit in 16 bits, and
// "Illegal function call" when the squared distance wraps negative.
int16_t planetPoints(int16_t x, int16_t y);

// Adds the planet's points to the owner's score, wrapping in 16 bits. An
// owner with no row in the table (0, negative, above 11) changes nothing.
void addPlanetPoints(Standings& standings, int16_t owner, int16_t x, int16_t y);

}  // namespace talmira
