// Letter case as DOS knows it: only the 26 ASCII letters have two cases, and
// every other byte, those of UTF-8 included, is its own capital. Names are
// matched and upper-cased in this sense alone, whatever the locale, so that a
// name means the same on every system.
#pragma once

#include <string>
#include <string_view>

namespace talmira {

constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool isLetter(char c) { return upperCase(c) >= 'A' && upperCase(c) <= 'Z'; }

inline std::string upperCased(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) c = upperCase(c);
  return capitals;
}

constexpr bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperCase(a[i]) != upperCase(b[i])) return false;
  }
  return true;
}

}  // namespace talmira
