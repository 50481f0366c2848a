/*
 * Splits tenths into whole part and last digit, with the sign written apart because -5 has a whole
 * part of 0.
 */
#include "standings_figures.h"

std::string tenthsText(int32_t tenths) {
  const int64_t value = tenths;
  // Widened first, since the lowest int32_t has no positive counterpart.
  const int64_t magnitude = value < 0 ? -value : value;
  std::string text = value < 0 ? "-" : "";
  text += std::to_string(magnitude / 10);
  text += '.';
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

std::string tenthsChangeText(int32_t tenths) {
  return tenths > 0 ? "+" + tenthsText(tenths) : tenthsText(tenths);
}
