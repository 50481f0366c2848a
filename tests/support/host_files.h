// The names of the game host's five files that a run reads, in the order it
// reads them, spelled as the program spells them.
#pragma once

#include <array>

namespace talmira::test {

inline constexpr std::array<const char*, 5> hostFiles = {"race.nm", "gen.hst", "nextturn.hst",
                                                         "pdata.hst", "xyplan.dat"};

}  // namespace talmira::test
