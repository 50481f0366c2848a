/*
 * Writes a change of score with a plus before gains only.
 */
#include "page/standings_figures.h"

#include "history/standings_row.h"

namespace talmira::tools {

std::string tenthsChangeText(int32_t tenths) {
  return tenths > 0 ? "+" + tenthsText(tenths) : tenthsText(tenths);
}

}  // namespace talmira::tools
