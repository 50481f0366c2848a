#include "scoring/ring_scoring.h"

#include "base/run_failure.h"
#include "bitwise_root.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace talmira {
namespace {

int16_t wrap16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// A planet at `distance` on the x axis from the centre of the ring; the
// coordinate wraps, and so does the difference, back to the distance.
int16_t pointsAtDistance(int32_t distance) { return planetPoints(wrap16(2000 + distance), 2000); }

const char* failureOf(int16_t x, int16_t y) {
  try {
    planetPoints(x, y);
  } catch (const RunFailure& failure) {
    return failure.message;
  }
  return "";
}

TEST(RingScoring, PointsByDistance) {
  struct Case {
    int32_t distance;
    int16_t points;
  };
  const Case cases[] = {{0, 10},     {12, 10},    {13, 11},      {250, 20}, {487, 29},  {488, 30},
                        {500, 30},   {512, 30},   {513, 29},     {750, 20}, {988, 10},  {1000, 10},
                        {1012, 10},  {1013, 9},   {1250, 0},     {1262, 0}, {1263, -1}, {1500, -10},
                        {2000, -30}, {2828, -63}, {32767, -1261}};
  for (const Case& c : cases) EXPECT_EQ(pointsAtDistance(c.distance), c.points) << c.distance;
}

TEST(RingScoring, PointsByPosition) {
  struct Case {
    int16_t x, y, points;
  };
  const Case cases[] = {{2000, 2000, 10},     {2500, 2000, 30},      {2300, 2400, 30},
                        {2000, 2512, 30},     {2000, 2513, 29},      {1000, 2000, 10},
                        {3000, 3000, -7},     {0, 0, -63},           {4000, 4000, -63},
                        {32767, 2000, -1181}, {-32768, 2000, -1181}, {25170, 25170, -1261}};
  for (const Case& c : cases) EXPECT_EQ(planetPoints(c.x, c.y), c.points) << c.x << "," << c.y;
}

TEST(RingScoring, FarPlanetsStopTheRun) {
  EXPECT_STREQ(failureOf(25171, 25171), "Overflow");
  EXPECT_STREQ(failureOf(-30768, 2000), "Overflow");
  EXPECT_STREQ(failureOf(-30768, -30768), "Illegal function call");
}

// Every ring gap, against the rule on real numbers and against its steps.
TEST(RingScoring, StepFunctionOverEveryGap) {
  for (int32_t gap = 0; gap <= 32267; ++gap) {
    auto exact = static_cast<int32_t>(10 + std::nearbyint((500.0 - gap) / 25.0));
    int32_t steps = gap <= 12 ? 30 : 29 - (gap - 13) / 25;
    int16_t points = pointsAtDistance(500 + gap);
    ASSERT_EQ(points, exact) << "gap " << gap;
    ASSERT_EQ(points, steps) << "gap " << gap;
    if (gap <= 500) {
      ASSERT_EQ(pointsAtDistance(500 - gap), exact) << "gap inside " << gap;
    }
  }
}

// Positions over the whole map, against the rule computed in double
// precision, whose square root is exact enough to round every distance right.
TEST(RingScoring, PositionsAcrossTheMap) {
  for (int32_t x = -32768; x <= 32767; x += 97) {
    for (int32_t y = -32768; y <= 32767; y += 89) {
      int32_t dx = wrap16(x - 2000), dy = wrap16(y - 2000);
      int64_t n = int64_t{dx} * dx + int64_t{dy} * dy;
      double distance = std::nearbyint(std::sqrt(static_cast<double>(n)));
      if (distance > 32767) {
        ASSERT_STREQ(failureOf(wrap16(x), wrap16(y)), "Overflow") << x << "," << y;
        continue;
      }
      auto expected =
          static_cast<int16_t>(10 + std::nearbyint((500 - std::fabs(500 - distance)) / 25));
      ASSERT_EQ(planetPoints(wrap16(x), wrap16(y)), expected) << x << "," << y;
    }
  }
}

// Around every square and every rounding boundary k*k + k that a 31-bit value
// can reach; `make check-sqrt` runs the whole range.
TEST(RingScoring, SquareRootAtEveryBoundary) {
  for (int64_t k = 0; k <= 46341; ++k) {
    for (int64_t n : {k * k - 1, k * k, k * k + 1, k * k + k, k * k + k + 1}) {
      if (n < 0 || n > INT32_MAX) continue;
      auto value = static_cast<int32_t>(n);
      ASSERT_EQ(roundedSquareRoot(value), test::bitwiseRoundedRoot(value)) << n;
    }
  }
}

TEST(RingScoring, AddPlanetPoints) {
  Standings standings;
  addPlanetPoints(standings, 3, 2500, 2000);
  addPlanetPoints(standings, 3, 2000, 2000);
  EXPECT_EQ(standings.rows[3].score, 40);

  standings.rows[5].score = 32760;
  addPlanetPoints(standings, 5, 2500, 2000);
  EXPECT_EQ(standings.rows[5].score, -32746);
}

TEST(RingScoring, OwnersWithoutARowChangeNothing) {
  Standings before;
  for (int i = 1; i <= raceCount; ++i) before.rows[i].score = static_cast<int16_t>(i);
  Standings standings = before;
  for (int owner : {0, -1, 12, -32768, 32767}) {
    addPlanetPoints(standings, static_cast<int16_t>(owner), 2500, 2000);
    // A far planet of such an owner stops nothing either.
    addPlanetPoints(standings, static_cast<int16_t>(owner), -30768, -30768);
  }
  EXPECT_EQ(std::memcmp(&standings, &before, sizeof standings), 0);
}

}  // namespace
}  // namespace talmira
