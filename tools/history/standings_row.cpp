/*
 * Turns scores in tenths into decimal text, appended in place or returned new.
 */
#include "history/standings_row.h"

#include <charconv>
#include <iterator>

namespace talmira::tools {

void appendTenths(std::int32_t tenths, std::string& out) {
  // Widened first, since negating the lowest int32_t would overflow.
  const std::int64_t value = tenths;
  const std::int64_t magnitude = value < 0 ? -value : value;
  char digits[24];
  char* end = digits;
  // The sign is written apart, as -5 / 10 is 0 and would lose it.
  if (value < 0) *end++ = '-';
  end = std::to_chars(end, std::end(digits), magnitude / 10).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + magnitude % 10);
  out.append(digits, end);
}

std::string tenthsText(std::int32_t tenths) {
  std::string text;
  appendTenths(tenths, text);
  return text;
}

}  // namespace talmira::tools
