// Where a run stands: the step of the run sequence under way, which a
// failure report names.
#pragma once

#include <cstdint>

namespace talmira {

// The phase of the run and the ordinal of the call within that phase.
// Phase 0 is the start-up, before the first phase, which has no place to
// report.
struct RunPlace {
  uint16_t phase = 0;
  uint16_t call = 0;
};

}  // namespace talmira
