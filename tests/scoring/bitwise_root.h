// The rounded square root computed bit by bit, in integers only: the
// reference that the program's root is checked against.
#pragma once

#include <cstdint>

namespace talmira::test {

inline int32_t bitwiseRoundedRoot(int32_t n) {
  int64_t k = 0;
  for (int64_t bit = int64_t{1} << 16; bit > 0; bit >>= 1) {
    if ((k + bit) * (k + bit) <= n) k += bit;
  }
  if (n > k * k + k) ++k;
  return static_cast<int32_t>(k);
}

}  // namespace talmira::test
