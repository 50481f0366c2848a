// What tells the races apart in the charts: a colour and a marker shape for each slot, the same
// from turn to turn. The colours are the style sheet's classes c1 to c11.
#pragma once
#include <cstdint>
#include <string>

namespace talmira::tools {

// "c1" to "c11"; a slot beyond 1 to 11 takes the class of the slot that many places around.
std::string raceColourClass(int32_t race);
// The slot's marker as SVG path data, centred on 0,0 and about 12 units across.
const char* raceMarkerPath(int32_t race);
// The slot's marker in its colour as a small inline SVG, to stand before a race's name.
std::string raceKeySvg(int32_t race);

}  // namespace talmira::tools
