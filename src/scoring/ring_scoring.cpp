// All arithmetic is in integers and equals the rule on real numbers exactly:
// neither rounding below can meet a half. The square root starts from the
// hardware's and is corrected in integers, so it is exact too.
#include "scoring/ring_scoring.h"

#include "base/run_failure.h"

#include <cmath>

namespace talmira {

namespace {

constexpr int16_t centre = 2000;
constexpr int32_t radius = 500;

int16_t wrap16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace

// The hardware root of a double is within one of the floor of the true root
// for every n below 2^31; the integer steps make it exact.
int32_t roundedSquareRoot(int32_t n) {
  auto k = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (k * k > n) --k;
  while ((k + 1) * (k + 1) <= n) ++k;
  // k is now the floor of the root; n above k*k + k is nearer to k + 1.
  if (n > k * k + k) ++k;
  return static_cast<int32_t>(k);
}

int16_t planetPoints(int16_t x, int16_t y) {
  int16_t dx = wrap16(int32_t{x} - centre);
  int16_t dy = wrap16(int32_t{y} - centre);
  // Each square fits in 31 bits; only their sum can wrap, when both are 2^30.
  uint32_t sum = static_cast<uint32_t>(int32_t{dx} * dx) + static_cast<uint32_t>(int32_t{dy} * dy);
  int32_t squared = static_cast<int32_t>(sum);
  if (squared < 0) raiseFailure(failure::illegalFunctionCall);
  int32_t distance = roundedSquareRoot(squared);
  if (distance > INT16_MAX) raiseFailure(failure::overflow);
  int32_t gap = distance > radius ? distance - radius : radius - distance;
  // 10 + (500 - gap) * 20 / 500 rounded, that is 10 + round((500 - gap) / 25);
  // (500 - gap) is never a multiple of 25 plus 12.5, so rounding half away
  // from zero is the same as rounding half to even here.
  int32_t closeness = radius - gap;
  int32_t rounded = closeness >= 0 ? (closeness + 12) / 25 : -((-closeness + 12) / 25);
  return static_cast<int16_t>(10 + rounded);
}

void addPlanetPoints(Standings& standings, int16_t owner, int16_t x, int16_t y) {
  if (owner < 1 || owner > raceCount) return;
  int16_t points = planetPoints(x, y);
  RaceEntry& row = standings.rows[owner];
  row.score = wrap16(int32_t{row.score} + points);
}

}  // namespace talmira
