#include "page/race_marks.h"

namespace talmira::tools {

namespace {

constexpr int32_t slotCount = 11;

// Shapes that stay distinct when small: outline, corners and direction differ from one to the
// next.
constexpr const char* markerPaths[slotCount] = {
    "M-5 0a5 5 0 1 0 10 0a5 5 0 1 0-10 0Z",                // circle
    "M-4-4h8v8h-8Z",                                       // square
    "M0-6L6 4H-6Z",                                        // triangle up
    "M0-6L6 0L0 6L-6 0Z",                                  // diamond
    "M0 6L6-4H-6Z",                                        // triangle down
    "M-2-6h4v4h4v4h-4v4h-4v-4h-4v-4h4Z",                   // plus
    "M-6-4l2-2 4 4 4-4 2 2-4 4 4 4-2 2-4-4-4 4-2-2 4-4Z",  // cross
    "M0-6L2-2L6-2L3 1L4 6L0 3L-4 6L-3 1L-6-2L-2-2Z",       // star
    "M6 0L-4 6V-6Z",                                       // triangle right
    "M-6 0L4-6V6Z",                                        // triangle left
    "M-6 0L-3-5H3L6 0L3 5H-3Z",                            // hexagon
};

int32_t slotIndex(int32_t race) {
  const auto index = static_cast<int32_t>((int64_t{race} - 1) % slotCount);
  return index < 0 ? index + slotCount : index;
}

}  // namespace

std::string raceColourClass(int32_t race) { return "c" + std::to_string(slotIndex(race) + 1); }

const char* raceMarkerPath(int32_t race) { return markerPaths[slotIndex(race)]; }

std::string raceKeySvg(int32_t race) {
  return "<svg class=\"key " + raceColourClass(race) +
         "\" viewBox=\"-7 -7 14 14\" aria-hidden=\"true\"><path d=\"" + raceMarkerPath(race) +
         "\"/></svg>";
}

}  // namespace talmira::tools
