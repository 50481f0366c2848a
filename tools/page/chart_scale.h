// Axis arithmetic in integers, so that every coordinate is the same on every system.
#pragma once
#include <cstdint>
#include <vector>

namespace talmira::tools {

// The least of 1, 2, 5, 10, 20, 50, ... that cuts span into at most maxSteps steps.
int64_t niceStep(int64_t span, int64_t maxSteps);
// The multiple of step at or below value, and at or above it.
int64_t floorToStep(int64_t value, int64_t step);
int64_t ceilToStep(int64_t value, int64_t step);
// The multiples of step from low to high, both included.
std::vector<int64_t> stepsBetween(int64_t low, int64_t high, int64_t step);
// A value axis: from low at the foot to high at the top, with a tick at each multiple of step.
struct ValueAxis {
  int64_t low = 0;
  int64_t high = 0;
  int64_t step = 1;
};
// The axis of values from lowest to highest: each end lies within a tenth of the axis' span
// beyond the values, so that the lines fill the plot. Equal values stand in the middle of an
// axis 20 high.
ValueAxis valueAxis(int64_t lowest, int64_t highest);
// value's place from low to high on a length: 0 at low, length at high, rounded down.
int64_t scaled(int64_t value, int64_t low, int64_t high, int64_t length);

}  // namespace talmira::tools
