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

int64_t scaled(int64_t value, int64_t low, int64_t high, int64_t length) {
  const int64_t product = (value - low) * length;
  const int64_t span = high - low;
  return product >= 0 ? product / span : -((-product + span - 1) / span);
}

}  // namespace talmira::tools
