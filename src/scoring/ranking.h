// The order of the standings: highest score first.
#pragma once

#include "scoring/standings.h"

namespace talmira {

// Highest score first; equal scores keep their order (a stable insertion
// sort), which is race order 1 to 11.
void rankStandings(Standings& standings);

}  // namespace talmira
