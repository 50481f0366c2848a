#include "history/standings_row.h"

namespace talmira::tools {

std::string tenthsText(std::int32_t tenths) {
  const std::int64_t value = tenths;
  const std::int64_t magnitude = value < 0 ? -value : value;
  std::string text = value < 0 ? "-" : "";
  text += std::to_string(magnitude / 10);
  text += '.';
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

}  // namespace talmira::tools
