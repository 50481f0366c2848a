/*
 * Chooses an axis for a range of values and places values along it, in integers throughout.
 * valueAxis takes its step from niceStep, then rounds both ends outward on ever finer grains until
 * they fit.
 */
#include "page/chart_scale.h"

namespace talmira::tools {

int64_t niceStep(int64_t span, int64_t maxSteps) {
  for (int64_t decade = 1;; decade *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      if (span <= factor * decade * maxSteps) return factor * decade;
    }
  }
}

int64_t floorToStep(int64_t value, int64_t step) {
  const int64_t remainder = value % step;
  // The remainder takes the sign of value: -7 by 5 leaves -2, giving -10, not -5.
  return remainder < 0 ? value - remainder - step : value - remainder;
}

int64_t ceilToStep(int64_t value, int64_t step) {
  const int64_t below = floorToStep(value, step);
  return below == value ? value : below + step;
}

std::vector<int64_t> stepsBetween(int64_t low, int64_t high, int64_t step) {
  std::vector<int64_t> steps;
  for (int64_t value = ceilToStep(low, step); value <= high; value += step) steps.push_back(value);
  return steps;
}

ValueAxis valueAxis(int64_t lowest, int64_t highest) {
  // A zero span would make scaled divide by zero.
  if (lowest == highest) return ValueAxis{lowest - 10, highest + 10, 5};
  const int64_t step = niceStep(highest - lowest, 6);
  // The ends at the coarsest of step, then the finer 1, 2, 5 steps below it, that keeps them
  // close: at a step of 1 they are the values themselves.
  std::vector<int64_t> grains;
  for (int64_t grain = 1; grain <= step; grain = niceStep(grain + 1, 1)) grains.push_back(grain);
  // Needs no end check, since grain 1 always passes. For 8 to 52, grain 10 gives 0 to 60 and fails
  // (80 > 60); grain 5 gives 5 to 55, with step still 10.
  for (auto grain = grains.rbegin();; ++grain) {
    const int64_t low = floorToStep(lowest, *grain);
    const int64_t high = ceilToStep(highest, *grain);
    if ((high - highest) * 10 <= high - low && (lowest - low) * 10 <= high - low) {
      return ValueAxis{low, high, step};
    }
  }
}

int64_t scaled(int64_t value, int64_t low, int64_t high, int64_t length) {
  const int64_t product = (value - low) * length;
  const int64_t span = high - low;
  // Division truncates toward zero, so negatives are rounded away from it: -10 over 3 gives -4.
  return product >= 0 ? product / span : -((-product + span - 1) / span);
}

}  // namespace talmira::tools
